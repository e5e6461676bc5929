// Propositional formulas as an answer writes them, compared by their truth
// tables. Negation binds tightest, then ∧, ∨, ⇒ (to the right) and ⇔.

// Beyond this many variables a table is not drawn (2¹² rows at most).
export const MAX_TABLE_VARIABLES = 12;

export const CONNECTIVES = /[∼~¬∧∨⇒⇔→↔]/;

type Formula = (row: ReadonlyMap<string, boolean>) => boolean;

const SIGNS: Record<string, string> = { '∼': 'not', '~': 'not', '¬': 'not', '∧': 'and', '∨': 'or', '⇒': 'implies', '→': 'implies', '⇔': 'iff', '↔': 'iff' };

function tokens(text: string): string[] | null {
  const out: string[] = [];
  for (const found of text.matchAll(/\s*([\p{L}][\p{L}\d_]*|[()]|[∼~¬∧∨⇒⇔→↔])|\s*(\S)/gu)) {
    if (found[2] !== undefined) return null;
    out.push(SIGNS[found[1]] ?? found[1]);
  }
  return out;
}

class Reading {
  private at = 0;
  readonly names = new Set<string>();
  constructor(private readonly list: string[]) {}

  whole(): Formula | null {
    const formula = this.iff();
    return formula !== null && this.at === this.list.length ? formula : null;
  }
  private iff(): Formula | null {
    let left = this.implies();
    while (left !== null && this.list[this.at] === 'iff') {
      this.at += 1;
      const right = this.implies();
      if (right === null) return null;
      const l = left;
      left = (row) => l(row) === right(row);
    }
    return left;
  }
  private implies(): Formula | null {
    const left = this.or();
    if (left === null || this.list[this.at] !== 'implies') return left;
    this.at += 1;
    const right = this.implies();
    return right === null ? null : (row) => !left(row) || right(row);
  }
  private or(): Formula | null {
    let left = this.and();
    while (left !== null && this.list[this.at] === 'or') {
      this.at += 1;
      const right = this.and();
      if (right === null) return null;
      const l = left;
      left = (row) => l(row) || right(row);
    }
    return left;
  }
  private and(): Formula | null {
    let left = this.not();
    while (left !== null && this.list[this.at] === 'and') {
      this.at += 1;
      const right = this.not();
      if (right === null) return null;
      const l = left;
      left = (row) => l(row) && right(row);
    }
    return left;
  }
  private not(): Formula | null {
    if (this.list[this.at] === 'not') {
      this.at += 1;
      const inner = this.not();
      return inner === null ? null : (row) => !inner(row);
    }
    const token = this.list[this.at];
    if (token === '(') {
      this.at += 1;
      const inner = this.iff();
      if (inner === null || this.list[this.at] !== ')') return null;
      this.at += 1;
      return inner;
    }
    if (token === undefined || ['and', 'or', 'implies', 'iff', ')'].includes(token)) return null;
    this.at += 1;
    this.names.add(token);
    return (row) => row.get(token) === true;
  }
}

function read(text: string): { formula: Formula; names: Set<string> } | null {
  const list = tokens(text);
  if (list === null || list.length === 0) return null;
  const reading = new Reading(list);
  const formula = reading.whole();
  return formula === null ? null : { formula, names: reading.names };
}

// True or false when both read and their variables are few enough; null
// when this comparison cannot decide.
export function sameTruthTable(a: string, b: string): boolean | null {
  const left = read(a);
  const right = read(b);
  if (left === null || right === null) return null;
  const names = [...new Set([...left.names, ...right.names])];
  if (names.length > MAX_TABLE_VARIABLES) return null;
  for (let row = 0; row < 1 << names.length; row += 1) {
    const values = new Map(names.map((name, at) => [name, ((row >> at) & 1) === 1]));
    if (left.formula(values) !== right.formula(values)) return false;
  }
  return true;
}
