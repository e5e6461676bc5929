// Formulas of propositional logic for truth tables: a reader with the
// connectives' strengths and groupings, sub-formulas and their values.
import { NOTATION_ROWS } from '../../../notation/rows';

export type Formula =
  | { kind: 'var'; name: string }
  | { kind: 'const'; value: boolean }
  | { kind: 'not'; of: Formula }
  | { kind: 'and' | 'or' | 'implies' | 'iff'; left: Formula; right: Formula };

// A truth table has at most 2^this rows.
export const MAX_TRUTH_VARIABLES = 5;
export const MAX_FORMULA_LENGTH = 400;

// Spellings read as the connectives, longest first.
const SPELLINGS: [string, string][] = [
  ['\\Leftrightarrow', '⇔'],
  ['\\leftrightarrow', '⇔'],
  ['\\iff', '⇔'],
  ['<=>', '⇔'],
  ['\\Rightarrow', '⇒'],
  ['\\rightarrow', '⇒'],
  ['\\implies', '⇒'],
  ['=>', '⇒'],
  ['\\wedge', '∧'],
  ['\\land', '∧'],
  ['\\vee', '∨'],
  ['\\lor', '∨'],
  ['\\neg', '∼'],
  ['\\lnot', '∼'],
  ['\\sim', '∼'],
  ['~', '∼'],
  ['¬', '∼'],
  ['\\left', ''],
  ['\\right', ''],
];

// The truth letters of every notation, read as constants.
const TRUE_LETTERS = new Set(Object.values(NOTATION_ROWS).map((r) => r.truth.true));
const FALSE_LETTERS = new Set(Object.values(NOTATION_ROWS).map((r) => r.truth.false));

function tokens(text: string): string[] | null {
  let t = text;
  for (const [from, to] of SPELLINGS) t = t.split(from).join(to);
  // A lone "v" between two letters or brackets is "or".
  t = t.replace(/(?<=[\p{L})]\s*)\bv\b(?=\s*[\p{L}(∼])/gu, '∨');
  const out: string[] = [];
  for (const ch of t) {
    if (/\s/.test(ch)) continue;
    if ('⇔⇒∨∧∼()'.includes(ch) || /\p{L}/u.test(ch)) out.push(ch);
    else return null;
  }
  return out;
}

// Reads a formula; null when it cannot be read.
export function readFormula(text: string | undefined): Formula | null {
  if (text === undefined || text.length > MAX_FORMULA_LENGTH) return null;
  const ts = tokens(text);
  if (ts === null || ts.length === 0) return null;
  let at = 0;
  const peek = () => ts[at];
  const iff = (): Formula | null => {
    const left = implies();
    if (left === null) return null;
    if (peek() !== '⇔') return left;
    at += 1;
    const right = iff();
    return right === null ? null : { kind: 'iff', left, right };
  };
  const implies = (): Formula | null => {
    const left = or();
    if (left === null) return null;
    if (peek() !== '⇒') return left;
    at += 1;
    const right = implies();
    return right === null ? null : { kind: 'implies', left, right };
  };
  const chain = (op: '∨' | '∧', kind: 'or' | 'and', next: () => Formula | null) => (): Formula | null => {
    let left = next();
    while (left !== null && peek() === op) {
      at += 1;
      const right = next();
      if (right === null) return null;
      left = { kind, left, right };
    }
    return left;
  };
  const atom = (): Formula | null => {
    const t = peek();
    if (t === undefined) return null;
    at += 1;
    if (t === '∼') {
      const of = atom();
      return of === null ? null : { kind: 'not', of };
    }
    if (t === '(') {
      const inside = iff();
      if (inside === null || peek() !== ')') return null;
      at += 1;
      return inside;
    }
    if (TRUE_LETTERS.has(t)) return { kind: 'const', value: true };
    if (FALSE_LETTERS.has(t)) return { kind: 'const', value: false };
    if (/^\p{L}$/u.test(t)) return { kind: 'var', name: t };
    return null;
  };
  const and = chain('∧', 'and', atom);
  const or = chain('∨', 'or', and);
  const formula = iff();
  return formula !== null && at === ts.length ? formula : null;
}

