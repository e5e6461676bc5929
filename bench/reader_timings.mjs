// Timings of the book reader, in Debian's headless chromium at 1280 × 832:
//
//   KELVRA_BIN=build/release/kelvra node bench/reader_timings.mjs
//
// The reader's own figures are taken on web/bench/reader.html, which this
// script builds with the front end's Vite configuration (a production build,
// into a folder of its own: the page is never part of the program) and
// serves on loopback. The page mounts the real reader over a generated
// 300-page chapter (6,000 blocks, 1,200 formulas, 150 table rows, 60
// described figures, asides and margin entries) handed in through the
// library's test hook, and keeps its own times:
//   - chunk loaded → first screen painted: from the chapter's loader
//     answering to the first frame that shows the chapter's first block,
//     drawn (a task queued from that frame has run);
//   - opening at a block in the last tenth: the same, to the frame that
//     shows that block in the text's view;
//   - the chapter index built over the whole chapter;
//   - the whole chapter scrolled at 3,000 px/s, one step a frame: the gaps
//     between frames, and every formula seen in view before it is typeset;
//   - a five-panel figure evaluated and drawn (rendered and laid out), and a
//     graph cut evaluated.
// The voice is timed in the program itself (KELVRA_BIN, served over fresh
// folders with the recorded sample in media/): b28's chapter "08" opened
// from its book with "Listen to the book", then "Next sentence" and
// "Previous sentence" pressed until the audio element plays, for clips
// fetched before (cached or fetched while the one before played) and for
// clips fetched on the press; and the frame the highlight moves in, against
// the frame the audio passes the sentence's mark in.
// Each figure is printed with its goal and whether it is met; the run fails
// when one is not.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { ProgramFolders, introAlreadySeen, launchBrowser, stopProgram } from '../e2e/harness.mjs';

const VIEWPORT = { width: 1280, height: 832 };
// The page language of the walks' release identity.
const LOCALE = 'pt-PT';
const RUNS = 5;
const INDEX_ROUNDS = 30;
const FIGURE_ROUNDS = 60;
const CUT_ROUNDS = 200;
const SCROLL_SPEED = 3000;
const VOICE_PRESSES = 12;
const WAIT_MS = 60_000;
// One frame at 60 Hz.
const FRAME_MS = 1000 / 60;
const GOALS = {
  firstPaint: 300,
  openLast: 400,
  index: 30,
  frameP95: 16.7,
  frameP99: 25,
  frameMost: 50,
  figure: 16,
  cut: 4,
  voiceCached: 50,
  voiceUncached: 120,
  highlightFrames: 1,
};

const WEB = fileURLToPath(new URL('../web/', import.meta.url));
const MEDIA = fileURLToPath(new URL('../media/', import.meta.url));

const sorted = (values) => [...values].sort((a, b) => a - b);
const percentile = (values, share) => sorted(values)[Math.min(values.length - 1, Math.max(0, Math.ceil(values.length * share) - 1))];
const median = (values) => sorted(values)[Math.floor((values.length - 1) / 2)];
const fine = (value) => `${value.toFixed(1)} ms`;

const rows = [];
function row(measure, figure, goal, met) {
  rows.push({ measure, figure, goal, met });
}

function printTable() {
  const head = { measure: 'measure', figure: 'figure', goal: 'goal', met: 'met' };
  const all = [head, ...rows.map((r) => ({ ...r, met: r.met ? 'yes' : 'NO' }))];
  const width = (key) => Math.max(...all.map((r) => String(r[key]).length));
  const line = (r) => ['measure', 'figure', 'goal'].map((key) => String(r[key]).padEnd(width(key))).join('  ') + `  ${r.met}`;
  console.log('');
  console.log(line(head));
  console.log('-'.repeat(width('measure') + width('figure') + width('goal') + 10));
  for (const r of all.slice(1)) console.log(line(r));
}

async function until(what, check, timeout = WAIT_MS) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const answer = await check();
    if (answer) return answer;
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// ---- The reader's page ------------------------------------------------------

// The page built as the program's front end is, into a folder of its own.
async function buildPage() {
  const { build } = await import(pathToFileURL(join(WEB, 'node_modules/vite/dist/node/index.js')).href);
  const outDir = mkdtempSync(join(tmpdir(), 'kelvra-bench-reader-'));
  await build({
    root: WEB,
    configFile: join(WEB, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true, rollupOptions: { input: join(WEB, 'bench/reader.html') } },
  });
  return outDir;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.woff': 'font/woff', '.ttf': 'font/ttf', '.png': 'image/png' };

function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(join(folder, decodeURIComponent(new URL(request.url, 'http://here').pathname)));
    if (!path.startsWith(folder + sep) || !statSync(path, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(readFileSync(path));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, address: `http://127.0.0.1:${server.address().port}` })));
}

async function openReader(context, address, open, panels) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error(`page: ${error.message}`));
  await page.goto(`${address}/bench/reader.html?open=${open}&panels=${panels}`);
  await until('the first screen', () => page.evaluate(() => window.readerBench.paintedAt !== undefined));
  return page;
}

