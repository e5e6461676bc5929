// Times a drag on an interactive graph outside any test runner (see
// node-timings.mjs). Run from web/: node bench/figure_drag.bench.mjs
import { runNodeTimings } from './node-timings.mjs';

const GOALS = { 'nearest-value search per move': 8, 'drag move of a handle written as expressions': 8, 'drag move: search, evaluation with a cut, drawing': 8 };

await runNodeTimings(new URL('./figure-drag-entry.tsx', import.meta.url), GOALS);
