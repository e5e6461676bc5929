// Timings of the notebook's item lenses, in Debian's headless chromium at
// 1280 × 800:
//
//   KELVRA_BIN=build/notebook/kelvra node bench/notebook_tabs_timings.mjs
//
// In the program itself (KELVRA_BIN, served over fresh folders), an equation
// reviewed and used as an item; then its "Forms" and "Graph" tabs chosen in
// turn, each from the click to the frame that paints the lens's content
// (the typeset forms; the graph's drawing), measured in the page: the first
// showing of each, then the median of many. Each figure
// is printed with its goal and whether it is met; the run fails when one is
// not.
import { reviewStatements, runWalk } from '../e2e/harness.mjs';
import { TimingTable, median, percentile } from './timings.mjs';

const ROUNDS = 15;
const GOAL_MS = 300;
const EQUATION = 'x^2 - 5x + 6 = 0';
// What each lens shows once drawn.
const LENSES = [
  ['Forms', '.item-forms dd .katex'],
  ['Graph', '.item-graph svg, .item-graph canvas'],
];

const table = new TimingTable();

// From the tab's click to the frame after its content first shows.
function timeTab([name, ready]) {
  return new Promise((resolve) => {
    const tab = [...document.querySelectorAll('[role="tab"]')].find((entry) => entry.textContent?.trim() === name);
    if (!tab) throw new Error(`no tab ${name}`);
    const start = performance.now();
    tab.click();
    const check = () => {
      if (document.querySelector(ready)) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      else requestAnimationFrame(check);
    };
    check();
  });
}

await runWalk('notebook tab timings', 'kelvra-bench-tabs-', 'notebook', async ({ page, address }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();
  await (await reviewStatements(page, EQUATION)).getByRole('button', { name: 'Use mathematics' }).click();
  await page.locator('.scalar-workspace [role="tab"]').first().waitFor();
  // The first showing of each loads its code (the typesetting, the plot):
  // timed on its own, against the same goal.
  for (const lens of LENSES) {
    const first = await page.evaluate(timeTab, lens);
    table.row(`"${lens[0]}" tab shown the first time`, `${first.toFixed(0)} ms`, `≤ ${GOAL_MS} ms`, first <= GOAL_MS);
  }
  const times = new Map(LENSES.map(([name]) => [name, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const lens of LENSES) times.get(lens[0]).push(await page.evaluate(timeTab, lens));
  }
  for (const [name, list] of times) {
    const ok = median(list) <= GOAL_MS;
    table.row(`"${name}" tab shown, median (p95 ${percentile(list, 0.95).toFixed(0)} ms)`, `${median(list).toFixed(0)} ms`, `≤ ${GOAL_MS} ms`, ok);
  }
});

table.print();
if (table.missed) process.exitCode = 1;