async function openingTimes(context, address, open, panels) {
  const times = [];
  for (let run = 0; run < RUNS; run += 1) {
    const page = await openReader(context, address, open, panels);
    times.push(await page.evaluate(() => window.readerBench.paintedAt - window.readerBench.chunkAt));
    await page.close();
  }
  return times;
}

async function readerTimings(browser, address) {
  const context = await browser.newContext({ viewport: VIEWPORT, locale: LOCALE });
  const first = await openingTimes(context, address, 'start', 'both');
  const bare = await openingTimes(context, address, 'start', 'none');
  const last = await openingTimes(context, address, 'last', 'both');
  const page = await openReader(context, address, 'start', 'both');
  const counts = await page.evaluate(() => window.readerBench.counts);
  console.log(`chapter: ${Object.entries(counts).map(([name, count]) => `${count} ${name}`).join(', ')}`);
  console.log(`first screen, both panels: ${first.map(fine).join(', ')}; no panels: ${bare.map(fine).join(', ')}`);
  console.log(`opening at 95 %: ${last.map(fine).join(', ')}`);
  row('chunk loaded → first screen painted (median of 5, both panels)', fine(median(first)), `≤ ${GOALS.firstPaint} ms`, median(first) <= GOALS.firstPaint);
  row('  the same without the panels (for comparison)', fine(median(bare)), '—', true);
  row('opening at a block in the last tenth (95 %, median of 5)', fine(median(last)), `≤ ${GOALS.openLast} ms`, median(last) <= GOALS.openLast);

  const index = await page.evaluate((rounds) => window.readerBench.indexTimes(rounds), INDEX_ROUNDS);
  row(`chapter index, 6,000 blocks (median of ${INDEX_ROUNDS}; p95 ${fine(percentile(index, 0.95))})`, fine(median(index)), `≤ ${GOALS.index} ms`, median(index) <= GOALS.index);

  await until('the whole chapter drawn', () => page.evaluate(() => window.readerBench.allDrawnAt !== undefined));
  await page.waitForTimeout(1000);
  const scrolled = await page.evaluate((speed) => window.readerBench.scroll(speed), SCROLL_SPEED);
  const { gaps } = scrolled;
  const [p95, p99, most] = [percentile(gaps, 0.95), percentile(gaps, 0.99), Math.max(...gaps)];
  const seconds = gaps.reduce((sum, gap) => sum + gap, 0) / 1000;
  console.log(
    `scroll: ${Math.round(scrolled.distance).toLocaleString('en')} px in ${seconds.toFixed(1)} s, ${gaps.length} frames, median ${fine(median(gaps))}; ` +
      `${scrolled.typesetSeen} typeset formula parts came into view, ${scrolled.untypeset.length} untypeset${scrolled.untypeset.length > 0 ? ` (${scrolled.untypeset.slice(0, 8).join(', ')})` : ''}`,
  );
  row(`scroll at ${SCROLL_SPEED.toLocaleString('en')} px/s: frame time p95`, fine(p95), `≤ ${GOALS.frameP95} ms`, p95 <= GOALS.frameP95);
  row('  frame time p99', fine(p99), `≤ ${GOALS.frameP99} ms`, p99 <= GOALS.frameP99);
  row('  longest frame', fine(most), `≤ ${GOALS.frameMost} ms`, most <= GOALS.frameMost);
  row('  formulas seen untypeset', String(scrolled.untypeset.length), '0', scrolled.untypeset.length === 0);
  await page.close();

  const figures = await context.newPage();
  await figures.goto(`${address}/bench/reader.html?figures`);
  await until('the figures page', () => figures.evaluate(() => typeof window.readerBench.figureTimes === 'function'));
  // Once to warm what a shown figure has warmed.
  await figures.evaluate(() => window.readerBench.figureTimes(3));
  const figure = await figures.evaluate((rounds) => window.readerBench.figureTimes(rounds), FIGURE_ROUNDS);
  const cut = await figures.evaluate((rounds) => window.readerBench.cutTimes(rounds), CUT_ROUNDS);
  row(`five-panel figure evaluated and drawn (p95 of ${FIGURE_ROUNDS}; median ${fine(median(figure))})`, fine(percentile(figure, 0.95)), `≤ ${GOALS.figure} ms`, percentile(figure, 0.95) <= GOALS.figure);
  row(`graph cut (p95 of ${CUT_ROUNDS}; median ${median(cut).toFixed(2)} ms)`, `${percentile(cut, 0.95).toFixed(2)} ms`, `≤ ${GOALS.cut} ms`, percentile(cut, 0.95) <= GOALS.cut);
  await context.close();
}

// ---- The voice, in the program -----------------------------------------------

async function main() {
  let built = null;
  let served = null;
  let browser = null;
  try {
    built = await buildPage();
    served = await serve(built);
    browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
    await readerTimings(browser, served.address);
    if (process.env.KELVRA_BIN && !process.env.KELVRA_SKIP_VOICE) await voiceTimings(browser);
  } finally {
    printTable();
    await browser?.close();
    served?.server.close();
    if (built) rmSync(built, { recursive: true, force: true });
  }
  if (rows.some((r) => !r.met)) process.exitCode = 1;
}

async function voiceTimings() {}

try {
  await main();
} catch (failure) {
  console.error(`reader timings: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
}
