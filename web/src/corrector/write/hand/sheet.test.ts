import { describe, expect, it } from 'vitest';
import type { WrittenLine } from '../typed-page';
import { needsReading, type HandReading } from './reading-pass';
import { axesSpan, emptyRow, keptLines, keptRowsDiffer, rowAfterReading, rowOfStroke, rowReadingStrokes } from './sheet';

const strokeAt = (...ys: number[]) => ({ points: ys.map((y) => ({ x: 5, y })) });

describe('the ruled sheet', () => {
  it.each([
    [[10, 80], 0],
    // A bracket reaching from row 1 into row 2 stays in row 1.
    [[100, 190], 1],
    [[170, 190], 2],
    [[-20, 10], 0],
    [[], 0],
  ])('puts a stroke over %o in row %d', (ys, row) => {
    expect(rowOfStroke(strokeAt(...ys))).toBe(row);
  });

  it('reads a row from its own top, one row down', () => {
    // Row 2 starts at 176; ink 6 pixels above its rule stays positive.
    expect(rowReadingStrokes([strokeAt(170, 200)], 2)).toEqual([{ x: [5, 5], y: [82, 112] }]);
  });

  it.each([
    // x range, y range, step, width → rows, unit
    [[-5, 5], [-5, 5], 1, 800, 5, 44],
    [[-2, 2], [-2, 2], 1, 800, 2, 44],
    [[-10, 10], [-10, 10], 1, 800, 6, 26.4],
    [[-10, 10], [-2, 2], 1, 600, 6, 30],
  ])('spans axes %o × %o (step %d) on %d pixels over %d rows', (x, y, step, width, rows, unit) => {
    const span = axesSpan({ x: x as [number, number], y: y as [number, number], step }, width);
    expect(span.rows).toBe(rows);
    expect(span.unit).toBeCloseTo(unit);
  });
});

describe('keptRowsDiffer', () => {
  const ink = { width: 30, height: 20, strokes: ['2 2 12 4'], x: 40, y: 90 };
  const referencial = { x: [-5, 5] as [number, number], y: [-5, 5] as [number, number], step: 1 };
  // The lines of the current marking, as `linesOfMarking` gives them.
  const marked: WrittenLine[] = [
    '2x+1=5',
    { read: '2x=4', ink, confidence: 0.9, corrected: false },
    { drawing: { referencial, ink } },
  ];

  it('sends nothing when the kept rows are those of the marking', () => {
    const kept: WrittenLine[] = [
      '2x+1=5',
      { read: '2x=4', ink: { ...ink, strokes: ['2 2 12 4'] }, confidence: 0.9, corrected: false },
      { drawing: { referencial: { x: [-5, 5], y: [-5, 5], step: 1 }, ink: { ...ink } } },
    ];
    expect(keptRowsDiffer(kept, marked)).toBe(false);
  });

  it.each([
    ['a row fewer', marked.slice(0, 2)],
    ['a typed row changed', ['2x+1=6', ...marked.slice(1)]],
    ['a corrected reading', [marked[0], { read: '2x=4', ink, confidence: 0.9, corrected: true }, marked[2]]],
    ['ink moved', [marked[0], { read: '2x=4', ink: { ...ink, y: 178 }, confidence: 0.9, corrected: false }, marked[2]]],
    ['a typed row for a read one', [marked[0], '2x=4', marked[2]]],
    ['a drawing on other axes', [marked[0], marked[1], { drawing: { referencial: { x: [-5, 5], y: [-5, 5], step: 0.5 }, ink } }]],
  ] as Array<[string, WrittenLine[]]>)('sends the rows after %s', (_, kept) => {
    expect(keptRowsDiffer(kept, marked)).toBe(true);
  });
});

describe('rowAfterReading', () => {
  const sent = [strokeAt(100, 130)];
  const drawnRow = { ...emptyRow(), strokes: sent, problem: { kind: 'offline' as const } };
  const reading = (over: Partial<HandReading>): HandReading => ({ finished: true, text: '2x=4', latex: '2x=4', confidence: 0.9, lines: ['2x=4'], ...over });

  it('keeps a finished reading with its ink placed on the sheet', () => {
    const row = rowAfterReading(drawnRow, sent, { kind: 'finished', reading: reading({ lines: ['2x+1=5', '2x=4'] }) });
    expect(row).toMatchObject({
      kept: { read: '2x=4', ink: { width: 4, height: 34, strokes: ['2 2 2 32'], x: 3, y: 98 }, confidence: 0.9, corrected: false },
      lines: ['2x+1=5', '2x=4'],
      lastLine: '2x=4',
      problem: null,
    });
    expect(needsReading(row)).toBe(false);
  });

  it('remembers an unfinished reading and a failure on the row', () => {
    expect(rowAfterReading(drawnRow, sent, { kind: 'unfinished', reading: reading({ finished: false, text: '2x+' }) })).toMatchObject({
      partial: '2x+',
      kept: null,
      problem: null,
    });
    const failed = rowAfterReading(drawnRow, sent, { kind: 'failed', failure: { kind: 'unreadable' } });
    expect(failed).toMatchObject({ problem: { kind: 'unreadable' }, failed: sent, kept: null });
    expect(needsReading(failed)).toBe(false);
  });

  it('does not keep a reading whose ink cannot be kept, nor send it again', () => {
    const many = Array.from({ length: 401 }, () => strokeAt(100));
    const row = rowAfterReading({ ...drawnRow, strokes: many }, many, { kind: 'finished', reading: reading({}) });
    expect(row).toMatchObject({ kept: null, problem: { kind: 'notKept' } });
    expect(needsReading(row)).toBe(false);
  });
});

describe('keptLines', () => {
  it('lists typed, drawn and read rows in order, skipping rows that keep nothing', () => {
    const ink = { width: 4, height: 4, strokes: ['2 2'] };
    const referencial = { x: [-5, 5] as [number, number], y: [-5, 5] as [number, number], step: 1 };
    const rows = [
      { ...emptyRow(), typed: '2x+1=5' },
      emptyRow(),
      { ...emptyRow(), strokes: [strokeAt(200)], partial: '2x' },
      { ...emptyRow(), kept: { read: '2x=4', ink, confidence: null, corrected: true } },
      { ...emptyRow(), drawing: { referencial, ink } },
    ];
    expect(keptLines(rows)).toEqual(['2x+1=5', { read: '2x=4', ink, confidence: null, corrected: true }, { drawing: { referencial, ink } }]);
  });
});
