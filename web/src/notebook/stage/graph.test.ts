import { describe, expect, it } from 'vitest';
import type { MathResult } from '../controller/view';
import { GRAPH_NOTES, computeGraph, curveValue, formatTick } from './graph';
import { animationStart, animationValue } from './use-math-stage';

const q = (numerator: string, denominator = '1') => ({ numerator, denominator });

// x² − 2x − 3 = (x − 1)² − 4, roots −1 and 3.
const quadratic: MathResult = {
  expression: 'x^2-2x-3',
  degree: 2,
  coefficients: { a: q('1'), b: q('-2'), constant: q('-3') },
  roots: [
    { real: -1, imaginary: 0, exact: '-1', multiplicity: 1 },
    { real: 3, imaginary: 0, exact: '3', multiplicity: 1 },
  ],
  rootSet: 'finite',
  vertex: { x: q('1'), y: q('-4') },
  forms: { expanded: 'x^2-2x-3', completedSquare: '(x-1)^2-4', factored: '(x+1)(x-3)' },
  checks: [],
  domain: 'real',
  parameter: q('1'),
};

describe('the graph of a polynomial', () => {
  it('widens x to the features with a tenth of margin, and the evaluation only when fitting it', () => {
    const evaluation = { argument: q('10'), value: q('77') };
    const features = computeGraph([{ result: quadratic, evaluation }], 'features');
    expect(features.x).toEqual([-4.8, 4.8]);
    expect(features.outside.map((feature) => feature.kind)).toEqual(['evaluation']);
    expect([features.realRoots, features.visibleRoots]).toEqual([2, 2]);
    const fitted = computeGraph([{ result: quadratic, evaluation }], 'evaluation');
    expect(fitted.x[1]).toBeCloseTo(10 + 1.4);
    expect(fitted.outside).toEqual([]);
    const origin = computeGraph([{ result: quadratic, evaluation }], 'origin');
    expect(origin.x).toEqual([-4, 4]);
  });

  it('marks only the given points on curves that carry marks, and keeps each curve apart', () => {
    const line: MathResult = { ...quadratic, expression: '5', degree: 0, coefficients: { a: q('0'), b: q('0'), constant: q('5') }, roots: [], vertex: null };
    const meeting = { kind: 'root' as const, x: 4, y: 5, exact: 'x = 4' };
    const layout = computeGraph([{ result: quadratic, evaluation: null, marks: [meeting] }, { result: line, evaluation: null, marks: [] }], 'features');
    expect(layout.placed.flatMap((dot) => dot.features)).toEqual([meeting]);
    expect(new Set(layout.segments.map((segment) => segment.curve))).toEqual(new Set([0, 1]));
    expect(layout.x[1]).toBeCloseTo(4.8);
  });

  it('reports every input as a root for the zero polynomial', () => {
    const zero: MathResult = { ...quadratic, degree: null, roots: [], rootSet: 'all', vertex: null };
    const layout = computeGraph([{ result: zero, evaluation: null }], 'features');
    expect(layout.everyInputIsRoot).toBe(true);
    expect(curveValue(zero, 2)).toBe(0);
  });

  it('omits a segment the sampled curve cannot draw through an exact feature', () => {
    // A vertex that does not lie on the drawn curve at this scale.
    const wrong: MathResult = { ...quadratic, vertex: { x: q('1'), y: q('-4') }, coefficients: { ...quadratic.coefficients, a: q('1') } };
    const shifted = { ...wrong, roots: [{ real: 0.5, imaginary: 0, exact: '\\tfrac12', multiplicity: 1 }] };
    const layout = computeGraph([{ result: shifted, evaluation: null }], 'features');
    expect(layout.notes).toContain(GRAPH_NOTES.unresolved);
  });

  it('writes ticks with four significant digits, exponential outside the readable range', () => {
    expect([formatTick(1.23456), formatTick(-4.8), formatTick(250000), formatTick(0.0004)]).toEqual(['1.235', '-4.8', '2.5e+5', '4e-4']);
  });
});

describe('animating c', () => {
  it('starts from the accepted value, or from −2 when that is the end', () => {
    expect(animationStart(4)).toBe(-2);
    expect(animationStart(7)).toBe(-2);
    expect(animationStart(-5)).toBe(-2);
    expect(animationStart(1)).toBe(1);
    expect(animationValue(-2, 20)).toEqual(q('4'));
    expect(animationValue(1, 1)).toEqual(q('23', '20'));
  });
});

describe('a curve sampled by the service', () => {
  it('is drawn in the sampled window, one line per run, broken where a point has no number', () => {
    // 1/x on [−2, 2] × [−4, 4]: two runs on either side of the pole, the
    // right one with an unreadable point, and a run of a single point.
    const layout = computeGraph([], 'features', [], {
      bounds: [-2, 2, -4, 4],
      segments: [
        [[-2, -0.5], [-1, -1], [-0.25, -4]],
        [[0.25, 4], [0.5, 2], [1, null], [1.5, 0.667], [2, 0.5]],
        [[1.9, 0.52]],
      ],
    });
    expect([layout.x, layout.y]).toEqual([[-2, 2], [-4, 4]]);
    expect(layout.segments.map((segment) => segment.points.length)).toEqual([3, 2, 2]);
    // The runs are never joined: the left run ends at x = −0.25 and the
    // right one starts at x = 0.25.
    const xs = layout.segments.map((segment) => segment.points.map((point) => Number(point.split(',')[0])));
    expect(xs[0][2]).toBeCloseTo(48 + (1.75 / 4) * 544);
    expect(xs[1][0]).toBeCloseTo(48 + (2.25 / 4) * 544);
    expect(layout.placed).toEqual([]);
  });
});
