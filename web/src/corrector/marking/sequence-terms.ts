// Lines that state terms of a sequence (a_1 = 3, a_{n+1} = a_n + 2, aₙ = 2n):
// the checker compares them with the sequence a line above defines, and its
// counter-example is an index with the sequence's term there and the line's.
import { valueText, witnessPoint } from './witness';

// The term side of one statement: a letter, then an index as a subscript.
const TERM_SIDE = /^\s*[A-Za-z](?:_(?:\{[^}]*\}|[A-Za-z0-9]+)|[\u2080-\u208e\u2099]+)\s*=/;

export function statesTerms(text: string): boolean {
  const statements = text.split(';').filter((part) => part.trim() !== '');
  return statements.length > 0 && statements.every((part) => TERM_SIDE.test(part));
}

// The index where the line and the sequence part, the sequence's term there
// and the line's value; null when the witness names them not.
export function termWitness(witness: unknown): { at: string; term: string; given: string } | null {
  const [at] = witnessPoint(witness);
  if (at === undefined || typeof witness !== 'object' || witness === null) return null;
  const { above, here } = witness as { above?: { left?: unknown }; here?: { left?: unknown } };
  const term = valueText(above?.left);
  const given = valueText(here?.left);
  return term !== null && given !== null ? { at, term, given } : null;
}
