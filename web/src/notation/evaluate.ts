// A typed line of mathematics read as a real function of x: the figures of
// the books evaluate their expressions through it. A reading that cannot be
// compiled gives no function; a function gives no number where the value is
// not finite or too large to be meant.
import { SOURCE_ROW } from './rows';
import { tokenizeTyped, type MathToken } from './tokenize';

export type RealFunction = (x: number) => number | null;

// Values beyond this size are treated as having no value: they only come
// from poles and overflowing powers in the books' figures.
export const MAX_EVALUATED_SIZE = 1e12;
// Compiled readings kept by their text before the cache is emptied.
export const MAX_COMPILED_READINGS = 4000;
const MAX_FACTORIAL = 170;

type Node = (x: number) => number;

const UNARY_FUNCTIONS: Record<string, (v: number) => number> = {
  sen: Math.sin, sin: Math.sin, cos: Math.cos, tg: Math.tan, tan: Math.tan,
  cotg: (v) => 1 / Math.tan(v), cot: (v) => 1 / Math.tan(v), cotan: (v) => 1 / Math.tan(v),
  sec: (v) => 1 / Math.cos(v), cosec: (v) => 1 / Math.sin(v), csc: (v) => 1 / Math.sin(v),
  arcsen: Math.asin, arcsin: Math.asin, arccos: Math.acos, arctg: Math.atan, arctan: Math.atan,
  ln: Math.log, log: Math.log10, exp: Math.exp, sqrt: Math.sqrt, cuberoot: Math.cbrt, abs: Math.abs,
};

const ADDITIVE = new Set(['+', '-', '−', '–']);
const MULTIPLICATIVE = new Set(['×', '·', '*', '⋅']);
const DIVISIVE = new Set(['/', '÷', ':']);

function factorial(v: number): number {
  const n = Math.round(v);
  if (Math.abs(v - n) > 1e-9 || n < 0 || n > MAX_FACTORIAL) return Number.NaN;
  let product = 1;
  for (let k = 2; k <= n; k += 1) product *= k;
  return product;
}

class Reading {
  private at = 0;
  constructor(private readonly tokens: MathToken[]) {}

  private peek(offset = 0): MathToken | undefined {
    return this.tokens[this.at + offset];
  }
  private take(): MathToken {
    const token = this.tokens[this.at];
    this.at += 1;
    return token;
  }
  private isSign(token: MathToken | undefined, signs: Set<string>): boolean {
    return token !== undefined && token.kind === 'sign' && signs.has(token.text);
  }

  whole(): Node | null {
    if (this.tokens.length === 0) return null;
    const node = this.sum();
    return node !== null && this.at === this.tokens.length ? node : null;
  }

  private sum(): Node | null {
    let left = this.product();
    while (left !== null && this.isSign(this.peek(), ADDITIVE)) {
      const minus = this.take().text !== '+';
      const right = this.product();
      if (right === null) return null;
      const l: Node = left;
      left = minus ? (x) => l(x) - right(x) : (x) => l(x) + right(x);
    }
    return left;
  }

  private startsFactor(token: MathToken | undefined): boolean {
    if (token === undefined) return false;
    return token.kind === 'number' || token.kind === 'letter' || token.kind === 'symbol' || token.kind === 'command' || token.kind === 'open';
  }

  private product(): Node | null {
    let left = this.unary();
    while (left !== null) {
      const next = this.peek();
      let divide = false;
      if (this.isSign(next, MULTIPLICATIVE)) this.take();
      else if (this.isSign(next, DIVISIVE)) {
        this.take();
        divide = true;
      } else if (!this.startsFactor(next)) break;
      const right = divide || !this.startsFactor(next) ? this.unary() : this.power();
      if (right === null) return null;
      const l: Node = left;
      left = divide ? (x) => l(x) / right(x) : (x) => l(x) * right(x);
    }
    return left;
  }

  private unary(): Node | null {
    const next = this.peek();
    if (this.isSign(next, ADDITIVE)) {
      const minus = this.take().text !== '+';
      const inner = this.unary();
      if (inner === null) return null;
      return minus ? (x) => -inner(x) : inner;
    }
    return this.power();
  }

  private power(): Node | null {
    const base = this.postfix();
    if (base === null) return null;
    if (this.isSign(this.peek(), new Set(['^']))) {
      this.take();
      const exponent = this.unary();
      if (exponent === null) return null;
      return (x) => Math.pow(base(x), exponent(x));
    }
    return base;
  }

