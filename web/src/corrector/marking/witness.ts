// The checker's counter-example of a line, read as the marking sends it:
// its values (texts, numbers or exact rationals), the point it names and how
// each of the two lines it compares fares there. Pure, and below both the
// notes of a row and the explanation of a wrong line, which read it alike.

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);

// A value as the checker sends it: a text, a number or an exact rational
// {numerator, denominator}.
export function valueText(v: unknown): string | null {
  if (typeof v === 'string' && v !== '') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  if (isObject(v) && (typeof v.numerator === 'string' || typeof v.numerator === 'number')) {
    const n = String(v.numerator);
    const d = v.denominator === undefined ? '1' : String(v.denominator);
    return d === '1' ? n : `${n}/${d}`;
  }
  return null;
}

// Whether one side of the witness holds at the value tried: as sent, else
// from its residual, else from its two members.
export function holdsAt(check: unknown): boolean | null {
  if (!isObject(check) || check.undefined === true) return null;
  if (typeof check.holds === 'boolean') return check.holds;
  const residual = valueText(check.residual);
  if (residual !== null) return residual === '0';
  const left = valueText(check.left);
  const right = valueText(check.right);
  return left !== null && right !== null ? left === right : null;
}

// The point the witness tried, one "x = 2" per letter: every value it lists
// (a point of two or more letters), else its one symbol and value; empty
// when it names none.
export function witnessPoint(witness: unknown): string[] {
  if (!isObject(witness)) return [];
  const listed = (Array.isArray(witness.values) ? witness.values.filter(isObject) : []).flatMap((v) => {
    const value = valueText(v.value);
    return typeof v.symbol === 'string' && v.symbol !== '' && value !== null ? [`${v.symbol} = ${value}`] : [];
  });
  if (listed.length > 0) return listed;
  const value = valueText(witness.value);
  return typeof witness.symbol === 'string' && witness.symbol !== '' && value !== null ? [`${witness.symbol} = ${value}`] : [];
}

// The side ("above": the line compared with; "here": the line itself) that
// has no value at the witness, as a division by zero leaves it.
export function undefinedSide(witness: unknown): 'above' | 'here' | null {
  if (!isObject(witness)) return null;
  for (const side of ['above', 'here'] as const) {
    const check = witness[side];
    if (isObject(check) && check.undefined === true) return side;
  }
  return null;
}

// The checker names a relation by its code; a student reads its sign.
const RELATION_SIGNS: Readonly<Record<string, string>> = { eq: '=', ne: '≠', lt: '<', le: '≤', gt: '>', ge: '≥' };
const SIGNS = new Set(Object.values(RELATION_SIGNS));

// The sign of a relation of the witness: "=" when it names none (an
// equation's two sides), the sign of its code or the sign it was sent as;
// null for anything else, which is never shown as a word.
export function relationSign(operator: unknown): string | null {
  if (operator === undefined || operator === null) return '=';
  if (typeof operator !== 'string') return null;
  if (Object.hasOwn(RELATION_SIGNS, operator)) return RELATION_SIGNS[operator];
  return SIGNS.has(operator) ? operator : null;
}
