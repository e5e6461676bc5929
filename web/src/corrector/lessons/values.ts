// Numbers as an answer or a line of calculation writes them: exact
// rationals where the text holds only whole numbers, decimals and the four
// operations with whole powers; a real number where it names roots, π or a
// function; nothing where it holds a letter that is no function's name.
import { evaluateTyped } from '../../notation/evaluate';

export interface Exact {
  n: bigint;
  d: bigint;
}
export type Value = { exact: Exact } | { real: number };

// Powers above this are not read exactly (their digits would run away).
export const MAX_EXACT_EXPONENT = 64;
// Two reals, or a real and a rational, are the same within this share of
// the larger magnitude (at least 1).
export const RELATIVE_TOLERANCE = 1e-9;
// Texts longer than this are no answer to read.
export const MAX_VALUE_TEXT = 200;

const gcd = (a: bigint, b: bigint): bigint => {
  let [x, y] = [a < 0n ? -a : a, b < 0n ? -b : b];
  while (y !== 0n) [x, y] = [y, x % y];
  return x;
};

export function exact(n: bigint, d: bigint = 1n): Exact {
  const sign = d < 0n ? -1n : 1n;
  const g = gcd(n, d) || 1n;
  return { n: (sign * n) / g, d: (sign * d) / g };
}

const add = (a: Exact, b: Exact) => exact(a.n * b.d + b.n * a.d, a.d * b.d);
const times = (a: Exact, b: Exact) => exact(a.n * b.n, a.d * b.d);

function power(base: Exact, exponent: Exact): Exact | null {
  if (exponent.d !== 1n) return null;
  const e = exponent.n < 0n ? -exponent.n : exponent.n;
  if (e > BigInt(MAX_EXACT_EXPONENT)) return null;
  if (exponent.n < 0n && base.n === 0n) return null;
  let out = exact(1n);
  for (let k = 0n; k < e; k += 1n) out = times(out, base);
  return exponent.n < 0n ? exact(out.d, out.n) : out;
}

export const realOf = (value: Value): number => ('real' in value ? value.real : Number(value.exact.n) / Number(value.exact.d));

// ---- The exact reading -----------------------------------------------------

const TOKEN = /\s*(\d+(?:\.\d+)?|\.\d+|[-+*/×·:÷^()])/y;

function tokens(text: string): string[] | null {
  const out: string[] = [];
  TOKEN.lastIndex = 0;
  let at = 0;
  while (at < text.length) {
    TOKEN.lastIndex = at;
    const found = TOKEN.exec(text);
    if (found === null) return /^\s*$/.test(text.slice(at)) ? out : null;
    out.push(found[1]);
    at = TOKEN.lastIndex;
  }
  return out;
}

function decimal(text: string): Exact {
  const [whole, fraction = ''] = text.split('.');
  return exact(BigInt(`${whole || '0'}${fraction}`), 10n ** BigInt(fraction.length));
}

class ExactReading {
  private at = 0;
  constructor(private readonly list: string[]) {}

  whole(): Exact | null {
    const value = this.sum();
    return value !== null && this.at === this.list.length ? value : null;
  }
  private sum(): Exact | null {
    let value = this.product();
    while (value !== null && (this.list[this.at] === '+' || this.list[this.at] === '-')) {
      const sign = this.list[this.at++];
      const next = this.product();
      if (next === null) return null;
      value = add(value, sign === '-' ? exact(-next.n, next.d) : next);
    }
    return value;
  }
  private product(): Exact | null {
    let value = this.unary();
    while (value !== null && ['*', '×', '·', '/', ':', '÷'].includes(this.list[this.at] ?? '')) {
      const sign = this.list[this.at++];
      const next = this.unary();
      if (next === null) return null;
      if (sign === '*' || sign === '×' || sign === '·') value = times(value, next);
      else if (next.n === 0n) return null;
      else value = times(value, exact(next.d, next.n));
    }
    return value;
  }
  private unary(): Exact | null {
    const sign = this.list[this.at];
    if (sign === '-' || sign === '+') {
      this.at += 1;
      const value = this.unary();
      return value === null ? null : sign === '-' ? exact(-value.n, value.d) : value;
    }
    return this.raised();
  }
  private raised(): Exact | null {
    const base = this.atom();
    if (base === null || this.list[this.at] !== '^') return base;
    this.at += 1;
    const exponent = this.unary();
    return exponent === null ? null : power(base, exponent);
  }
  private atom(): Exact | null {
    const token = this.list[this.at];
    if (token === undefined) return null;
    if (token === '(') {
      this.at += 1;
      const value = this.sum();
      if (value === null || this.list[this.at] !== ')') return null;
      this.at += 1;
      return value;
    }
    if (/^[\d.]/.test(token)) {
      this.at += 1;
      return decimal(token);
    }
    return null;
  }
}

// The names a real reading may hold; any other letter makes it no number.
const NAMED = /\b(?:sqrt|pi|sen|sin|cos|tg|tan|ln|log|exp)\b|π|√/g;

// A number's text read as its value: a decimal comma counts as a point when
// the text holds no other comma.
export function readValue(text: string): Value | null {
  let written = text.trim().replace(/−/g, '-');
  if (written === '' || written.length > MAX_VALUE_TEXT) return null;
  if ((written.match(/,/g) ?? []).length === 1 && !written.includes('.')) written = written.replace(',', '.');
  if (written.includes(',')) return null;
  const list = tokens(written);
  if (list !== null) {
    const value = new ExactReading(list).whole();
    if (value !== null) return { exact: value };
  }
  if (/\p{L}/u.test(written.replace(NAMED, ''))) return null;
  const real = evaluateTyped(written.replace(/π/g, 'pi'));
  return real === null || !Number.isFinite(real) ? null : { real };
}

export function valuesEqual(a: Value, b: Value): boolean {
  if ('exact' in a && 'exact' in b) return a.exact.n * b.exact.d === b.exact.n * a.exact.d;
  const x = realOf(a);
  const y = realOf(b);
  return Math.abs(x - y) <= RELATIVE_TOLERANCE * Math.max(1, Math.abs(x), Math.abs(y));
}

export function valueText(value: Value): string {
  if ('real' in value) return String(Number(value.real.toPrecision(12)));
  return value.exact.d === 1n ? String(value.exact.n) : `${value.exact.n}/${value.exact.d}`;
}
