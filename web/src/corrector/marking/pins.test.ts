import { describe, expect, it } from 'vitest';
import { photoMarks, type PinLine } from './pins';
import type { MarkKind } from './record';

const top = { x: 0.1, y: 0.1, w: 0.8, h: 0.1 };
const middle = { x: 0.1, y: 0.4, w: 0.8, h: 0.2 };
const line = (kind: MarkKind, number: number, box: PinLine['box'] = top): PinLine => ({ box, kind, number });

describe('photoMarks', () => {
  it('gives two wrong lines in one box one wrong pin and two numbered rings', () => {
    const { pins, rings } = photoMarks([line('wrong', 2), line('wrong', 3)], null);
    expect(pins).toEqual([{ box: top, y: top.y + top.h / 2, state: 'wrong', lines: [0, 1] }]);
    expect(rings.map((r) => [r.number, r.box])).toEqual([
      [2, top],
      [3, top],
    ]);
  });

  it('puts one pin per box at its vertical centre with the gravest mark, and none for lines without a box', () => {
    const lines = [line('given', 1), line('right', 2), line('carried', 3, middle), line('open', 4, { ...middle }), line('wrong', 5, null)];
    const { pins, rings } = photoMarks(lines, null);
    expect(pins.map((p) => [p.state, p.y, p.lines])).toEqual([
      ['right', top.y + top.h / 2, [0, 1]],
      ['open', 0.5, [2, 3]],
    ]);
    expect(rings).toEqual([]);
  });

  // Lines 0 and 1 share the top box, 2 and 3 the middle one; line 2 is wrong.
  const page = [line('given', 1), line('right', 2), line('wrong', 3, middle), line('right', 4, middle)];
  it.each([
    [0, ['now', 'later'], []],
    [1, ['now', 'later'], []],
    [2, ['right', 'now'], []],
    [3, ['right', 'now'], [3]],
    [4, ['right', 'wrong'], [3]],
  ])('while line %i is revealed the pins show %j and rings %j', (revealing, states, rings) => {
    const marks = photoMarks(page, revealing);
    expect(marks.pins.map((p) => p.state)).toEqual(states);
    expect(marks.rings.map((r) => r.number)).toEqual(rings);
  });
});