  private postfix(): Node | null {
    let node = this.primary();
    while (node !== null) {
      const next = this.peek();
      if (next?.kind === 'sign' && next.text === '!') {
        this.take();
        const inner: Node = node;
        node = (x) => factorial(inner(x));
      } else if (next?.kind === 'sign' && (next.text === '°' || next.text === 'º')) {
        this.take();
        const inner: Node = node;
        node = (x) => (inner(x) * Math.PI) / 180;
      } else break;
    }
    return node;
  }

  // A function's argument: a bracketed group, or the next power without
  // implicit products ("sen 2x" is not read; "sen x" and "sen(2x)" are).
  private argument(): Node | null {
    const next = this.peek();
    if (next?.kind === 'open' && next.text === '{') {
      this.take();
      const inner = this.sum();
      if (inner === null || this.peek()?.kind !== 'close') return null;
      this.take();
      return inner;
    }
    if (next?.kind === 'open') return this.postfix();
    return this.power();
  }

  private primary(): Node | null {
    const token = this.peek();
    if (token === undefined) return null;
    if (token.kind === 'number') {
      this.take();
      const degrees = token.text.endsWith('°');
      const value = Number((degrees ? token.text.slice(0, -1) : token.text).replace(',', '.'));
      if (!Number.isFinite(value)) return null;
      const v = degrees ? (value * Math.PI) / 180 : value;
      return () => v;
    }
    if (token.kind === 'letter') {
      if (token.text === 'p' && this.peek(1)?.kind === 'letter' && this.peek(1)?.text === 'i' && this.peek(1)!.start === token.end) {
        this.at += 2;
        return () => Math.PI;
      }
      this.take();
      if (token.text === 'x') return (x) => x;
      if (token.text === 'e') return () => Math.E;
      return null;
    }
    if (token.kind === 'symbol') {
      this.take();
      if (token.text === 'pi') return () => Math.PI;
      return null;
    }
    if (token.kind === 'open') {
      this.take();
      const inner = this.sum();
      const close = this.peek();
      if (inner === null || close?.kind !== 'close') return null;
      this.take();
      if (token.text === '|') return (x) => Math.abs(inner(x));
      return inner;
    }
    if (token.kind === 'command') {
      this.take();
      if (token.text === 'frac' || token.text === 'dfrac' || token.text === 'tfrac') {
        const top = this.argument();
        const bottom = top === null ? null : this.argument();
        if (top === null || bottom === null) return null;
        return (x) => top(x) / bottom(x);
      }
      const fn = UNARY_FUNCTIONS[token.text];
      if (fn === undefined) return null;
      return this.applied(fn);
    }
    return null;
  }

  // A function applied to its argument, with an optional power written on
  // the name ("sen^2 x").
  private applied(fn: (v: number) => number): Node | null {
    let exponent: Node | null = null;
    if (this.peek()?.kind === 'sign' && this.peek()?.text === '^') {
      this.take();
      exponent = this.postfix();
      if (exponent === null) return null;
    }
    const argument = this.argument();
    if (argument === null) return null;
    if (exponent === null) return (x) => fn(argument(x));
    const power: Node = exponent;
    return (x) => Math.pow(fn(argument(x)), power(x));
  }
}

const compiled = new Map<string, RealFunction | null>();

function guarded(node: Node): RealFunction {
  return (x) => {
    const v = node(x);
    return Number.isFinite(v) && Math.abs(v) <= MAX_EVALUATED_SIZE ? v : null;
  };
}

// The compiled reading of a typed text, cached by the text.
export function compileTyped(text: string): RealFunction | null {
  const known = compiled.get(text);
  if (known !== undefined || compiled.has(text)) return known ?? null;
  const node = new Reading(tokenizeTyped(text, SOURCE_ROW)).whole();
  const reading = node === null ? null : guarded(node);
  if (compiled.size > MAX_COMPILED_READINGS) compiled.clear();
  compiled.set(text, reading);
  return reading;
}

// The value of a typed text at x, or nothing.
export function evaluateTyped(text: string, x = 0): number | null {
  const reading = compileTyped(text);
  return reading === null ? null : reading(x);
}

export const compiledReadingCount = (): number => compiled.size;
