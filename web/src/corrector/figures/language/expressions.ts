// Expressions, conditions and filled texts of the figure language.
import { evaluateTyped, MAX_EVALUATED_SIZE } from '../../../notation/evaluate';
import { displayNumber, plainValue, readFigureNumber, splitTop, substitutedValue, topIndex } from './text';
import { isWalkListCall, walkCall, WALK_LIST_CALLS, WALK_NUMBER_CALLS } from './walks';

export type FigureValues = Readonly<Record<string, number>>;
// A panel's own functions: "f1", "f2" … and "s1", "s2" … of a graph.
export type PanelFunctions = Readonly<Record<string, (x: number) => number | null>>;

export const MAX_CALL_DEPTH = 12;
export const MAX_CALL_RESOLUTIONS = 50;
export const CONDITION_TOLERANCE = 1e-9;

const BUILT_IN_CALLS = ['escolhe', 'min', 'max', 'arredonda', 'comb', 'abaixo', 'acima', ...WALK_NUMBER_CALLS, ...WALK_LIST_CALLS];

const NAME_EDGE = /[\p{L}\p{N}_]/u;

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The patterns of the name sets met so far: a figure re-evaluated on every
// pointer move writes the same names in again and again.
const MAX_NAME_PATTERNS = 200;
const namePatterns = new Map<string, RegExp>();

function names_pattern(names: readonly string[]): RegExp {
  const key = names.join('\u0000');
  let pattern = namePatterns.get(key);
  if (pattern === undefined) {
    if (namePatterns.size >= MAX_NAME_PATTERNS) namePatterns.clear();
    pattern = new RegExp(`(?<![\\p{L}\\p{N}_])(?:${names.map(escapeRegExp).join('|')})(?![\\p{L}\\p{N}_(])`, 'gu');
    namePatterns.set(key, pattern);
  }
  return pattern;
}

// Writes the variables' values into a text, longest names first; a name is
// replaced only where no letter, digit or "_" touches it and no "(" follows.
export function writeIn(text: string, values: FigureValues, except: readonly string[] = []): string {
  const names = Object.keys(values)
    .filter((n) => !except.includes(n) && n !== '')
    .sort((a, b) => b.length - a.length);
  if (names.length === 0) return text;
  return text.replace(names_pattern(names), (name) => substitutedValue(values[name]));
}

interface Call {
  name: string;
  start: number;
  open: number;
  close: number;
}

// The first call of a known name, from the left.
function first_call(text: string, names: readonly string[]): Call | null | 'unclosed' {
  let best: Call | null = null;
  for (const name of names) {
    let from = 0;
    for (;;) {
      const at = text.indexOf(`${name}(`, from);
      if (at < 0) break;
      from = at + 1;
      if (at > 0 && NAME_EDGE.test(text[at - 1])) continue;
      if (best !== null && at >= best.start) break;
      best = { name, start: at, open: at + name.length, close: -1 };
      break;
    }
  }
  if (best === null) return null;
  let depth = 0;
  let quoted = false;
  for (let i = best.open; i < text.length; i += 1) {
    const ch = text[i];
    if (ch === '"') quoted = !quoted;
    else if (quoted) continue;
    else if (ch === '(') depth += 1;
    else if (ch === ')') {
      depth -= 1;
      if (depth === 0) return { ...best, close: i };
    }
  }
  return 'unclosed';
}

export function callArguments(inside: string): string[] {
  if (inside.trim() === '') return [];
  return splitTop(inside, ',').map((a) => a.trim());
}

function binomial(n: number, k: number): number | null {
  if (n < 0) return null;
  if (k < 0 || k > n) return 0;
  let c = 1;
  for (let i = 1; i <= Math.min(k, n - k); i += 1) c = (c * (n - i + 1)) / i;
  return Math.round(c);
}

