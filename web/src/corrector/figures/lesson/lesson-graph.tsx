// The lesson graph: functions of x in typed notation, sampled over their
// interval, with a range that leaves out the far values near asymptotes.
import type { ReactNode } from 'react';
import { compileTyped } from '../../../notation/evaluate';
import { typedToLatex } from '../../../notation';
import { readFigureNumber } from '../language';
import { swatch, tickStep, multiples, FIGURE } from '../drawings/common';
import { lessonFunctions, shown } from './fields';
import type { LessonKind } from './picture';

export const LESSON_GRAPH_SAMPLES = 601;
export const MAX_LESSON_GRAPH_FUNCTIONS = 6;
const WIDTH = 320;
const HEIGHT = 210;
const PLOT = { left: 36, right: 312, top: 10, bottom: 188 };
const COLOURS = ['azul', 'laranja', 'verde'];
// Beyond a range of this many π the π labels go every other one.
const DENSE_PI_RANGE = 4 * Math.PI;
// With more values than this, a few far values do not set the range.
const ROBUST_MIN_VALUES = 20;
const SPREAD_FACTOR = 6;
const EMPTY_RANGE = 1e-6;
const NEAR_ZERO = 0.6;
const PADDING = 0.08;
// A jump larger than this many ranges with a change of sign is an asymptote.
const ASYMPTOTE_JUMP = 1.5;

const quantile = (sorted: readonly number[], q: number): number => {
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.ceil(at);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - lo);
};

// The y range of all values: narrowed to the quartiles when a few far
// values would flatten the rest, widened when empty, taken to 0 when 0 is
// close, then padded.
export function lessonYRange(values: readonly number[]): [number, number] {
  if (values.length === 0) return [-1, 1];
  const sorted = [...values].sort((a, b) => a - b);
  let lo = sorted[0];
  let hi = sorted[sorted.length - 1];
  if (sorted.length > ROBUST_MIN_VALUES) {
    const spread = quantile(sorted, 0.9) - quantile(sorted, 0.1);
    if (hi - lo > SPREAD_FACTOR * spread) {
      const q1 = quantile(sorted, 0.25);
      const q3 = quantile(sorted, 0.75);
      const widen = Math.max(1, 2 * (q3 - q1));
      lo = Math.max(lo, q1 - widen);
      hi = Math.min(hi, q3 + widen);
    }
  }
  if (hi - lo < EMPTY_RANGE) {
    lo -= 1;
    hi += 1;
  }
  if (lo > 0 && lo < NEAR_ZERO * (hi - lo)) lo = 0;
  if (hi < 0 && -hi < NEAR_ZERO * (hi - lo)) hi = 0;
  const pad = (hi - lo) * PADDING;
  return [lo - pad, hi + pad];
}

// Labels of multiples of π/2: "π/2", "π", "3π/2", "−π"…
export function piLabel(k: number): string {
  if (k === 0) return '0';
  const sign = k < 0 ? '−' : '';
  const n = Math.abs(k);
  if (n % 2 === 0) return `${sign}${n === 2 ? '' : n / 2}π`;
  return `${sign}${n === 1 ? '' : n}π/2`;
}

// The pieces of a sampled curve and the x of the asymptotes found between
// samples.
export function curvePieces(xs: readonly number[], ys: readonly (number | null)[], lo: number, hi: number): { pieces: { x: number; y: number }[][]; asymptotes: number[] } {
  const range = hi - lo;
  const outside = (v: number) => v < lo || v > hi;
  const pieces: { x: number; y: number }[][] = [];
  const asymptotes: number[] = [];
  let current: { x: number; y: number }[] = [];
  const cut = () => {
    if (current.length > 1) pieces.push(current);
    current = [];
  };
  for (let i = 0; i < xs.length; i += 1) {
    const y = ys[i];
    if (y === null) {
      const before = ys[i - 1];
      const after = ys[i + 1];
      if (before !== null && before !== undefined && after !== null && after !== undefined && outside(before) && outside(after)) asymptotes.push(xs[i]);
      cut();
      continue;
    }
    const prev = i > 0 ? ys[i - 1] : null;
    if (prev !== null && Math.abs(y - prev) > ASYMPTOTE_JUMP * range && Math.sign(y) !== Math.sign(prev)) {
      asymptotes.push((xs[i] + xs[i - 1]) / 2);
      cut();
    }
    current.push({ x: xs[i], y });
  }
  cut();
  return { pieces, asymptotes };
}

