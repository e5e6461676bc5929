import { describe, expect, it } from 'vitest';
import type { WrittenLine } from '../typed-page';
import { buildInkRecord, type DrawnStroke } from './ink-record';
import { strokesOfInk, stripUndo } from './undo';

const a: DrawnStroke = { points: [{ x: 10, y: 10 }] };
const b: DrawnStroke = { points: [{ x: 20, y: 12 }] };
const ink = { width: 30, height: 20, strokes: ['2 2 12 4', '5 5'], styles: ['mi', 'bu'] };
const readLine: WrittenLine = { read: '2x=4', ink, confidence: 0.9, corrected: false };
const drawing: WrittenLine = { drawing: { referencial: { x: [-5, 5], y: [-5, 5], step: 1 }, ink } };

describe('stripUndo', () => {
  it('takes the last stroke off the strip first', () => {
    expect(stripUndo([a, b], [readLine])).toEqual({ kind: 'stroke', strokes: [a] });
  });

  it('takes a handwritten last line back onto an empty strip', () => {
    const undo = stripUndo([], ['2x+1=5', readLine]);
    expect(undo).toMatchObject({ kind: 'line', lines: ['2x+1=5'] });
    if (undo?.kind !== 'line') return;
    expect(undo.strokes).toEqual([
      { points: [{ x: 2, y: 2 }, { x: 12, y: 4 }], style: 'mi' },
      { points: [{ x: 5, y: 5 }], style: 'bu' },
    ]);
    // The only line: nothing is left, so the page goes.
    expect(stripUndo([], [readLine])).toMatchObject({ kind: 'line', lines: [] });
  });

  it.each([
    ['an empty page', []],
    ['a typed last line', [readLine, 'x=2']],
    ['a drawing last', [readLine, drawing]],
  ] as Array<[string, WrittenLine[]]>)('does nothing on an empty strip after %s', (_, lines) => {
    expect(stripUndo([], lines)).toBeNull();
  });
});

describe('strokesOfInk', () => {
  it('gives back strokes that make the same texts', () => {
    const strokes: DrawnStroke[] = [
      { points: [{ x: 40, y: 30 }, { x: 52, y: 31 }, { x: 52, y: 44 }] },
      { points: [{ x: 45, y: 38 }], style: 'fg' },
    ];
    const kept = buildInkRecord(strokes, { withPosition: true })!;
    expect(strokesOfInk(kept)).toEqual([
      { points: [{ x: 40, y: 30 }, { x: 52, y: 31 }, { x: 52, y: 44 }], style: 'mi' },
      { points: [{ x: 45, y: 38 }], style: 'fg' },
    ]);
    expect(buildInkRecord(strokesOfInk(kept), { withPosition: true })).toEqual(kept);
  });
});
