import { describe, expect, it } from 'vitest';
import { notationById } from '../../notation/rows';
import { axesReach, graphsOf, pointsOf } from './drawing';

const pt = notationById('pt');
const en = notationById('en');

describe('points named by the lines', () => {
  it.each([
    [pt, ['P(3;-2)'], [{ name: 'P', x: 3, y: -2 }]],
    [pt, ['A = (1,5; −4)', 'B(0;0)'], [{ name: 'A', x: 1.5, y: -4 }, { name: 'B', x: 0, y: 0 }]],
    [en, ['(2, 3)'], [{ name: '', x: 2, y: 3 }]],
    // a product or a point beyond 12 units is no point to draw
    [pt, ['3(x + 4) = 27', 'Q(12;1)', 'R(0;12)'], [{ name: 'R', x: 0, y: 12 }]],
  ])('in %#', (row, texts, points) => {
    expect(pointsOf(texts, row)).toEqual(points);
  });

  it('sizes the axes to the farthest point', () => {
    expect([axesReach([]), axesReach([{ name: 'P', x: 7, y: -2 }]), axesReach([{ name: 'R', x: 0, y: 12 }])]).toEqual([5, 8, 12]);
  });
});

describe('graphs named by the lines', () => {
  it.each([
    ['y = 2x + 1', 3, 7],
    ['f(x) = x² − 4', -3, 5],
    ['y = -(x - 1)^2 + 2', 1, 2],
    ['y = 0,5x × 4 ÷ 2', 2, 2],
    ['y = 3x/2', 4, 6],
  ])('%s at %d', (text, x, y) => {
    const [graph] = graphsOf([text], pt);
    expect(graph.at(x)).toBeCloseTo(y);
  });

  it.each([['x + y = 3'], ['y = 5'], ['y = 2x +'], ['y = sen(x)'], ['2x + 1 = 7']])('draws no graph for %s', (text) => {
    expect(graphsOf([text], pt)).toEqual([]);
  });
});
