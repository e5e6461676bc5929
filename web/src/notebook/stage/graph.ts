// The graph of one or more accepted polynomials: its ranges, samples and
// exact features in drawing units. Curves are drawn from their exact forms;
// where the drawing cannot honour an exact feature it says so instead of
// showing a misleading picture.
import { evaluationLatex, rationalLatex, rationalToNumber } from '../rational';
import type { Evaluation, MathResult } from '../controller/view';

export type GraphMode = 'features' | 'evaluation' | 'origin';
export type FeatureKind = 'root' | 'vertex' | 'evaluation';

export interface Feature {
  kind: FeatureKind;
  x: number;
  y: number;
  exact: string;
}

export interface Curve {
  result: MathResult;
  evaluation: Evaluation | null;
  // Points marked on this curve in place of its own roots, turning point and
  // evaluation (where two curves meet, for instance).
  marks?: Feature[];
}

const featuresOf = (curve: Curve): Feature[] => curve.marks ?? curveFeatures(curve.result, curve.evaluation);

export const DRAWING = { width: 640, height: 350 } as const;
export const PLOT = { left: 48, top: 32, width: 544, height: 278 } as const;
export const SAMPLE_COUNT = 241;
export const GRID_LINES = 5;
// Features nearer than this in drawing units share one dot.
export const RESOLUTION = 1;
const DEFAULT_X: [number, number] = [-4, 4];
const DEFAULT_Y: [number, number] = [-2, 2];

export const GRAPH_NOTES = {
  range: 'Part of this curve exceeds the numerical plotting range.',
  unresolved: 'The curve cannot resolve an exact feature at this scale; the affected segment is omitted.',
  crowded: 'Some exact features are closer than this view can resolve. Their exact values remain listed.',
} as const;

const finite = Number.isFinite;

export function curveFeatures(result: MathResult, evaluation: Evaluation | null): Feature[] {
  const features: Feature[] = [];
  for (const root of result.roots) {
    if (root.imaginary !== 0 || root.real === null || !finite(root.real)) continue;
    const multiplicity = root.multiplicity > 1 ? `\\; (\\text{multiplicity }${root.multiplicity})` : '';
    features.push({ kind: 'root', x: root.real, y: 0, exact: `x = ${root.exact}${multiplicity}` });
  }
  if (result.vertex) {
    features.push({
      kind: 'vertex',
      x: rationalToNumber(result.vertex.x),
      y: rationalToNumber(result.vertex.y),
      exact: `\\left(${rationalLatex(result.vertex.x)}, ${rationalLatex(result.vertex.y)}\\right)`,
    });
  }
  if (evaluation) {
    features.push({
      kind: 'evaluation',
      x: rationalToNumber(evaluation.argument),
      y: rationalToNumber(evaluation.value),
      exact: evaluationLatex(evaluation),
    });
  }
  return features;
}

// The value of the polynomial at x from its exact form.
export function curveValue(result: MathResult, x: number): number {
  const { a, b, constant } = result.coefficients;
  if (result.degree === 2 && result.vertex) {
    const h = rationalToNumber(result.vertex.x);
    return rationalToNumber(a) * (x - h) ** 2 + rationalToNumber(result.vertex.y);
  }
  if (result.degree === 1) {
    const slope = rationalToNumber(b);
    const root = result.roots.find((entry) => entry.imaginary === 0 && entry.real !== null);
    return root && root.real !== null ? slope * (x - root.real) : slope * x + rationalToNumber(constant);
  }
  if (result.degree === 0) return rationalToNumber(constant);
  if (result.degree === null || result.degree === undefined) return 0;
  return rationalToNumber(a) * x * x + rationalToNumber(b) * x + rationalToNumber(constant);
}

function withMargin([low, high]: [number, number]): [number, number] {
  const margin = (high - low) / 10;
  return [low - margin, high + margin];
}