const STRENGTH: Record<Formula['kind'], number> = { iff: 1, implies: 2, or: 3, and: 4, not: 5, var: 6, const: 6 };
const SIGN = { iff: '\\Leftrightarrow', implies: '\\Rightarrow', or: '\\vee', and: '\\wedge' } as const;

// A formula in LaTeX, with parentheses only where the reading needs them.
export function formulaLatex(f: Formula, letters: { true: string; false: string }): string {
  if (f.kind === 'var') return f.name;
  if (f.kind === 'const') return `\\text{${f.value ? letters.true : letters.false}}`;
  const wrap = (g: Formula, need: boolean) => (need ? `(${formulaLatex(g, letters)})` : formulaLatex(g, letters));
  if (f.kind === 'not') return `\\sim ${wrap(f.of, STRENGTH[f.of.kind] < STRENGTH.not)}`;
  const s = STRENGTH[f.kind];
  // "⇔" and "⇒" group to the right, "∨" and "∧" to the left.
  const rightGrouping = f.kind === 'iff' || f.kind === 'implies';
  const left = wrap(f.left, STRENGTH[f.left.kind] < s || (rightGrouping && STRENGTH[f.left.kind] === s));
  const right = wrap(f.right, STRENGTH[f.right.kind] < s || (!rightGrouping && STRENGTH[f.right.kind] === s));
  return `${left} ${SIGN[f.kind]} ${right}`;
}

// A key that is the same for equal sub-formulas.
const key = (f: Formula): string => formulaLatex(f, { true: '1', false: '0' });

export function formulaVariables(f: Formula): string[] {
  const names = new Set<string>();
  const walk = (g: Formula) => {
    if (g.kind === 'var') names.add(g.name);
    else if (g.kind === 'not') walk(g.of);
    else if (g.kind !== 'const') {
      walk(g.left);
      walk(g.right);
    }
  };
  walk(f);
  return [...names].sort();
}

// Every distinct compound sub-formula, innermost first.
export function subFormulas(f: Formula): Formula[] {
  const out: Formula[] = [];
  const seen = new Set<string>();
  const walk = (g: Formula) => {
    if (g.kind === 'var' || g.kind === 'const') return;
    if (g.kind === 'not') walk(g.of);
    else {
      walk(g.left);
      walk(g.right);
    }
    const k = key(g);
    if (!seen.has(k)) {
      seen.add(k);
      out.push(g);
    }
  };
  walk(f);
  return out;
}

export function truthValue(f: Formula, values: Readonly<Record<string, boolean>>): boolean {
  switch (f.kind) {
    case 'var':
      return values[f.name] ?? false;
    case 'const':
      return f.value;
    case 'not':
      return !truthValue(f.of, values);
    case 'and':
      return truthValue(f.left, values) && truthValue(f.right, values);
    case 'or':
      return truthValue(f.left, values) || truthValue(f.right, values);
    case 'implies':
      return !truthValue(f.left, values) || truthValue(f.right, values);
    case 'iff':
      return truthValue(f.left, values) === truthValue(f.right, values);
  }
}

export interface TruthTable {
  headings: string[];
  rows: boolean[][];
}

// The table: the variables in alphabetical order, then the sub-formulas;
// rows from all true down in binary, the first variable changing slowest.
export function truthTable(text: string | undefined, letters: { true: string; false: string }): TruthTable | null {
  const f = readFormula(text);
  if (f === null) return null;
  const variables = formulaVariables(f);
  if (variables.length > MAX_TRUTH_VARIABLES) return null;
  const subs = subFormulas(f);
  const rows: boolean[][] = [];
  const n = variables.length;
  for (let r = 0; r < 2 ** n; r += 1) {
    const values: Record<string, boolean> = {};
    variables.forEach((v, i) => {
      values[v] = ((r >> (n - 1 - i)) & 1) === 0;
    });
    rows.push([...variables.map((v) => values[v]), ...subs.map((g) => truthValue(g, values))]);
  }
  return { headings: [...variables, ...subs.map((g) => formulaLatex(g, letters))], rows };
}
