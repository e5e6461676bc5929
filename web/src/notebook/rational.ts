// Exact rationals as the service writes them: decimal integer texts, the
// denominator positive and the fraction reduced. Values typed by the student
// are read here, so nothing inexact ever reaches a command.

export interface Rational {
  numerator: string;
  denominator: string;
}

export const NOT_A_NUMBER = 'Use a whole number, decimal or fraction.';
export const ZERO_DENOMINATOR = 'The denominator must be nonzero.';

const FRACTION = /^([+-]?)\s*(\d+)\s*\/\s*([+-]?)\s*(\d+)$/;
const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?$/;

function gcd(a: bigint, b: bigint): bigint {
  let x = a < 0n ? -a : a;
  let y = b < 0n ? -b : b;
  while (y !== 0n) [x, y] = [y, x % y];
  return x;
}

export function makeRational(numerator: bigint, denominator: bigint): Rational {
  if (denominator === 0n) throw new Error(ZERO_DENOMINATOR);
  const sign = denominator < 0n ? -1n : 1n;
  const divisor = gcd(numerator, denominator) || 1n;
  return {
    numerator: ((sign * numerator) / divisor).toString(),
    denominator: ((sign * denominator) / divisor).toString(),
  };
}

export type ParsedRational = { ok: true; value: Rational } | { ok: false; error: string };

export function parseRational(input: string): ParsedRational {
  const text = input.trim().replace(/\u2212/g, '-');
  const fraction = FRACTION.exec(text);
  if (fraction) {
    const [, numeratorSign, numerator, denominatorSign, denominator] = fraction;
    if (BigInt(denominator) === 0n) return { ok: false, error: ZERO_DENOMINATOR };
    const negative = (numeratorSign === '-') !== (denominatorSign === '-');
    return { ok: true, value: makeRational(BigInt(numerator) * (negative ? -1n : 1n), BigInt(denominator)) };
  }
  const decimal = DECIMAL.exec(text);
  if (decimal && (decimal[2] !== '' || (decimal[3] ?? '') !== '')) {
    const [, sign, whole, fractionDigits = ''] = decimal;
    const digits = BigInt(`${whole || '0'}${fractionDigits}`);
    return {
      ok: true,
      value: makeRational(sign === '-' ? -digits : digits, 10n ** BigInt(fractionDigits.length)),
    };
  }
  return { ok: false, error: NOT_A_NUMBER };
}

export function isRational(value: unknown): value is Rational {
  if (typeof value !== 'object' || value === null) return false;
  const { numerator, denominator } = value as Record<string, unknown>;
  return typeof numerator === 'string' && typeof denominator === 'string' && /^-?\d+$/.test(numerator) && /^\d+$/.test(denominator) && denominator !== '0';
}

function parts(value: Rational): [bigint, bigint] {
  return [BigInt(value.numerator), BigInt(value.denominator)];
}

export function rationalText(value: Rational): string {
  return value.denominator === '1' ? value.numerator : `${value.numerator}/${value.denominator}`;
}

export function rationalLatex(value: Rational): string {
  if (value.denominator === '1') return value.numerator;
  const negative = value.numerator.startsWith('-');
  const magnitude = negative ? value.numerator.slice(1) : value.numerator;
  return `${negative ? '-' : ''}\\frac{${magnitude}}{${value.denominator}}`;
}

// p(x) = value, as the stage writes an evaluation.
export function evaluationLatex(evaluation: { argument: Rational; value: Rational }): string {
  return `p\\left(${rationalLatex(evaluation.argument)}\\right) = ${rationalLatex(evaluation.value)}`;
}

export function addRational(a: Rational, b: Rational): Rational {
  const [an, ad] = parts(a);
  const [bn, bd] = parts(b);
  return makeRational(an * bd + bn * ad, ad * bd);
}

export function shiftRational(value: Rational, by: number): Rational {
  return addRational(value, { numerator: String(Math.trunc(by)), denominator: '1' });
}

export function rationalToNumber(value: Rational): number {
  return Number(value.numerator) / Number(value.denominator);
}

export function sameRational(a: Rational | null | undefined, b: Rational | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  return a.numerator === b.numerator && a.denominator === b.denominator;
}

// A slider position, rounded to two decimals and read back exactly.
export function roundedRational(value: number): Rational {
  const read = parseRational(value.toFixed(2));
  return read.ok ? read.value : { numerator: '0', denominator: '1' };
}
