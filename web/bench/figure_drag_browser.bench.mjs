// Times a drag on an interactive graph in Debian's chromium (see
// figure-drag-browser.mjs). Run from web/: node bench/figure_drag_browser.bench.mjs
import { launchBrowser } from '../../e2e/harness.mjs';
import { FIGURE_DRAG_GOAL_MS, FIGURE_DRAG_MOVES, timeFigureDrag } from './figure-drag-browser.mjs';

const browser = await launchBrowser();
try {
  const { times, median, p95, value } = await timeFigureDrag(browser);
  const ok = p95 <= FIGURE_DRAG_GOAL_MS;
  console.log(`drag on a graph with three functions and a cut, per pointer move (${times.length} moves, handle at ${value}): median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms (goal ≤ ${FIGURE_DRAG_GOAL_MS} ms) ${ok ? 'ok' : 'OVER'}`);
  process.exitCode = ok && times.length > FIGURE_DRAG_MOVES / 2 ? 0 : 1;
} finally {
  await browser.close();
}
