// What the kept lines of a typed page name that can be drawn on small axes:
// points written as coordinates, and graphs written as "y = …" in x.
import type { NotationRow } from '../../notation';

// Points further from the origin than this are left out of the drawing.
export const POINT_REACH = 12;

export interface NamedPoint {
  name: string;
  x: number;
  y: number;
}

export interface NamedGraph {
  text: string;
  at: (x: number) => number | null;
}

// What a set of axes draws: points, graphs in x, and vertical lines (their x).
export interface Drawn {
  points: NamedPoint[];
  graphs: NamedGraph[];
  verticals?: number[];
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

export function pointsOf(texts: readonly string[], row: NotationRow): NamedPoint[] {
  const decimal = escape(row.decimal);
  const number = `[-−]?\\d+(?:${decimal}\\d+)?`;
  const separator = escape(row.pointSeparator.trim());
  const pattern = new RegExp(`(\\p{Lu}?)\\s*=?\\s*\\(\\s*(${number})\\s*${separator}\\s*(${number})\\s*\\)`, 'gu');
  const value = (text: string) => Number(text.replace('−', '-').replace(row.decimal, '.'));
  const points: NamedPoint[] = [];
  for (const text of texts) {
    for (const match of text.matchAll(pattern)) {
      const point = { name: match[1], x: value(match[2]), y: value(match[3]) };
      if (Math.hypot(point.x, point.y) <= POINT_REACH) points.push(point);
    }
  }
  return points;
}

// A small reader of expressions in x: numbers, + − × ÷ / ^ ², brackets and
// products written side by side. Null when the text is anything else.
type Expression = (x: number) => number;

function readExpression(source: string, decimal: string): Expression | null {
  const tokens = source
    .replace(/\s+/g, '')
    .replace(/−/g, '-')
    .replace(/[×·*]/g, '*')
    .replace(/[÷:]/g, '/')
    .replace(/²/g, '^2')
    .match(new RegExp(`\\d+(?:${escape(decimal)}\\d+)?|[x()+\\-*/^]|.`, 'g'));
  if (!tokens) return null;
  let at = 0;
  const peek = () => tokens[at];
  const starts = (t: string | undefined) => t !== undefined && (/^\d/.test(t) || t === 'x' || t === '(');

  const primary = (): Expression | null => {
    const token = tokens[at++];
    if (token === undefined) return null;
    if (/^\d/.test(token)) {
      const n = Number(token.replace(decimal, '.'));
      return () => n;
    }
    if (token === 'x') return (x) => x;
    if (token === '(') {
      const inner = sum();
      if (!inner || tokens[at++] !== ')') return null;
      return inner;
    }
    return null;
  };
  const power = (): Expression | null => {
    const base = primary();
    if (!base) return null;
    if (peek() !== '^') return base;
    at += 1;
    const exponent = unary();
    return exponent ? (x) => base(x) ** exponent(x) : null;
  };
  const unary = (): Expression | null => {
    if (peek() === '-' || peek() === '+') {
      const negative = tokens[at++] === '-';
      const inner = unary();
      return inner && negative ? (x) => -inner(x) : inner;
    }
    return power();
  };
  const product = (): Expression | null => {
    let left = unary();
    while (left) {
      const op = peek();
      if (op === '*' || op === '/') at += 1;
      else if (!starts(op)) break;
      const right = unary();
      if (!right) return null;
      const l: Expression = left;
      left = op === '/' ? (x) => l(x) / right(x) : (x) => l(x) * right(x);
    }
    return left;
  };
  const sum = (): Expression | null => {
    let left = product();
    while (left && (peek() === '+' || peek() === '-')) {
      const op = tokens[at++];
      const right = product();
      if (!right) return null;
      const l: Expression = left;
      left = op === '+' ? (x) => l(x) + right(x) : (x) => l(x) - right(x);
    }
    return left;
  };
  const whole = sum();
  return whole && at === tokens.length ? whole : null;
}

// Lines "y = …" or "f(x) = …" whose right side reads as an expression in x.
export function graphsOf(texts: readonly string[], row: NotationRow): NamedGraph[] {
  const graphs: NamedGraph[] = [];
  for (const text of texts) {
    const match = text.match(/^\s*(?:y|[a-z]\s*\(\s*x\s*\))\s*=(.+)$/);
    if (!match || !/x/.test(match[1])) continue;
    const expression = readExpression(match[1], row.decimal);
    if (!expression) continue;
    graphs.push({
      text,
      at: (x) => {
        const y = expression(x);
        return Number.isFinite(y) ? y : null;
      },
    });
  }
  return graphs;
}

// Lines "x = c": vertical lines, read only where a line is known to be drawn
// (a typed "x = 3" is an answer, not a line to draw).
export function verticalsOf(texts: readonly string[], row: NotationRow): number[] {
  const decimal = escape(row.decimal);
  const pattern = new RegExp(`^\\s*x\\s*=\\s*([-−]?\\d+(?:${decimal}\\d+)?)\\s*$`);
  return texts.flatMap((text) => {
    const match = text.match(pattern);
    return match ? [Number(match[1].replace('−', '-').replace(row.decimal, '.'))] : [];
  });
}

// The half-width of square axes showing every point (at least 5 units).
export function axesReach(points: readonly NamedPoint[]): number {
  const far = Math.max(0, ...points.map((p) => Math.max(Math.abs(p.x), Math.abs(p.y))));
  return Math.min(POINT_REACH, Math.max(5, Math.ceil(far + 1)));
}
