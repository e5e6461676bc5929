// Timings of the lessons, the map of ideas and the variants, in Debian's
// headless chromium at 1440 × 960 in Portuguese (Portugal):
//
//   KELVRA_BIN=build/release/kelvra node bench/lessons_timings.mjs
//
// In the program itself (KELVRA_BIN, served over fresh folders): the wide
// map of ideas, opened from "Álgebra passo a passo", dragged across its
// canvas for a few seconds as a student pans it: the gaps between the
// frames while the pointer moves.
// Outside the program: the lesson screen over a generated 40-block lesson
// with 35 data figures, on web/bench/lessons.html, which this script builds
// with the front end's Vite configuration and serves on loopback: from the
// lesson handed in to the mounted screen to the first frame that shows its
// last block drawn, on a fresh page each run; and a variant of the sample
// family generated, run in node (web/bench/variants-entry.ts).
// Each figure is printed with its goal and whether it is met; the run fails
// when one is not.
import { ProgramFolders, introAlreadySeen, launchBrowser, stopProgram } from '../e2e/harness.mjs';
import { nodeTimings } from '../web/bench/node-timings.mjs';
import { CLOCK_MS, TimingTable, WAIT_MS, fine, median, percentile, serveBenchPage, until } from './timings.mjs';

const VIEWPORT = { width: 1440, height: 960 };
const LOCALE = 'pt-PT';
const VARIANT_ENTRY = new URL('../web/bench/variants-entry.ts', import.meta.url);

// The pan: the pointer held down and moved round an ellipse over the
// canvas, a move every few milliseconds, as a mouse reports them.
const PAN_MS = 4000;
const PAN_LAPS = 2;
const PAN_MOVE_MS = 4;
// Of the canvas's half width and half height.
const PAN_REACH = 0.6;
const LESSON_RUNS = 10;
const GOALS = { frameP95: 16.7, frameMost: 33, lessonPaint: 300, variant: 5 };

const table = new TimingTable();
const summary = (times) => `median ${fine(median(times))}, p95 ${fine(percentile(times, 0.95))}, slowest ${fine(Math.max(...times))}`;

// ---- The map, in the program ---------------------------------------------------

