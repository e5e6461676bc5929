// The words of the sequence editor and workspace:
// an English base and a British overlay that changes spellings only.
import { effectiveWords, type WordTable } from './overlay';
import { currentLocale, wordTableOf } from './locales';

const english = {
  sequencesWords: {
    sequence: 'Sequence',
    newSequence: 'New sequence',
    editSequence: 'Edit sequence',
    editorHint: 'Define the sequence by its terms, an explicit formula or a recurrence with initial values.',
    name: 'Name',
    index: 'Index',
    first: 'First index',
    last: 'Last index',
    unbounded: 'Unbounded',
    form: 'Definition form',
    forms: { recurrence: 'Recurrence', explicit: 'Explicit formula', terms: 'List of terms' } as Record<string, string>,
    definition: 'Definition',
    fromFunction: 'Copy the rule of a function',
    typedDefinition: 'Typed definition',
    parameters: 'Parameters',
    parameterName: (n: number) => `Parameter ${n} name`,
    parameterValue: (n: number) => `Parameter ${n} value`,
    addParameter: 'Add parameter',
    removeParameter: (n: number) => `Remove parameter ${n}`,
    sharedGroup: 'Shared symbols from',
    noGroup: 'No shared group',
    startFromDraft: 'Start from the expression draft',
    firstIndexNeeded: 'Choose the starting index.',
    lastIndexNeeded: 'Choose an integer final index.',
    confirm: 'Confirm the sequence’s indices, initial values and bindings.',
    review: 'Review',
    reviewing: 'Reviewing…',
    accept: 'Accept',
    accepting: 'Accepting…',
    cancel: 'Cancel',
    reviewed: 'Reviewed sequence',
    firstTerms: 'First terms',
    totality: 'Defined on its index domain',
    changedSinceReview: 'The fields changed since this review. Review them again.',
    requiresVersion: 'This sequence requires a supported meaning version.',
    opening: 'Opening the sequence…',
    olderVersion: 'This is an earlier version of the sequence.',
    views: 'Sequence views',
    lenses: {
      sequence: 'Sequence',
      terms: 'Terms',
      plot: 'Plot',
      sums: 'Sums',
      working: 'Working',
      connections: 'Connections',
    } as Record<string, string>,
    outcomes: { established: 'Established', refuted: 'Refuted', unavailable: 'Unavailable' } as Record<string, string>,
    from: 'From index',
    count: 'Rows',
    windowNeeded: 'Choose an integer first index and row count.',
    showTerms: 'Show terms',
    termColumn: 'Term',
    differenceColumn: 'Difference',
    prefixColumn: 'Prefix sum',
    tableNote: 'Exact rational values · integer powers use the empty product q⁰ = 1.',
    plotNote: 'Discrete terms · positions are approximate; table values remain exact.',
    compareWith: 'Compare with',
    compareAtMost: 'Up to three other sequences are shown beside this one.',
    localParameters: 'Local parameters · independent of other sequences.',
    parameter: (name: string) => `Parameter ${name}`,
    linkedParameter: 'linked to the shared group',
    applyValues: 'Apply values',
    formulaCheck: 'Check a formula',
    claim: 'Claim',
    claims: { term: 'Term formula', prefixSum: 'Sum of the first m terms' } as Record<string, string>,
    candidate: 'Candidate formula',
    scope: 'Checked over',
    scopes: { declaredDomain: 'The declared domain', finiteRange: 'A finite range' } as Record<string, string>,
    checkFormula: 'Check formula',
    checkKeeps: 'Formula checks capture these values and keep their base and induction step in Working.',
    inductionStep: 'Induction step',
    counterexample: (index: string) => `Counterexample at index ${index}`,
    sum: 'Sum of terms',
    sumFrom: 'From index',
    sumCount: 'Number of terms',
    calculate: 'Calculate',
    keepInWorking: 'Keep in Working',
    kept: 'Kept in Working.',
    selectTerm: (index: string) => `Select term ${index}`,
    selectPrefix: 'Select this prefix',
    selectRange: 'Select this range',
    working: 'Working of this sequence',
    noWorking: 'Formula checks and terms kept in Working appear here.',
    branch: 'Create a branch',
    remove: 'Remove this sequence',
    showSourcePage: 'Show the original page',
    openGroup: 'Open the shared group',
    noConnections: 'This sequence uses local parameters only.',
  },
};

export type SequencesWords = typeof english;

// No entry is spelled otherwise in British English.
export const sequencesWordTables: Record<string, WordTable> = {};

export function sequencesWordsFor(tableName: string): SequencesWords {
  return effectiveWords(english, sequencesWordTables, tableName);
}

const words = sequencesWordsFor(wordTableOf(currentLocale()));

export const { sequencesWords } = words;
export default words;
