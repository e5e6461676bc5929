// Drawn strokes turned into what leaves the screen: the `InkRecord` kept with
// a handwritten or drawn line, and the stroke lists `read_hand` reads.
import type { InkRecord } from '../typed-page';
import { DEFAULT_PEN } from '../../../storage/disk';

export type { InkRecord };

export interface InkPoint {
  x: number;
  y: number;
}

export interface DrawnStroke {
  points: readonly InkPoint[];
  // Two-letter pen style; absent means the default pen.
  style?: string;
}

export const MAX_INK_STROKES = 400;
export const MAX_INK_CHARACTERS = 24_000;
export const INK_MARGIN = 2;
// Tried in order until the stroke texts fit.
export const INK_TOLERANCES: readonly number[] = [0.6, 1.2, 2.4, 4.8];

const tenth = (value: number) => Math.round(value * 10) / 10;

// A stroke's coordinates, one array per axis.
export interface Flat {
  xs: Float64Array;
  ys: Float64Array;
}

// Each stroke's finite points, rounded to a tenth; strokes without points go.
function flatten(strokes: readonly DrawnStroke[]): Array<Flat & { style: string }> {
  const out: Array<Flat & { style: string }> = [];
  for (const stroke of strokes) {
    const xs = new Float64Array(stroke.points.length);
    const ys = new Float64Array(stroke.points.length);
    let count = 0;
    for (const { x, y } of stroke.points) {
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      xs[count] = tenth(x);
      ys[count] = tenth(y);
      count++;
    }
    if (count > 0) out.push({ xs: xs.subarray(0, count), ys: ys.subarray(0, count), style: stroke.style ?? DEFAULT_PEN });
  }
  return out;
}

// Squared distance from point i to the segment a–b.
function segmentDistance2({ xs, ys }: Flat, i: number, a: number, b: number): number {
  const dx = xs[b] - xs[a];
  const dy = ys[b] - ys[a];
  const length2 = dx * dx + dy * dy;
  let t = length2 === 0 ? 0 : ((xs[i] - xs[a]) * dx + (ys[i] - ys[a]) * dy) / length2;
  t = Math.max(0, Math.min(1, t));
  const ex = xs[a] + t * dx - xs[i];
  const ey = ys[a] + t * dy - ys[i];
  return ex * ex + ey * ey;
}

// Ramer–Douglas–Peucker: the indices of the points kept at `tolerance`.
// Iterative, so a long stroke cannot exhaust the call stack.
export function simplifiedIndices(flat: Flat, tolerance: number): number[] {
  const count = flat.xs.length;
  if (count <= 2) return count === 2 ? [0, 1] : [0];
  const keep = new Uint8Array(count);
  keep[0] = 1;
  keep[count - 1] = 1;
  const limit = tolerance * tolerance;
  const stack: number[] = [0, count - 1];
  while (stack.length > 0) {
    const b = stack.pop()!;
    const a = stack.pop()!;
    let farthest = -1;
    let worst = limit;
    for (let i = a + 1; i < b; i++) {
      const d = segmentDistance2(flat, i, a, b);
      if (d > worst) {
        worst = d;
        farthest = i;
      }
    }
    if (farthest < 0) continue;
    keep[farthest] = 1;
    stack.push(a, farthest, farthest, b);
  }
  const kept: number[] = [];
  for (let i = 0; i < count; i++) if (keep[i]) kept.push(i);
  return kept;
}

// A stroke's text: "x y" pairs relative to the box, a pair equal to the one
// before it left out.
function strokeText(flat: Flat, indices: number[], left: number, top: number): string {
  let text = '';
  let lastX = NaN;
  let lastY = NaN;
  for (const i of indices) {
    const x = Math.round(flat.xs[i] - left);
    const y = Math.round(flat.ys[i] - top);
    if (x === lastX && y === lastY) continue;
    text += text === '' ? `${x} ${y}` : ` ${x} ${y}`;
    lastX = x;
    lastY = y;
  }
  return text;
}

export interface InkOptions {
  // The ruled sheet keeps where the ink's box lies on it.
  withPosition?: boolean;
}

// The record of the drawn strokes, or null when they cannot be kept: no
// points, too many strokes, or texts too long even at the coarsest tolerance.
export function buildInkRecord(strokes: readonly DrawnStroke[], options: InkOptions = {}): InkRecord | null {
  const flats = flatten(strokes);
  if (flats.length === 0 || flats.length > MAX_INK_STROKES) return null;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const { xs, ys } of flats) {
    for (let i = 0; i < xs.length; i++) {
      minX = Math.min(minX, xs[i]);
      maxX = Math.max(maxX, xs[i]);
      minY = Math.min(minY, ys[i]);
      maxY = Math.max(maxY, ys[i]);
    }
  }
  const left = tenth(minX - INK_MARGIN);
  const top = tenth(minY - INK_MARGIN);
  const width = Math.ceil(tenth(maxX - minX + 2 * INK_MARGIN));
  const height = Math.ceil(tenth(maxY - minY + 2 * INK_MARGIN));
  for (const tolerance of INK_TOLERANCES) {
    const texts: string[] = [];
    let characters = 0;
    for (const flat of flats) {
      const text = strokeText(flat, simplifiedIndices(flat, tolerance), left, top);
      characters += text.length;
      if (characters > MAX_INK_CHARACTERS) break;
      texts.push(text);
    }
    if (characters > MAX_INK_CHARACTERS) continue;
    const record: InkRecord = { width, height, strokes: texts };
    if (flats.some((flat) => flat.style !== DEFAULT_PEN)) record.styles = flats.map((flat) => flat.style);
    if (options.withPosition) {
      // Whole pixels of the surface, as the page keeps them.
      record.x = Math.max(0, Math.round(left));
      record.y = Math.max(0, Math.round(top));
    }
    return record;
  }
  return null;
}

// The most the reader takes in one row.
export const MAX_READING_STROKES = 400;
export const MAX_READING_POINTS = 20_000;

export function withinReadingLimits(strokes: readonly DrawnStroke[]): boolean {
  let count = 0;
  let points = 0;
  for (const stroke of strokes) {
    if (stroke.points.length === 0) continue;
    count++;
    points += stroke.points.length;
  }
  return count <= MAX_READING_STROKES && points <= MAX_READING_POINTS;
}

export interface ReadingStroke {
  x: number[];
  y: number[];
}

// The reader refuses coordinates outside this range.
export const MAX_READING_COORDINATE = 10_000;

const clampReading = (value: number) => Math.min(MAX_READING_COORDINATE, Math.max(0, tenth(value)));

// The strokes as `read_hand` takes them, one {x, y} list pair per stroke,
// shifted by (dx, dy). A point dragged past the surface's edge is held at it.
export function readingStrokes(strokes: readonly DrawnStroke[], dx = 0, dy = 0): ReadingStroke[] {
  const out: ReadingStroke[] = [];
  for (const stroke of strokes) {
    const x: number[] = [];
    const y: number[] = [];
    for (const point of stroke.points) {
      if (!Number.isFinite(point.x) || !Number.isFinite(point.y)) continue;
      x.push(clampReading(point.x + dx));
      y.push(clampReading(point.y + dy));
    }
    if (x.length > 0) out.push({ x, y });
  }
  return out;
}