// Installed before the page's scripts: every frame's time while
// `window.mapFrames.on` is set, with the canvas's view then.
function sampleMapFrames() {
  const frames = [];
  window.mapFrames = { on: false, frames };
  const sample = (now) => {
    if (window.mapFrames.on) frames.push({ now, view: document.querySelector('svg.id-canvas')?.getAttribute('viewBox') ?? '' });
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

async function mapPanFrames(browser) {
  const folders = new ProgramFolders('kelvra-bench-lessons-', 'release');
  const program = folders.start();
  const context = await browser.newContext({ viewport: VIEWPORT, locale: LOCALE });
  try {
    const address = await program.address;
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    page.on('pageerror', (error) => console.error(`page: ${error.message}`));
    await introAlreadySeen(page);
    await page.addInitScript(sampleMapFrames);
    await page.goto(address);
    await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
    await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
    await page.getByRole('button', { name: /^As ideias deste livro/ }).click();
    const canvas = page.locator('svg.id-canvas');
    await canvas.waitFor();
    await until('the map drawn', async () => (await canvas.locator('.id-point').count()) > 0);
    // Settled: the tiles of the first view loaded, the starting idea centred.
    await page.waitForTimeout(1000);
    const box = await canvas.boundingBox();
    const [cx, cy, rx, ry] = [box.x + box.width / 2, box.y + box.height / 2, (box.width / 2) * PAN_REACH, (box.height / 2) * PAN_REACH];
    const at = (share) => [cx + rx * Math.sin(2 * Math.PI * PAN_LAPS * share), cy + ry * Math.sin(4 * Math.PI * PAN_LAPS * share)];
    const pointsBefore = await canvas.locator('.id-point').count();
    await page.mouse.move(...at(0));
    await page.mouse.down();
    await page.evaluate(() => {
      window.mapFrames.on = true;
    });
    let moves = 0;
    const started = Date.now();
    for (let elapsed = 0; elapsed < PAN_MS; elapsed = Date.now() - started) {
      await page.mouse.move(...at(elapsed / PAN_MS));
      moves += 1;
      await new Promise((resolve) => setTimeout(resolve, PAN_MOVE_MS));
    }
    const frames = await page.evaluate(() => {
      window.mapFrames.on = false;
      return window.mapFrames.frames;
    });
    await page.mouse.up();
    const pointsAfter = await canvas.locator('.id-point').count();
    const gaps = frames.slice(1).map((frame, index) => frame.now - frames[index].now);
    const views = new Set(frames.map((frame) => frame.view)).size;
    return { gaps, moves, views, pointsBefore, pointsAfter, width: Math.round(box.width), height: Math.round(box.height) };
  } finally {
    await context.close();
    await stopProgram(program.child);
    folders.remove();
  }
}

// ---- The lesson, on its page ---------------------------------------------------

async function lessonPaintTimes(browser, address) {
  const context = await browser.newContext({ viewport: VIEWPORT, locale: LOCALE });
  const times = [];
  let shown = null;
  try {
    for (let run = 0; run < LESSON_RUNS; run += 1) {
      const page = await context.newPage();
      page.on('pageerror', (error) => console.error(`page: ${error.message}`));
      await page.goto(`${address}/bench/lessons.html`);
      await until('the lesson painted', () => page.evaluate(() => window.lessonBench.paintedAt !== undefined));
      shown = await page.evaluate(() => window.lessonBench);
      times.push(shown.paintedAt - shown.handedAt);
      await page.close();
    }
  } finally {
    await context.close();
  }
  return { times, shown };
}

// ---- The run --------------------------------------------------------------------

async function main() {
  let browser = null;
  let served = null;
  try {
    browser = await launchBrowser();
    if (process.env.KELVRA_BIN) {
      const pan = await mapPanFrames(browser);
      const { gaps } = pan;
      const [p95, most] = [percentile(gaps, 0.95), Math.max(...gaps)];
      console.log(
        `map pan (canvas ${pan.width} × ${pan.height} px): ${pan.moves} pointer moves, ${gaps.length} frames over ${pan.views} views, ${summary(gaps)}; ` +
          `${gaps.filter((gap) => gap > GOALS.frameMost).length} over ${GOALS.frameMost} ms; ideas drawn ${pan.pointsBefore} before, ${pan.pointsAfter} after`,
      );
      // A frame on time may read 16.8 ms (see CLOCK_MS).
      table.row(`wide map panned: frame time p95 (median ${fine(median(gaps))})`, fine(p95), `≤ ${GOALS.frameP95} ms (clock ${CLOCK_MS} ms)`, p95 - CLOCK_MS <= GOALS.frameP95 + 1e-9);
      table.row('  longest frame', fine(most), `≤ ${GOALS.frameMost} ms`, most <= GOALS.frameMost);
      table.row('  views drawn while panning', String(pan.views), `> 1`, pan.views > 1);
    } else console.log('the map: not timed (set KELVRA_BIN to the kelvra program)');

    served = await serveBenchPage('lessons.html', 'kelvra-bench-lessons-');
    const lesson = await lessonPaintTimes(browser, served.address);
    const { shown } = lesson;
    console.log(`lesson of ${shown.blocks} blocks, ${shown.figures} data figures (${shown.figuresDrawn} drawn, the last "${shown.lastKind}"): ${lesson.times.map(fine).join(', ')}`);
    const lessonP95 = percentile(lesson.times, 0.95);
    table.row(`${shown.blocks}-block lesson with ${shown.figures} data figures handed in → last block painted (p95 of ${lesson.times.length}; median ${fine(median(lesson.times))})`, fine(lessonP95), `≤ ${GOALS.lessonPaint} ms`, lessonP95 <= GOALS.lessonPaint);
    table.row('  data figures drawn', `${shown.figuresDrawn} of ${shown.figures}`, 'all', shown.figuresDrawn === shown.figures);

    for (const [name, { median: middle, p95 }] of Object.entries(await nodeTimings(VARIANT_ENTRY))) {
      table.row(`${name} (p95; median ${middle.toFixed(3)} ms)`, `${p95.toFixed(3)} ms`, `≤ ${GOALS.variant} ms`, p95 <= GOALS.variant);
    }
  } finally {
    table.print();
    await browser?.close();
    served?.close();
  }
  if (table.missed) process.exitCode = 1;
}

try {
  await main();
} catch (failure) {
  console.error(`lessons timings: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
}
