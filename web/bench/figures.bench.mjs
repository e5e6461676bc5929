// Times the book figures outside any test runner (see node-timings.mjs).
// Run from web/: node bench/figures.bench.mjs
import { runNodeTimings } from './node-timings.mjs';

const GOALS = { 'five-panel figure evaluated and drawn': 16, 'graph cut (evaluation with one cut)': 4 };

await runNodeTimings(new URL('./figures-entry.tsx', import.meta.url), GOALS);
