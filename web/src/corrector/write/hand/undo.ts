// Undo on the strip: the last stroke goes; with nothing drawn, the last
// handwritten line comes off the page and its strokes return for rewriting.
import type { InkRecord, WrittenLine } from '../typed-page';
import type { DrawnStroke, InkPoint } from './ink-record';

// The strokes of a kept record, placed where its box lies (its corner when
// the record has no position).
export function strokesOfInk(ink: InkRecord): DrawnStroke[] {
  const left = ink.x ?? 0;
  const top = ink.y ?? 0;
  return ink.strokes.map((text, i) => {
    const numbers = text.trim() === '' ? [] : text.trim().split(/\s+/).map(Number);
    const points: InkPoint[] = [];
    for (let k = 0; k + 1 < numbers.length; k += 2) points.push({ x: numbers[k] + left, y: numbers[k + 1] + top });
    const style = ink.styles?.[i];
    return style === undefined ? { points } : { points, style };
  });
}

export type StripUndo =
  | { kind: 'stroke'; strokes: DrawnStroke[] }
  // `lines` is the page without its last line; none left means the page goes.
  | { kind: 'line'; lines: WrittenLine[]; strokes: DrawnStroke[] }
  | null;

export function stripUndo(strokes: readonly DrawnStroke[], lines: readonly WrittenLine[]): StripUndo {
  if (strokes.length > 0) return { kind: 'stroke', strokes: strokes.slice(0, -1) };
  const last = lines[lines.length - 1];
  if (last === undefined || typeof last === 'string' || !('read' in last)) return null;
  return { kind: 'line', lines: lines.slice(0, -1), strokes: strokesOfInk(last.ink) };
}
