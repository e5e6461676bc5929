// The numbers a student chooses for letters, put into the relation they
// must satisfy: each side evaluated exactly (or as a real), each relation
// between neighbouring sides checked.
import { readValue, realOf, valuesEqual, type Value } from './values';

const RELATIONS = /(≤|≥|≠|<=|>=|!=|=|<|>)/;

function holds(relation: string, left: Value, right: Value): boolean {
  const same = valuesEqual(left, right);
  const [a, b] = [realOf(left), realOf(right)];
  switch (relation) {
    case '=':
      return same;
    case '≠':
    case '!=':
      return !same;
    case '<':
      return a < b && !same;
    case '>':
      return a > b && !same;
    case '≤':
    case '<=':
      return a < b || same;
    default:
      return a > b || same;
  }
}

// True or false; null when a letter has no number or a side cannot be read.
export function conditionHolds(condition: string, letters: readonly string[], chosen: Readonly<Record<string, string>>): boolean | null {
  const values = new Map<string, string>();
  for (const letter of letters) {
    const text = (chosen[letter] ?? '').trim();
    if (text === '' || readValue(text) === null) return null;
    values.set(letter, text.replace(',', '.'));
  }
  const put = condition.replace(/(\d|\))?\s*(\p{L})/gu, (whole, before: string | undefined, letter: string) =>
    values.has(letter) ? `${before ?? ''}${before !== undefined ? '·' : ''}(${values.get(letter)})` : whole,
  );
  const pieces = put.split(RELATIONS);
  if (pieces.length < 3) return null;
  const sides = pieces.filter((_, at) => at % 2 === 0).map((side) => readValue(side));
  if (sides.some((side) => side === null)) return null;
  for (let at = 1; at < pieces.length; at += 2) {
    if (!holds(pieces[at], sides[(at - 1) / 2]!, sides[(at + 1) / 2]!)) return false;
  }
  return true;
}
