import { describe, expect, it } from 'vitest';
import { buildInkRecord, readingStrokes, simplifiedIndices, type DrawnStroke } from './ink-record';

const stroke = (pairs: Array<[number, number]>, style?: string): DrawnStroke => ({
  points: pairs.map(([x, y]) => ({ x, y })),
  style,
});

const dot: DrawnStroke = stroke([[10, 10]]);

// A bent stroke with a zigzag of 1.5 along both arms: every tolerance below
// 1.5 keeps the zigzag; the bend lies about 4.2 from the line joining the
// ends, so 2.4 keeps it and 4.8 does not.
function zigzag(base: number): DrawnStroke {
  const pairs: Array<[number, number]> = [];
  for (let i = 0; i < 100; i++) {
    const x = i * 2;
    pairs.push([x, base + (x > 100 ? 0.07 * (x - 100) : 0) + (i % 2) * 1.5]);
  }
  return stroke(pairs);
}

const pairCount = (text: string) => text.split(' ').length / 2;

describe('buildInkRecord', () => {
  it.each([
    ['no strokes', []],
    ['strokes without points', [stroke([]), stroke([[NaN, 1]])]],
    ['401 strokes', Array.from({ length: 401 }, () => dot)],
  ])('keeps nothing for %s', (_, strokes) => {
    expect(buildInkRecord(strokes)).toBeNull();
  });

  it('takes 400 strokes', () => {
    expect(buildInkRecord(Array.from({ length: 400 }, () => dot))?.strokes).toHaveLength(400);
  });

  it('rounds points to a tenth, enlarges the box by 2 and rounds its size up', () => {
    // Rounded: (10, 20.1) and (15.6, 23); the box starts at (8, 18.1), spans 9.6 × 6.9.
    const record = buildInkRecord([stroke([[10.04, 20.06], [15.55, 23.01]])]);
    expect(record).toEqual({ width: 10, height: 7, strokes: ['2 2 8 5'] });
  });

  it('leaves out a pair equal to the one before it', () => {
    const record = buildInkRecord([stroke([[10, 10], [10.3, 10.2]]), stroke([[10, 10], [20, 10], [10.3, 10.2]])]);
    // Only the pair right before counts: the loop's return to its start stays.
    expect(record?.strokes).toEqual(['2 2', '2 2 12 2 2 2']);
  });

  it('simplifies each stroke at 0.6 when the texts fit', () => {
    const bent = stroke([[0, 0], [5, 0.5], [10, 0], [10.5, 5], [10, 10]]);
    // The dents of 0.5 go, the corner stays.
    expect(buildInkRecord([bent])?.strokes).toEqual(['2 2 12 2 12 12']);
    expect(pairCount(buildInkRecord([zigzag(0)])!.strokes[0])).toBeGreaterThan(50);
  });

  it('simplifies further only when the texts together pass 24,000 characters', () => {
    const record = buildInkRecord(Array.from({ length: 100 }, (_, k) => zigzag(k * 10)))!;
    expect(record.strokes.join('').length).toBeLessThanOrEqual(24_000);
    // At 2.4: the ends and the bend.
    expect(record.strokes.map(pairCount)).toEqual(Array(100).fill(3));
  });

  it('keeps nothing when even 4.8 is too fine', () => {
    const jagged = (k: number) => stroke(Array.from({ length: 60 }, (_, i): [number, number] => [i * 3, k * 30 + (i % 2) * 20]));
    expect(buildInkRecord(Array.from({ length: 400 }, (_, k) => jagged(k)))).toBeNull();
  });

  it('lists styles only when some stroke is not the default pen', () => {
    expect(buildInkRecord([stroke([[1, 1]], 'mi'), dot])).not.toHaveProperty('styles');
    expect(buildInkRecord([stroke([[1, 1]], 'bu'), dot, stroke([], 'fg')])?.styles).toEqual(['bu', 'mi']);
  });

  it('places the box on the surface when asked', () => {
    expect(buildInkRecord([stroke([[30.25, 100.6]])], { withPosition: true })).toMatchObject({ x: 28, y: 99 });
    // Ink at the very edge: the box reaches past it, the position stays on the surface.
    expect(buildInkRecord([stroke([[1, 0.5]])], { withPosition: true })).toMatchObject({ x: 0, y: 0, strokes: ['2 2'] });
    expect(buildInkRecord([dot])).not.toHaveProperty('x');
  });

  it('builds the largest record quickly', () => {
    let seed = 7;
    const next = () => ((seed = (seed * 48271) % 2147483647) / 2147483647) * 6 - 3;
    const strokes = Array.from({ length: 400 }, (_, k) => {
      let x = (k % 20) * 40;
      let y = Math.floor(k / 20) * 40;
      return stroke(Array.from({ length: 50 }, (): [number, number] => [(x += next()), (y += next())]));
    });
    buildInkRecord(strokes);
    const times: number[] = [];
    for (let run = 0; run < 5; run++) {
      const start = performance.now();
      buildInkRecord(strokes);
      times.push(performance.now() - start);
    }
    // The target is 10 ms. The front end's tests run beside the C++ suites,
    // so the best of five is held to ten times it: a slower build of the
    // record shows, the load around it does not.
    expect(Math.min(...times)).toBeLessThan(100);
  });
});

describe('simplifiedIndices', () => {
  it('keeps a point only when it lies farther than the tolerance from the chord', () => {
    const flat = (ys: number[]) => ({ xs: Float64Array.from(ys.map((_, i) => i)), ys: Float64Array.from(ys) });
    expect(simplifiedIndices(flat([0, 0.59, 0]), 0.6)).toEqual([0, 2]);
    expect(simplifiedIndices(flat([0, 0.61, 0]), 0.6)).toEqual([0, 1, 2]);
    // A closed loop: distances are measured from its start point.
    expect(simplifiedIndices({ xs: Float64Array.from([0, 5, 0]), ys: Float64Array.from([0, 0, 0]) }, 0.6)).toEqual([0, 1, 2]);
  });
});

describe('readingStrokes', () => {
  it('sends one x list and one y list per stroke, shifted and held inside the reader range', () => {
    const strokes = [stroke([[1.04, 2], [3, -95]]), stroke([]), stroke([[10_010, 4]])];
    expect(readingStrokes(strokes, 0, 88)).toEqual([
      { x: [1, 3], y: [90, 0] },
      { x: [10_000], y: [92] },
    ]);
  });
});

describe('ink drawn on axes', () => {
  it('is kept on the whole surface, points held inside it', () => {
    const record = buildInkRecord([stroke([[10.4, 20], [300, -5]])], { frame: { width: 280, height: 280 } });
    expect(record).toEqual({ width: 280, height: 280, strokes: ['10 20 280 0'] });
  });
});