export function formatTick(value: number): string {
  if (value === 0) return '0';
  const magnitude = Math.abs(value);
  if (magnitude >= 100_000 || magnitude < 0.001) {
    return value.toExponential(2).replace(/\.?0+e/, 'e');
  }
  return String(Number(value.toPrecision(4)));
}

export interface PlacedFeature {
  features: Feature[];
  px: number;
  py: number;
}

export interface GraphLayout {
  x: [number, number];
  y: [number, number];
  segments: { curve: number; points: string[] }[];
  placed: PlacedFeature[];
  outside: Feature[];
  notes: string[];
  ticksX: { value: number; at: number; label: string }[];
  ticksY: { value: number; at: number; label: string }[];
  axisX: number | null;
  axisY: number | null;
  realRoots: number;
  visibleRoots: number;
  everyInputIsRoot: boolean;
}

function sampleCurve(curve: Curve, features: Feature[], x: [number, number]) {
  const xs = new Set<number>();
  for (let i = 0; i < SAMPLE_COUNT; i += 1) xs.add(x[0] + ((x[1] - x[0]) * i) / (SAMPLE_COUNT - 1));
  for (const feature of features) if (finite(feature.x) && feature.x >= x[0] && feature.x <= x[1]) xs.add(feature.x);
  return [...xs].sort((p, q) => p - q).map((at) => ({ x: at, y: curveValue(curve.result, at) }));
}

// A curve sampled by the service: its window and its runs of points. A run
// is drawn as it came and never joined to the next one; a point without a
// finite coordinate breaks its run too.
export interface SampledCurves {
  bounds: [number, number, number, number];
  segments: (readonly (number | null)[])[][];
}

