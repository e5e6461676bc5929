// The words of the logic workspace: the argument editor, the proof lines
// with their checks, the truth table and the models: an English base and a
// British overlay that changes spellings only.
import { effectiveWords, type WordTable } from './overlay';
import { currentLocale, wordTableOf } from './locales';

const english = {
  logicWords: {
    newArgument: 'New argument',
    defaultTitle: 'An argument',
    title: 'Title',
    signature: 'Signature',
    addSymbol: 'Add symbol',
    removeSymbol: 'Remove',
    symbolName: 'Name',
    symbolRole: 'Role',
    symbolArity: 'Arity',
    roles: { predicate: 'predicate', constant: 'constant', function: 'function', freeVariable: 'free variable' } as Record<string, string>,
    premises: 'Premises',
    premisesHint: 'One premise a line.',
    goal: 'Goal',
    create: 'Create argument',
    cancel: 'Cancel',
    opening: 'Opening the argument…',
    olderVersion: 'A formula of this argument has a newer version.',
    lenses: { meaning: 'Meaning', working: 'Working', truth: 'Truth table', models: 'Models' } as Record<string, string>,
    premiseLabel: (n: number, formula: string) => `Premise ${n}: ${formula}`,
    assumptionLabel: (formula: string) => `Assumption: ${formula}`,
    lineLabel: (n: number, formula: string) => `Line ${n}: ${formula}`,
    lineChecked: 'Rule checked for this proof version.',
    lineUnchecked: 'This line has no check in the current proof version.',
    complete: 'The proof is complete.',
    noLines: 'No lines yet.',
    scopeKinds: { root: 'Argument', assumption: 'Temporary assumption', arbitrary: 'Arbitrary object', existential: 'Existential witness' } as Record<string, string>,
    openScope: 'Open scope',
    scopeKind: 'Kind of scope',
    assumption: 'Assumption',
    parameter: 'Object name',
    enterScope: 'Work here',
    leaveScope: 'Back to the argument',
    currentScope: (name: string) => `Writing in: ${name}`,
    removeScope: 'Remove scope',
    conclusion: 'Formula',
    rule: 'Rule',
    citations: 'Citations',
    subproofs: 'Subproofs',
    term: 'Term',
    parameterId: 'Parameter',
    occurrences: 'Occurrences',
    occurrencesHint: 'Zero-based argument positions; a dot for nesting, a semicolon between occurrences.',
    direction: 'Direction',
    directions: { forward: 'left to right', reverse: 'right to left' } as Record<string, string>,
    addLine: 'Add line',
    reviseLine: 'Revise line',
    stopRevising: 'Stop revising',
    revise: 'Revise',
    remove: 'Remove',
    moveUp: 'Move up',
    moveDown: 'Move down',
    chooseGoal: 'Choose as goal',
    isGoal: 'Goal line',
    askAbout: 'Ask about',
    chooseRule: 'Choose a supported rule before adding this proposal.',
    check: 'Check',
    truthTable: 'Build truth table',
    truthEstablished: 'Every premise-satisfying assignment satisfies the goal.',
    truthRefuted: 'An assignment makes the premises true and the goal false.',
    findCountermodel: 'Find a countermodel',
    evaluateModel: 'Evaluate model',
    interpretation: 'Interpretation (JSON)',
    interpretationShape: 'Write the interpretation as a JSON object.',
    noCountermodel: (sizes: string) => `No countermodel within domain sizes ${sizes}.`,
    searchStopped: (reason: string) => `Search stopped: ${reason}.`,
    countermodelFound: 'A countermodel makes the premises true and the goal false.',
    saveModel: 'Save model',
    showModel: 'Show',
    attachModel: 'Attach to argument',
    savedModels: 'Saved models',
    noModels: 'No saved models.',
    attached: 'Attached',
    modelKept: 'Saved with the search: listed among the saved models.',
    domainSize: (n: number) => `Domain of ${n}`,
    removeArgument: 'Remove argument',
    logic: 'Logic',
    review: 'Review',
    accept: 'Accept',
    reviewing: 'Reviewing…',
    reviewAgain: 'The reading changed. Review it before accepting.',
    formsArgument: 'These formulas form an argument',
    reviewedFormulas: 'Reviewed formulas',
    correctedText: (n: number) => `Formula ${n}`,
    itemRole: (n: number) => `Role of formula ${n}`,
    itemRoles: { premise: 'premise', goal: 'goal', formula: 'independent formula', keepText: 'keep as text', retainDraft: 'keep in the draft' } as Record<string, string>,
  },
};

// British spellings, entry by entry, for the groups that differ.
const british: WordTable = {};

export type LogicWords = typeof english;
export const logicWordTables: Record<string, WordTable> = { 'en-GB': british };

export function logicWordsFor(tableName: string): LogicWords {
  return effectiveWords(english, logicWordTables, tableName);
}

const words = logicWordsFor(wordTableOf(currentLocale()));

export const { logicWords } = words;
export default words;