function built_in(name: string, args: (number | null)[]): number | null {
  if (args.some((a) => a === null)) return null;
  const v = args as number[];
  switch (name) {
    case 'escolhe': {
      const i = Math.round(v[0]);
      return i >= 1 && i < v.length ? v[i] : null;
    }
    case 'min':
      return v.length === 0 ? null : Math.min(...v);
    case 'max':
      return v.length === 0 ? null : Math.max(...v);
    case 'arredonda': {
      const places = v.length > 1 ? Math.round(v[1]) : 0;
      const f = 10 ** places;
      return Math.round(v[0] * f) / f;
    }
    case 'comb':
      return v.length < 2 ? null : binomial(Math.round(v[0]), Math.round(v[1]));
    case 'abaixo':
    case 'acima':
      if (v.length < 2 || !(v[1] > 0)) return null;
      return (name === 'abaixo' ? Math.floor(v[0] / v[1] + 1e-12) : Math.ceil(v[0] / v[1] - 1e-12)) * v[1];
    default: {
      const r = walkCall(name, v);
      return typeof r === 'number' ? r : null;
    }
  }
}

function value_at_depth(text: string, values: FigureValues, functions: PanelFunctions, depth: number): number | null {
  const trimmed = text.trim();
  if (trimmed === '' || depth > MAX_CALL_DEPTH) return null;
  const direct = readFigureNumber(trimmed);
  if (direct !== null) return direct;
  let written = writeIn(trimmed, values);
  const panelNames = Object.keys(functions);
  const names = [...panelNames, ...BUILT_IN_CALLS.filter((n) => !panelNames.includes(n))];
  for (let resolutions = 0; ; resolutions += 1) {
    const call = first_call(written, names);
    if (call === null) break;
    if (call === 'unclosed' || resolutions >= MAX_CALL_RESOLUTIONS) return null;
    const args = callArguments(written.slice(call.open + 1, call.close)).map((a) => value_at_depth(a, values, functions, depth + 1));
    let result: number | null;
    const own = functions[call.name];
    if (own !== undefined) result = args.length === 0 || args[0] === null ? null : own(args[0]);
    else result = built_in(call.name, args);
    if (result === null || !Number.isFinite(result)) return null;
    written = `${written.slice(0, call.start)}${substitutedValue(result)}${written.slice(call.close + 1)}`;
  }
  // Plain arithmetic, as most texts become once the values are written in,
  // is read directly: a drag writes new values in on every sample and would
  // otherwise fill the cache of compiled readings with texts met only once.
  if (ARITHMETIC.test(written) && !/\d\s+[\d.]/.test(written)) {
    const v = readFigureNumber(written);
    if (v !== null) return Math.abs(v) <= MAX_EVALUATED_SIZE ? v : null;
  }
  return evaluateTyped(written, 0);
}

const ARITHMETIC = /^[0-9.()+\-*/\s]*$/;

// The value of an expression of the figure's variables, or nothing.
export function figureValue(text: string, values: FigureValues = {}, functions: PanelFunctions = {}): number | null {
  return value_at_depth(text, values, functions, 0);
}

export type Truth = true | false | 'unknown';

const COMPARISONS: [string, (a: number, b: number, t: number) => boolean][] = [
  ['≤', (a, b, t) => a <= b + t],
  ['<=', (a, b, t) => a <= b + t],
  ['≥', (a, b, t) => a >= b - t],
  ['>=', (a, b, t) => a >= b - t],
  ['≠', (a, b, t) => Math.abs(a - b) > t],
  ['<', (a, b, t) => a < b - t],
  ['>', (a, b, t) => a > b + t],
  ['=', (a, b, t) => Math.abs(a - b) <= t],
];

function joined(parts: Truth[], every: boolean): Truth {
  if (parts.some((p) => p === 'unknown')) return 'unknown';
  return every ? parts.every((p) => p === true) : parts.some((p) => p === true);
}