// `rangeCurves` decide the ranges (several small graphs share one frame);
// `curves` are drawn. With `sampled` the window is the sampled one and its
// runs are drawn after the curves.
export function computeGraph(curves: Curve[], mode: GraphMode, rangeCurves: Curve[] = curves, sampled: SampledCurves | null = null): GraphLayout {
  const notes = new Set<string>();
  const perCurve = curves.map(featuresOf);
  const all = perCurve.flat();
  const rangeFeatures = rangeCurves.map(featuresOf);

  let x: [number, number] = [...DEFAULT_X];
  if (sampled) {
    x = [sampled.bounds[0], sampled.bounds[1]];
  } else if (mode !== 'origin') {
    for (const feature of rangeFeatures.flat()) {
      if (feature.kind === 'evaluation' && mode !== 'evaluation') continue;
      if (!finite(feature.x)) continue;
      x = [Math.min(x[0], feature.x), Math.max(x[1], feature.x)];
    }
    x = withMargin(x);
  }
  if (!finite(x[0]) || !finite(x[1]) || !finite(x[1] - x[0])) {
    x = [...DEFAULT_X];
    notes.add(GRAPH_NOTES.range);
  }
  const inX = (value: number) => value >= x[0] && value <= x[1];

  const samples = curves.map((curve, index) => sampleCurve(curve, perCurve[index], x));
  const rangeSamples =
    rangeCurves === curves ? samples : rangeCurves.map((curve, index) => sampleCurve(curve, rangeFeatures[index], x));

  const visible = rangeFeatures.flat().filter((feature) => finite(feature.x) && finite(feature.y) && inX(feature.x));
  let y: [number, number] = [...DEFAULT_Y];
  if (sampled) {
    y = [sampled.bounds[2], sampled.bounds[3]];
  } else {
    for (const point of rangeSamples.flat()) if (finite(point.y)) y = [Math.min(y[0], point.y), Math.max(y[1], point.y)];
    for (const feature of visible) y = [Math.min(y[0], feature.y), Math.max(y[1], feature.y)];
    if (mode !== 'origin') y = withMargin(y);
  }
  if (!finite(y[0]) || !finite(y[1]) || !finite(y[1] - y[0])) {
    y = [...DEFAULT_Y];
    notes.add(GRAPH_NOTES.range);
  }

  const px = (value: number) => PLOT.left + ((value - x[0]) / (x[1] - x[0])) * PLOT.width;
  const py = (value: number) => PLOT.top + ((y[1] - value) / (y[1] - y[0])) * PLOT.height;
  const inside = (feature: Feature) => inX(feature.x) && feature.y >= y[0] && feature.y <= y[1];

  // A feature the sampled curve does not pass through (in drawing units)
  // removes the samples around it rather than draw a wrong crossing.
  const dropped = samples.map(() => new Set<number>());
  perCurve.forEach((features, index) => {
    for (const feature of features) {
      if (!inside(feature)) continue;
      const at = samples[index].findIndex((point) => point.x === feature.x);
      if (at < 0) continue;
      if (Math.abs(py(samples[index][at].y) - py(feature.y)) > RESOLUTION) {
        notes.add(GRAPH_NOTES.unresolved);
        for (const k of [at - 1, at, at + 1]) dropped[index].add(k);
      }
    }
  });

  const segments: GraphLayout['segments'] = [];
  samples.forEach((points, index) => {
    let segment: string[] = [];
    points.forEach((point, k) => {
      if (!finite(point.y)) notes.add(GRAPH_NOTES.range);
      if (!finite(point.y) || dropped[index].has(k)) {
        if (segment.length > 1) segments.push({ curve: index, points: segment });
        segment = [];
        return;
      }
      segment.push(`${px(point.x).toFixed(2)},${py(point.y).toFixed(2)}`);
    });
    if (segment.length > 1) segments.push({ curve: index, points: segment });
  });
  for (const run of sampled?.segments ?? []) {
    let segment: string[] = [];
    for (const [at, value] of run) {
      if (typeof at !== 'number' || typeof value !== 'number' || !finite(at) || !finite(value)) {
        if (segment.length > 1) segments.push({ curve: curves.length, points: segment });
        segment = [];
        continue;
      }
      segment.push(`${px(at).toFixed(2)},${py(value).toFixed(2)}`);
    }
    if (segment.length > 1) segments.push({ curve: curves.length, points: segment });
  }

  const placed: PlacedFeature[] = [];
  const axisY = y[0] <= 0 && y[1] >= 0 ? py(0) : null;
  for (const feature of all.filter(inside)) {
    const fx = px(feature.x);
    const fy = py(feature.y);
    if (feature.y !== 0 && axisY !== null && Math.abs(fy - axisY) <= RESOLUTION) notes.add(GRAPH_NOTES.crowded);
    const near = placed.find((dot) => Math.hypot(dot.px - fx, dot.py - fy) < RESOLUTION);
    if (near) {
      if (near.features.some((other) => other.x !== feature.x || other.y !== feature.y)) notes.add(GRAPH_NOTES.crowded);
      near.features.push(feature);
    } else {
      placed.push({ features: [feature], px: fx, py: fy });
    }
  }

  const ticks = (range: [number, number], place: (value: number) => number) =>
    Array.from({ length: GRID_LINES }, (_, i) => {
      const value = range[0] + ((range[1] - range[0]) * i) / (GRID_LINES - 1);
      return { value, at: place(value), label: formatTick(value) };
    });

  const realRoots = curves[0] ? perCurve[0].filter((feature) => feature.kind === 'root').length : 0;
  const visibleRoots = curves[0] ? perCurve[0].filter((feature) => feature.kind === 'root' && inside(feature)).length : 0;
  return {
    x,
    y,
    segments,
    placed,
    outside: all.filter((feature) => !inside(feature)),
    notes: [...notes],
    ticksX: ticks(x, px),
    ticksY: ticks(y, py),
    axisX: x[0] <= 0 && x[1] >= 0 ? px(0) : null,
    axisY,
    realRoots,
    visibleRoots,
    everyInputIsRoot: curves[0]?.result.rootSet === 'all',
  };
}

// The mode that fits what lies outside the view.
export function fitModeFor(outside: Feature[]): GraphMode {
  return outside.some((feature) => feature.kind === 'evaluation') ? 'evaluation' : 'features';
}
