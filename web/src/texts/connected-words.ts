// The words of the connected workspace and its editors:
// an English base and a British overlay that changes spellings only.
import { effectiveWords, type WordTable } from './overlay';
import { currentLocale, wordTableOf } from './locales';

const english = {
  connectedWords: {
    connected: 'Connected',
    connectItems: 'Connect items',
    connectTitle: 'Connect definitions, equations and values in one shared mathematical context.',
    connectHint: 'Choose items, review their roles and confirm which symbols they share.',
    functionsMissing: 'Some function definitions still need to be supplied. The connection can be saved for further work.',
    documentChanged: 'The document changed. Review this connection again.',
    itemsToConnect: 'Items to connect',
    linesUnderReview: 'Lines under review',
    noLines: 'Review mathematics first, or choose items with "Connect items".',
    group: 'Group',
    newGroup: 'New group',
    groupTitle: 'Title',
    role: 'Role',
    lineModes: {
      acceptMeaning: 'Equation or expression',
      definition: 'Definition',
      given: 'Given value',
      retainDraft: 'Leave in draft',
    } as Record<string, string>,
    line: (n: number) => `Line ${n}`,
    sharedLetter: (name: string) => `Letter for ${name}`,
    replaceGiven: "Replace the group's value",
    reviewConnection: 'Review connection',
    reviewingConnection: 'Reviewing…',
    confirmMapping: 'Connect with these roles and letters',
    connecting: 'Connecting…',
    close: 'Close',
    openingGroup: 'Opening group…',
    olderVersion: 'This is an older version of the group.',
    members: 'Members',
    systems: 'Systems',
    newSystem: 'New system',
    systemHint: 'Choose the equations that must hold together, then the unknowns to solve for.',
    equations: 'Equations',
    unknowns: 'Unknowns',
    reviewSystem: 'Review system',
    saveSystem: 'Save system',
    removeSystem: 'Remove system',
    askAboutSystem: 'Ask about this system',
    sharedValues: 'Shared values',
    givenReadOnly: (name: string) => `${name} (kept as given)`,
    domainAndAssumptions: 'Assumptions',
    operation: 'Operation',
    operations: {
      resolve: 'Resolve definitions',
      evaluate: 'Evaluate',
      expand: 'Expand',
      simplify: 'Simplify',
      check_identity: 'Check an identity',
      solve: 'Solve',
      solve_symbolic_linear: 'Solve with parameters',
      solve_system: 'Solve the system',
      solve_inequality: 'Solve the inequality',
      factor: 'Factor',
      complete_square: 'Complete the square',
      add_both_sides: 'Add to both sides',
      multiply_both_sides: 'Multiply both sides',
      divide_both_sides: 'Divide both sides',
      compare: 'Compare',
      explain: 'Explain',
    } as Record<string, string>,
    argumentLabels: { term: 'Term', conclusion: 'Conclusion', value: 'Value' } as Record<string, string>,
    calculate: 'Calculate',
    calculating: 'Calculating…',
    result: 'Result',
    rowOperations: 'Row operations',
    holdsForTheSolution: 'Every original equation holds for this solution.',
    outcomes: {
      established: 'Established',
      refuted: 'Refuted',
      canceled: 'Canceled',
      needsContext: 'Context needed',
      limitExceeded: 'Limit reached',
      unavailable: 'Unavailable',
    } as Record<string, string>,
    keepInWorking: 'Keep in Working',
    groupWorking: 'Working of this group',
    noGroupWorking: 'Results kept in Working appear here.',
    branch: 'Branch this group',
    branchHint: "Continue with an independent copy of this group's definitions, values and systems.",
    branchTitle: (title: string) => `${title} · branch`,
  },
};

export type ConnectedWords = typeof english;

// No entry is spelled otherwise in British English.
export const connectedWordTables: Record<string, WordTable> = {};

export function connectedWordsFor(tableName: string): ConnectedWords {
  return effectiveWords(english, connectedWordTables, tableName);
}

const words = connectedWordsFor(wordTableOf(currentLocale()));

export const { connectedWords } = words;
export default words;
