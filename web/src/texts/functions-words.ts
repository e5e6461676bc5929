// The words of the function editor and workspace: an English base and a
// British overlay that changes spellings only.
import { effectiveWords, type WordTable } from './overlay';
import { currentLocale, wordTableOf } from './locales';

const english = {
  functionsWords: {
    function: 'Function',
    studyAsFunction: 'Study as a function',
    editFunction: 'Edit function',
    newFunction: 'New function',
    editorHint: 'Choose its input, domain and codomain. Shared symbols keep their explicit bindings.',
    radiansHint: 'Exact angles use radians; degrees(30) converts explicitly.',
    name: 'Name',
    input: 'Input',
    pieceInterval: (n: number) => `Piece ${n} interval`,
    pieceExpression: (n: number) => `Piece ${n} expression`,
    addPiece: 'Add piece',
    removePiece: (n: number) => `Remove piece ${n}`,
    domain: 'Domain',
    codomain: 'Codomain',
    givens: 'Givens',
    sharedGroup: 'Shared symbols from',
    newGroup: 'A new group',
    givensHint: 'Write each given as name = exact value.',
    tooManyPieces: 'Use at most sixteen interval pieces.',
    pieceNeedsInterval: 'Give every piece an interval and an expression.',
    draftTooLong: 'This draft is too long to keep; it stays on this screen only.',
    review: 'Review',
    reviewing: 'Reviewing…',
    accept: 'Accept',
    accepting: 'Accepting…',
    reviewed: 'Reviewed function',
    symbols: 'Symbols',
    changedSinceReview: 'The function or the document changed since the review. Review it again before accepting.',
    cancel: 'Cancel',
    lenses: { function: 'Function', table: 'Table', graph: 'Graph' } as Record<string, string>,
    views: 'Function views',
    openingFunction: 'Opening function…',
    olderVersion: 'This is an older version of the function.',
    unavailable: 'This function cannot be analyzed yet.',
    expressionDomain: 'Where the expression is defined',
    useExpressionDomain: 'Use this domain',
    image: 'Established image',
    useImageAsCodomain: 'Use the image as codomain',
    range: 'Exact range',
    injectivity: 'Injectivity',
    totality: 'Defined on the whole domain',
    codomainInclusion: 'Range within the codomain',
    outcomes: { established: 'Established', refuted: 'Refuted', unavailable: 'Unavailable' } as Record<string, string>,
    rangeUnknown: 'The exact range is not known.',
    tableRows: 'Table inputs (one a line)',
    tooManyRows: 'Use at most 32 table rows.',
    makeTable: 'Make table',
    tableInput: 'Input',
    tableValue: 'Value',
    valueUndefined: 'undefined here',
    bounds: 'Graph window',
    boundLabels: ['x from', 'x to', 'y from', 'y to'],
    boundsInvalid: 'Choose finite increasing graph bounds.',
    draw: 'Draw',
    graphOf: (name: string) => `Graph of ${name}`,
    partialPlot: 'The sampling budget was reached; coverage is partial.',
    sampledNote: 'Drawn from the service’s sampling; breaks are where the function is undefined or jumps.',
    operation: 'Operation',
    operations: { evaluate: 'Evaluate', range: 'Range', inverse: 'Inverse', levelRoots: 'Solve f(x) = L' } as Record<string, string>,
    evaluateAt: 'Evaluate at',
    level: 'Level L',
    window: 'Window',
    enterInput: 'Enter an exact input.',
    enterLevel: 'Enter the level L.',
    calculate: 'Calculate',
    calculating: 'Calculating…',
    result: 'Result',
    approximate: 'Approximate',
    inverseOf: 'Inverse',
    noSolutions: 'No solutions in this window.',
    everyInput: 'Every input of this set is a solution:',
    candidates: 'Numerical candidates (completeness unavailable):',
    keepInWorking: 'Keep in Working',
    working: 'Working of this function',
    noWorking: 'Results kept in Working appear here.',
    kept: 'Kept in Working.',
  },
};

export type FunctionsWords = typeof english;

// British spellings, entry by entry, for the entries that differ.
const british: WordTable = {
  functionsWords: {
    unavailable: 'This function cannot be analysed yet.',
  },
};

export const functionsWordTables: Record<string, WordTable> = { 'en-GB': british };
export const englishFunctionsWords: FunctionsWords = english;

export function functionsWordsFor(tableName: string): FunctionsWords {
  return effectiveWords(english, functionsWordTables, tableName);
}

const words = functionsWordsFor(wordTableOf(currentLocale()));

export const { functionsWords } = words;
export default words;
