// The notation table: how numbers, separators, function names and counting
// letters are written in each notation.
import notationFile from '../../../src/shared/notation.json';

export type FunctionMeaning =
  | 'sine' | 'cosine' | 'tangent' | 'cotangent' | 'secant' | 'cosecant'
  | 'arcsine' | 'arccosine' | 'arctangent' | 'lcm' | 'gcd';

export type CountingKind = 'combination' | 'arrangement';

export interface NotationRow {
  id: string;
  decimal: string;
  thousands: string;
  pointSeparator: string;
  interval: { open: string; close: string; separator: string };
  functions: Record<FunctionMeaning, string>;
  // The square root as a word (sqrt(x)) and as a sign (√x).
  squareRoot: { name: string; sign: string };
  greek: { alpha: string; beta: string };
  counting: { combinations: string; arrangements: string };
  words: { of: string; remainder: string };
  // The words that join relations, the sentences that say "no solution" and
  // the word that says a parameter is an integer.
  answers: { or: string; and: string; noSolution: string[]; integer: string };
  // Where ℕ starts, and whether ℝ⁺ and ℝ⁻ hold 0.
  sets: { naturalsFrom: number; signedWithZero: boolean };
  keys: { of: string | null };
  truth: { true: string; false: string };
}

// A row as the shared file writes it: no id (its key is its code), and a
// `keys` object that is empty where the row has no key letter.
type NotationFileRow = Omit<NotationRow, 'id' | 'keys'> & { keys: { of?: string | null } };

// The program embeds the same file, so both sides read one table.
const FILE_ROWS: Record<string, NotationFileRow> = notationFile.rows;

export const NOTATION_ROWS: Record<string, NotationRow> = Object.fromEntries(
  Object.entries(FILE_ROWS).map(([id, row]) => [id, { id, ...row, keys: { of: row.keys.of ?? null } }]),
);

export const SOURCE_ROW_ID = 'pt';
export const SOURCE_ROW: NotationRow = NOTATION_ROWS[SOURCE_ROW_ID];

export function notationById(id: string | null | undefined): NotationRow {
  return id && Object.prototype.hasOwnProperty.call(NOTATION_ROWS, id) ? NOTATION_ROWS[id] : SOURCE_ROW;
}

const rows = Object.values(NOTATION_ROWS);

// Every spelling of every row, with its meaning.
export const FUNCTION_MEANINGS: ReadonlyMap<string, FunctionMeaning> = (() => {
  const map = new Map<string, FunctionMeaning>();
  for (const row of rows) {
    for (const [meaning, name] of Object.entries(row.functions) as [FunctionMeaning, string][]) map.set(name, meaning);
  }
  return map;
})();

export const LCM_GCD_NAMES: ReadonlySet<string> = new Set(
  [...FUNCTION_MEANINGS].filter(([, meaning]) => meaning === 'lcm' || meaning === 'gcd').map(([name]) => name),
);

// Every row's square root, by name and by sign.
export const SQUARE_ROOT_NAMES: ReadonlySet<string> = new Set(rows.map((row) => row.squareRoot.name));
export const SQUARE_ROOT_SIGNS: ReadonlySet<string> = new Set(rows.map((row) => row.squareRoot.sign));

export const OF_WORDS: readonly string[] = [...new Set(rows.map((row) => row.words.of))];
export const REMAINDER_WORDS: readonly string[] = [...new Set(rows.map((row) => row.words.remainder))];

// Every row's sentences for no solution, in lower case: a line that is one of
// them is words, whichever notation shows it.
export const NO_SOLUTION_WORDS: ReadonlySet<string> = new Set(rows.flatMap((row) => row.answers.noSolution.map((s) => s.toLowerCase())));

// The row's own joining words only: another row's ("y", "o") may be a letter here.
export function joiningWords(row: NotationRow): readonly string[] {
  return [row.answers.or, row.answers.and];
}

const COUNTING_LETTERS: Record<string, CountingKind> = { C: 'combination', P: 'arrangement', A: 'arrangement', V: 'arrangement' };

export function countingKind(letter: string): CountingKind | null {
  return Object.prototype.hasOwnProperty.call(COUNTING_LETTERS, letter) ? COUNTING_LETTERS[letter] : null;
}

export function countingLetter(kind: CountingKind, row: NotationRow = SOURCE_ROW): string {
  return kind === 'combination' ? row.counting.combinations : row.counting.arrangements;
}

// A function name in a row's spelling. The source row keeps the names it
// shares with the others and writes only sine and tangent its own way.
export function rowSpelling(name: string, row: NotationRow): string {
  if (row.id === SOURCE_ROW_ID) {
    if (name === 'sin') return 'sen';
    if (name === 'tan') return 'tg';
    return name;
  }
  const meaning = FUNCTION_MEANINGS.get(name);
  return meaning ? row.functions[meaning] : name;
}