// A condition over the values: true, false, or unknown when a side has no
// value (unknown counts as not true wherever a condition decides).
export function figureCondition(text: string, values: FigureValues = {}, functions: PanelFunctions = {}): Truth {
  const either = splitTop(text, ' ou ');
  if (either.length > 1) return joined(either.map((p) => figureCondition(p, values, functions)), false);
  const both = splitTop(text, ' e ');
  if (both.length > 1) return joined(both.map((p) => figureCondition(p, values, functions)), true);
  for (const [sign, holds] of COMPARISONS) {
    const sides = splitTop(text, sign);
    if (sides.length !== 2) continue;
    const a = figureValue(sides[0], values, functions);
    const b = figureValue(sides[1], values, functions);
    if (a === null || b === null) return 'unknown';
    return holds(a, b, CONDITION_TOLERANCE * Math.max(1, Math.abs(a), Math.abs(b)));
  }
  return 'unknown';
}

export type TextForm = 'plain' | 'display';

export const NO_VALUE = '—';

export function writtenValue(v: number, form: TextForm): string {
  return form === 'plain' ? plainValue(v) : displayNumber(v);
}

function list_call_text(content: string, values: FigureValues, functions: PanelFunctions): string | null {
  const m = /^([a-z0-9]+)\((.*)\)$/s.exec(content);
  if (m === null || !isWalkListCall(m[1])) return null;
  const args = callArguments(m[2]).map((a) => figureValue(a, values, functions));
  if (args.some((a) => a === null)) return '';
  const r = walkCall(m[1], args as number[]);
  return typeof r === 'string' ? r : '';
}

function filled(content: string, values: FigureValues, functions: PanelFunctions, choices: Readonly<Record<string, readonly string[]>>, form: TextForm): string {
  if (Object.prototype.hasOwnProperty.call(choices, content) && content in values) {
    const i = Math.round(values[content]);
    return choices[content][i - 1] ?? '';
  }
  const list = list_call_text(content, values, functions);
  if (list !== null) return list;
  const choose = /^escolhe\((.*)\)$/s.exec(content);
  if (choose !== null) {
    const args = callArguments(choose[1]);
    const index = figureValue(args[0] ?? '', values, functions);
    if (index === null) return NO_VALUE;
    const chosen = args[Math.round(index)];
    if (chosen === undefined || Math.round(index) < 1) return NO_VALUE;
    const quoted = /^"(.*)"$/s.exec(chosen);
    if (quoted !== null) return quoted[1];
    const chosenList = list_call_text(chosen, values, functions);
    if (chosenList !== null) return chosenList;
    const v = figureValue(chosen, values, functions);
    return v === null ? NO_VALUE : writtenValue(v, form);
  }
  const v = figureValue(content, values, functions);
  return v === null ? NO_VALUE : writtenValue(v, form);
}

const BRACED = /\{([^{}]*)\}/g;

// A text with each {…} replaced by its value. LaTeX groups stay: a brace
// after a backslash, a letter, a digit, "_", "^" or "}" is not a value.
export function fillFigureText(
  text: string,
  values: FigureValues = {},
  functions: PanelFunctions = {},
  choices: Readonly<Record<string, readonly string[]>> = {},
  form: TextForm = 'display',
): string {
  if (!text.includes('{')) return text;
  return text.replace(BRACED, (whole, content: string, at: number) => {
    const before = text[at - 1];
    if (before !== undefined && (/[\p{L}\p{N}_^}\\]/u.test(before))) return whole;
    return filled(content.trim(), values, functions, choices, form);
  });
}

// A field's text filled only outside its «…» texts.
export function fillOutsideQuotes(
  text: string,
  values: FigureValues,
  functions: PanelFunctions,
  choices: Readonly<Record<string, readonly string[]>>,
  form: TextForm,
): string {
  if (!text.includes('{')) return text;
  return text
    .split(/(«[^»]*»)/)
    .map((piece) => (piece.startsWith('«') ? piece : fillFigureText(piece, values, functions, choices, form)))
    .join('');
}

// Fills the «…» texts of an item for display.
export function fillQuoted(
  text: string,
  values: FigureValues,
  functions: PanelFunctions,
  choices: Readonly<Record<string, readonly string[]>>,
): string {
  if (!text.includes('{')) return text;
  return text.replace(/«([^»]*)»/g, (_, inside: string) => `«${fillFigureText(inside, values, functions, choices, 'display')}»`);
}

export { topIndex };