export const lessonGraph: LessonKind = (campos, words) => {
  let from = readFigureNumber(campos.de) ?? -2 * Math.PI;
  let to = readFigureNumber(campos.ate) ?? 2 * Math.PI;
  if (!(to > from)) [from, to] = [-2 * Math.PI, 2 * Math.PI];
  const texts = lessonFunctions(campos.funcao).slice(0, MAX_LESSON_GRAPH_FUNCTIONS);
  const functions = texts.map((text) => ({ text, fn: compileTyped(text) })).filter((f): f is { text: string; fn: NonNullable<ReturnType<typeof compileTyped>> } => f.fn !== null);
  if (functions.length === 0) return null;
  const xs = Array.from({ length: LESSON_GRAPH_SAMPLES }, (_, i) => from + ((to - from) * i) / (LESSON_GRAPH_SAMPLES - 1));
  const samples = functions.map((f) =>
    xs.map((x) => {
      const v = f.fn(x);
      return v !== null && Number.isFinite(v) ? v : null;
    }),
  );
  const values = samples.flat().filter((v): v is number => v !== null);
  if (values.length === 0) return null;
  const [lo, hi] = lessonYRange(values);
  const X = (x: number) => PLOT.left + ((x - from) / (to - from)) * (PLOT.right - PLOT.left);
  const Y = (y: number) => PLOT.bottom - ((y - lo) / (hi - lo)) * (PLOT.bottom - PLOT.top);
  const far = (y: number) => Math.min(hi + (hi - lo) * 3, Math.max(lo - (hi - lo) * 3, y));
  const mentionsPi = `${campos.de ?? ''}${campos.ate ?? ''}`.includes('π') || (campos.de === undefined && campos.ate === undefined);
  const parts: ReactNode[] = [];
  const xTicks: { v: number; text: string }[] = [];
  if (mentionsPi) {
    const every = to - from > DENSE_PI_RANGE ? 2 : 1;
    for (const v of multiples(from, to, Math.PI / 2)) {
      const k = Math.round(v / (Math.PI / 2));
      if (k !== 0 && k % every === 0) xTicks.push({ v, text: piLabel(k) });
    }
  } else {
    for (const v of multiples(from, to, tickStep((to - from) / 6))) if (Math.abs(v) > 1e-12) xTicks.push({ v, text: shown(v) });
  }
  const yTicks = multiples(lo, hi, tickStep((hi - lo) / 5)).filter((v) => Math.abs(v) > 1e-12);
  const axisY = lo <= 0 && hi >= 0 ? Y(0) : PLOT.bottom;
  const axisX = from <= 0 && to >= 0 ? X(0) : PLOT.left;
  const clip = `cx-lesson-graph-${Math.round(from * 1000)}-${Math.round(to * 1000)}`;
  parts.push(
    <defs key="defs">
      <clipPath id={clip}>
        <rect x={PLOT.left - 1} y={PLOT.top - 1} width={PLOT.right - PLOT.left + 2} height={PLOT.bottom - PLOT.top + 2} />
      </clipPath>
    </defs>,
    <line key="ax" x1={PLOT.left} y1={axisY} x2={PLOT.right} y2={axisY} stroke={FIGURE.line} />,
    <line key="ay" x1={axisX} y1={PLOT.top} x2={axisX} y2={PLOT.bottom} stroke={FIGURE.line} />,
  );
  xTicks.forEach((t, i) =>
    parts.push(
      <g key={`x${i}`}>
        <line x1={X(t.v)} y1={axisY - 3} x2={X(t.v)} y2={axisY + 3} stroke={FIGURE.line} />
        <text x={X(t.v)} y={Math.min(HEIGHT - 2, axisY + 15)} textAnchor="middle" fontSize={10} fill={FIGURE.quiet}>
          {t.text}
        </text>
      </g>,
    ),
  );
  yTicks.forEach((v, i) =>
    parts.push(
      <g key={`y${i}`}>
        <line x1={axisX - 3} y1={Y(v)} x2={axisX + 3} y2={Y(v)} stroke={FIGURE.line} />
        <text x={Math.max(30, axisX - 5)} y={Y(v) + 3.5} textAnchor="end" fontSize={10} fill={FIGURE.quiet}>
          {shown(v)}
        </text>
      </g>,
    ),
  );
  const captions: string[] = [];
  samples.forEach((ys, f) => {
    const name = COLOURS[f % COLOURS.length];
    const colour = swatch(name).stroke;
    const { pieces, asymptotes } = curvePieces(xs, ys, lo, hi);
    asymptotes.forEach((x, i) => parts.push(<line key={`as${f}-${i}`} data-asymptote="" x1={X(x)} y1={PLOT.top} x2={X(x)} y2={PLOT.bottom} stroke={FIGURE.line} strokeDasharray="5 4" />));
    pieces.forEach((piece, i) =>
      parts.push(
        <polyline
          key={`c${f}-${i}`}
          data-curve={f}
          clipPath={`url(#${clip})`}
          points={piece.map((p) => `${X(p.x).toFixed(2)},${Y(far(p.y)).toFixed(2)}`).join(' ')}
          fill="none"
          stroke={colour}
          strokeWidth={2}
        />,
      ),
    );
    // KaTeX takes a colour only as a value, so each function's caption
    // carries a class that gives it its curve's text token, readable in
    // both schemes.
    captions.push(`\\htmlClass{cx-caption-${name}}{y = ${typedToLatex(functions[f].text)}}`);
  });
  return [
    {
      width: WIDTH,
      height: HEIGHT,
      label: words.figureWords.graphOf(words.listed(functions.map((f) => `y = ${f.text}`))),
      caption: `$${captions.join(',\\quad ')}$`,
      svg: parts,
    },
  ];
};
