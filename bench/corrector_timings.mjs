// Timings of the corrector's paths a student waits on, in the Release
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=build/release/kelvra node bench/corrector_timings.mjs
//
// Today, the page list and its filter switch are timed over 2,000 written
// pages, and again over 10,000 with KELVRA_BENCH_LARGE_LIST=1 (filling them
// takes a few minutes). The pages are written with the commands the window
// sends, several at a time, straight from this process.
//
// Every figure is read in the page from the timing marks the screens set
// (kelvra-keeping-*, kelvra-home-painted, kelvra-list-painted,
// kelvra-filter-chosen and -switched, kelvra-line-marked), from the
// resource timing of the command whose answer starts the wait, and, for the
// rows of a marked page, from a mark this run sets once the rows are drawn.
// Each figure is printed with the bound its median should stay under. The
// hand figures are read from the sheet's own entries (kelvra-ink-move
// measures, kelvra-ink-stroke-end marks), from the frames painted while a
// stroke is drawn, and from the front end's InkRecord builder bundled from
// its source and run in the same page.
import { randomUUID } from 'node:crypto';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { ProgramFolders, drawnJpeg, introAlreadySeen, ipc, launchBrowser, stopProgram } from '../e2e/harness.mjs';

// How many times each path is timed; the median and the slowest are shown.
const RUNS = 5;
const PHOTOGRAPH = { width: 4000, height: 3000, grain: 16 };
// The page list is timed at this size, and at the large one when
// KELVRA_BENCH_LARGE_LIST is set; the large size's bounds are the usual
// ones scaled by the ratio of sizes, the filter switch's 100 ms.
const LIST_PAGES = 2_000;
const LARGE_LIST_PAGES = process.env.KELVRA_BENCH_LARGE_LIST ? 10_000 : 0;
const FILL_AT_ONCE = 8;
// With KELVRA_BENCH_TRACE naming a file, one more load of Today at each size
// is recorded there (the size added to the name) as a Chromium performance
// trace, with the script samples, for the browser's performance panel.
const TRACE_FILE = process.env.KELVRA_BENCH_TRACE ?? null;
const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'loading', 'v8.execute', 'disabled-by-default-v8.cpu_profiler'];
const LONG_PAGE = { exercises: 5, linesEach: 20 };
const TYPED_PAGE_LINES = ['4x + 2 = 10', '4x = 8', 'x = 2', '2x = 4', '2x + 1 = 5', '3x = 6', '3x + 3 = 9', 'x + 1 = 3', 'x = 2', '5x = 10'];
const WAIT_MS = 60_000;
// Longer than the typed line's wait before it is checked, and its check.
const SETTLE_MS = 1_000;

// A stroke drawn across one empty row of a sheet of kept rows.
const HAND = { keptRows: 20, samples: 600, zigzags: 20, rowHeight: 88 };
// The most the reader takes in one row: the InkRecord built from it.
const INK_LIMITS = { strokes: 400, points: 20_000 };
const INK_RECORD_SOURCE = fileURLToPath(new URL('../web/src/corrector/write/hand/ink-record.ts', import.meta.url));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value) => `${Math.round(value)} ms`;
const fine = (value) => `${value.toFixed(2)} ms`;
const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(values.length * share) - 1)];

// The median is held to the bound: on a shared machine the slowest run
// says more about the other work than about the path.
function report(what, values, bound) {
  const middle = median(values);
  const verdict = middle <= bound ? `median under ${ms(bound)}` : `median OVER ${ms(bound)}`;
  console.log(`${what}: median ${ms(middle)}, slowest ${ms(Math.max(...values))} of ${values.length} (${verdict})`);
}

async function waitFor(what, check) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The start time of the latest mark of that name, or null.
function markTime(page, name) {
  return page.evaluate((name) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime ?? null, name);
}

function markCount(page, name) {
  return page.evaluate((name) => performance.getEntriesByName(name, 'mark').length, name);
}

async function nextMark(page, name, before) {
  await waitFor(name, async () => (await markCount(page, name)) > before);
  return markTime(page, name);
}

// When the latest answer of a command reached the page.
function answeredAt(page, command) {
  return page.evaluate((command) => {
    const entries = performance.getEntriesByType('resource').filter((entry) => new URL(entry.name).pathname === `/ipc/${command}`);
    return entries.at(-1)?.responseEnd ?? null;
  }, command);
}

// Sets the mark `name` once `count` elements match `selector` and the frame
// that shows them has been painted.
function markWhenDrawn(page, name, selector, count) {
  return page.evaluate(
    ([name, selector, count]) => {
      const ready = () => document.querySelectorAll(selector).length >= count;
      const painted = () => requestAnimationFrame(() => setTimeout(() => performance.mark(name), 0));
      if (ready()) return painted();
      const observer = new MutationObserver(() => {
        if (!ready()) return;
        observer.disconnect();
        painted();
      });
      observer.observe(document, { subtree: true, childList: true, characterData: true });
    },
    [name, selector, count],
  );
}

class Program {
  constructor() {
    this.folders = new ProgramFolders('kelvra-bench-corrector-', 'release');
  }

  async open() {
    this.program = this.folders.start();
    this.address = await this.program.address;
    this.browser = await launchBrowser();
    this.page = await this.browser.newPage({ viewport: { width: 1440, height: 960 }, reducedMotion: 'reduce' });
    // Every command is a resource entry; the default buffer keeps 250.
    await this.page.addInitScript(() => performance.setResourceTimingBufferSize(100_000));
    await introAlreadySeen(this.page);
    await this.page.goto(this.address);
    await this.home();
  }

  async home() {
    await this.page.getByRole('heading', { name: 'Today', level: 1 }).waitFor({ timeout: WAIT_MS });
  }

  // Shows the page list, whatever is on screen.
  async list() {
    const filters = this.page.getByRole('group', { name: 'Which pages to show' });
    if (!(await filters.isVisible())) await this.page.getByRole('button', { name: /^Notebook/ }).first().click();
    await filters.waitFor({ timeout: WAIT_MS });
  }

  call(name, args) {
    return ipc(this.page, this.folders.token, name, args);
  }

  async writtenPage(lines) {
    const created = await this.call('create_notebook', { commandId: randomUUID(), title: `Teclado ${new Date().toISOString()}`, notation: 'en' });
    const notebookId = created.notebook.id;
    const opened = await this.call('open_notebook', { notebookId });
    await this.call('write_page', { commandId: randomUUID(), notebookId, expectedRevision: opened.notebook.revision, payload: { lines } });
    return notebookId;
  }

  async close() {
    await this.browser?.close();
    if (this.program) await stopProgram(this.program.child);
    this.folders.remove();
  }
}

// A chosen photograph until the reading screen, each step of keeping apart.
async function photographTimings(program) {
  const { page } = program;
  const steps = { preparation: [], hashing: [], chunks: [], finish: [] };
  const total = [];
  const photograph = await drawnJpeg(page, PHOTOGRAPH.width, PHOTOGRAPH.height, 5, PHOTOGRAPH.grain);
  for (let run = 0; run < RUNS; run += 1) {
    await program.home();
    const before = await markCount(page, 'bench-reading-shown');
    await markWhenDrawn(page, 'bench-reading-shown', '.cx-reading h1', 1);
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Choose a photograph' }).click();
    await (await chooser).setFiles({ name: `page-${run}.jpg`, mimeType: 'image/jpeg', buffer: photograph });
    const shown = await nextMark(page, 'bench-reading-shown', before);
    const at = {};
    for (const name of ['started', 'prepared', 'hashed', 'chunks', 'finished']) at[name] = await markTime(page, `kelvra-keeping-${name}`);
    steps.preparation.push(at.prepared - at.started);
    steps.hashing.push(at.hashed - at.prepared);
    steps.chunks.push(at.chunks - at.hashed);
    steps.finish.push(at.finished - at.chunks);
    total.push(shown - at.started);
    await page.getByRole('button', { name: 'Today' }).first().click();
  }
  const size = `${(photograph.length / 1e6).toFixed(1)} MB`;
  report(`photograph ${PHOTOGRAPH.width} × ${PHOTOGRAPH.height} (${size}) chosen → reading screen`, total, 1200);
  console.log(`  medians: ${Object.entries(steps).map(([name, values]) => `${name} ${ms(median(values))}`).join(' · ')}`);
}

// A command sent by this process straight to the program, as the page's
// bridge sends it: filling thousands of pages through the page would leave
// a resource entry in it for every command.
async function direct(program, name, args) {
  const response = await fetch(new URL(`/ipc/${encodeURIComponent(name)}`, program.address), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Kelvra-Token': program.folders.token },
    body: JSON.stringify({ args }),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${name}: ${text}`);
  return text === '' ? null : JSON.parse(text);
}

// Written pages from the `from`th until the `count`th, `FILL_AT_ONCE`
// written side by side. One page in four has a mistake, so that the filters
// keep some and leave out some.
async function fillPages(program, from, count) {
  let next = from;
  const writer = async () => {
    for (let k = next++; k < count; k = next++) {
      const a = (k % 9) + 2;
      const b = (k % 7) + 1;
      const lines = k % 4 === 0 ? [`${a}x + ${b} = ${a + b}`, `${a}x = ${a + b} + ${b}`, `x = ${(a + 2 * b) / a}`] : [`${a}x + ${b} = ${a + b}`, `${a}x = ${a}`, 'x = 1'];
      const created = await direct(program, 'create_notebook', { commandId: randomUUID(), title: `Teclado ${k}`, notation: 'en' });
      const notebookId = created.notebook.id;
      const revision = created.notebook.revision ?? (await direct(program, 'open_notebook', { notebookId })).notebook.revision;
      await direct(program, 'write_page', { commandId: randomUUID(), notebookId, expectedRevision: revision, payload: { lines } });
    }
  };
  await Promise.all(Array.from({ length: FILL_AT_ONCE }, writer));
}

// The count of elements in the page and the script heap in use.
async function pageWeight(program) {
  const session = await program.page.context().newCDPSession(program.page);
  try {
    await session.send('Performance.enable');
    const { metrics } = await session.send('Performance.getMetrics');
    const metric = (name) => metrics.find((entry) => entry.name === name)?.value ?? 0;
    const elements = await program.page.evaluate(() => document.getElementsByTagName('*').length);
    return `${elements.toLocaleString('en')} elements, ${(metric('JSHeapUsedSize') / 2 ** 20).toFixed(0)} MiB of script heap`;
  } finally {
    await session.detach();
  }
}

// One load of Today recorded as a trace, when one is asked for.
async function traceToday(program, count) {
  if (TRACE_FILE === null) return;
  const { browser, page } = program;
  const path = TRACE_FILE.replace(/(\.json)?$/, `-${count}.json`);
  await browser.startTracing(page, { path, categories: TRACE_CATEGORIES });
  await page.reload();
  await waitFor('the home painted', async () => (await markCount(page, 'kelvra-home-painted')) > 0);
  await browser.stopTracing();
  console.log(`  Today's load over ${count.toLocaleString('en')} written pages traced in ${path}`);
}

// Today, the page list and its filters over `count` written pages; the
// medians are answered for the comparison between sizes.
async function listTimingsAt(program, count, scale) {
  const { page } = program;
  const home = [];
  const homeAfterList = [];
  const list = [];
  const listFromStart = [];
  await program.page.getByRole('button', { name: 'Today' }).first().click();
  for (let run = 0; run < RUNS; run += 1) {
    await page.reload();
    await waitFor('the home painted', async () => (await markCount(page, 'kelvra-home-painted')) > 0);
    const painted = await markTime(page, 'kelvra-home-painted');
    home.push(painted - (await answeredAt(page, 'startup_status')));
    homeAfterList.push(painted - (await answeredAt(page, 'list_page_markings')));
  }
  await traceToday(program, count);
  // Reloaded on the page list, the list is the first screen drawn.
  await page.getByRole('button', { name: /^Notebook/ }).first().click();
  for (let run = 0; run < RUNS; run += 1) {
    await page.reload();
    await waitFor('the list painted', async () => (await markCount(page, 'kelvra-list-painted')) > 0);
    const listPainted = await markTime(page, 'kelvra-list-painted');
    list.push(listPainted - (await answeredAt(page, 'list_page_markings')));
    listFromStart.push(listPainted - (await answeredAt(page, 'startup_status')));
  }
  const filters = page.getByRole('group', { name: 'Which pages to show' });
  const switches = [];
  for (let run = 0; run < RUNS; run += 1) {
    for (const name of ['With mistakes', 'Without mistakes', 'Unread', 'All']) {
      const before = await markCount(page, 'kelvra-filter-switched');
      await filters.getByRole('button', { name }).click();
      const switched = await nextMark(page, 'kelvra-filter-switched', before);
      switches.push(switched - (await markTime(page, 'kelvra-filter-chosen')));
    }
  }
  const pages = `${count.toLocaleString('en')} written pages`;
  report(`Today painted after startup_status answers (${pages})`, home, 250 * scale);
  report(`Today painted after list_page_markings answers (${pages})`, homeAfterList, 250 * scale);
  report(`page list painted after list_page_markings answers (${pages})`, list, 250 * scale);
  // The listing is asked for as the store opens, so it may answer before the
  // screen is drawn: the wait from the start shows what the student sees.
  report(`page list painted after startup_status answers (${pages})`, listFromStart, 250 * scale);
  report(`filter switch (${pages})`, switches, scale === 1 ? 50 : 100);
  console.log(`  the page list holds ${await pageWeight(program)}`);
  return { home: median(home), homeAfterList: median(homeAfterList), list: median(list), switches: median(switches) };
}

// The figures at the usual size, then at the large one (when asked for:
// filling it takes minutes), with the ratio between the two.
async function listTimings(program) {
  const started = Date.now();
  await fillPages(program, 0, LIST_PAGES);
  console.log(`  ${LIST_PAGES.toLocaleString('en')} written pages filled in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  const usual = await listTimingsAt(program, LIST_PAGES, 1);
  if (LARGE_LIST_PAGES <= LIST_PAGES) return;
  const more = Date.now();
  await fillPages(program, LIST_PAGES, LARGE_LIST_PAGES);
  console.log(`  ${LARGE_LIST_PAGES.toLocaleString('en')} written pages filled in ${((Date.now() - more) / 1000).toFixed(0)} s more`);
  const large = await listTimingsAt(program, LARGE_LIST_PAGES, LARGE_LIST_PAGES / LIST_PAGES);
  const ratio = (name) => `${name} ×${(large[name] / usual[name]).toFixed(1)}`;
  console.log(`  medians at ${LARGE_LIST_PAGES.toLocaleString('en')} / at ${LIST_PAGES.toLocaleString('en')}: ${['home', 'homeAfterList', 'list', 'switches'].map(ratio).join(' · ')}`);
}

// All rows of a long marked page drawn after its marking arrives. A written
// page is one exercise; its answer is cut into exercises of equal length, as
// a photographed page of several exercises comes.
async function longPageTimings(program) {
  const { page } = program;
  const lines = [];
  for (let e = 0; e < LONG_PAGE.exercises; e += 1) {
    const a = e + 2;
    for (let k = 0; k < LONG_PAGE.linesEach; k += 1) lines.push(k % 2 === 0 ? `${a}x + ${a} = ${3 * a}` : `${a}x = ${2 * a}`);
  }
  const notebookId = await program.writtenPage(lines);
  await page.route('**/ipc/read_page_marking', async (route) => {
    const response = await route.fetch();
    const marking = await response.json();
    if (marking?.exercises?.length === 1) {
      const [only] = marking.exercises;
      marking.exercises = Array.from({ length: LONG_PAGE.exercises }, (_, e) => ({
        ...only,
        label: `${e + 1})`,
        lines: only.lines.slice(e * LONG_PAGE.linesEach, (e + 1) * LONG_PAGE.linesEach),
      }));
    }
    await route.fulfill({ response, json: marking });
  });
  const rows = `.cx-marked[data-notebook="${notebookId}"] .cx-mk-row`;
  const drawn = [];
  await program.list();
  // The page list has just been read; the long page joins it.
  await page.reload();
  for (let run = 0; run < RUNS; run += 1) {
    // Another page first, so that the long one is opened afresh.
    await page.locator(`.cx-list button[data-notebook]:not([data-notebook="${notebookId}"])`).first().click();
    await page.locator('.cx-marked').first().waitFor({ timeout: WAIT_MS });
    const before = await markCount(page, 'bench-rows-drawn');
    await markWhenDrawn(page, 'bench-rows-drawn', rows, lines.length);
    await page.locator(`.cx-list button[data-notebook="${notebookId}"]`).click();
    const at = await nextMark(page, 'bench-rows-drawn', before);
    drawn.push(at - (await answeredAt(page, 'read_page_marking')));
  }
  await page.unroute('**/ipc/read_page_marking');
  report(`${lines.length}-line, ${LONG_PAGE.exercises}-exercise page: marking answer → all rows drawn (reduced motion)`, drawn, 50);
}

// A key typed on a written page of ten lines until the typed line's mark.
async function keystrokeTimings(program) {
  const { page } = program;
  const notebookId = await program.writtenPage(TYPED_PAGE_LINES);
  await program.list();
  await page.reload();
  await page.locator(`.cx-list button[data-notebook="${notebookId}"]`).click();
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'Keep writing' }).click();
  await page.getByLabel(`Line ${TYPED_PAGE_LINES.length + 1} · writing`).waitFor({ timeout: WAIT_MS });
  // Each timed key completes the line "x = 2", which is marked right; the
  // back key takes it away again, and "x =" has no mark to wait for.
  await page.keyboard.type('x=');
  const marked = [];
  for (let run = 0; run < RUNS; run += 1) {
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    const before = await markCount(page, 'kelvra-line-marked');
    const pressed = await page.evaluate(() => {
      const at = performance.now();
      window.dispatchEvent(new KeyboardEvent('keydown', { key: '2', bubbles: true }));
      return at;
    });
    marked.push((await nextMark(page, 'kelvra-line-marked', before)) - pressed);
    await page.keyboard.press('Backspace');
  }
  report(`keystroke → mark on a ${TYPED_PAGE_LINES.length}-line page (the 300 ms wait included)`, marked, 450);
}

// The front end's InkRecord builder as a script for the page, defining
// `kelvraInkRecord`: the same source the sheet runs, bundled by the front
// end's own esbuild.
async function inkRecordScript() {
  const esbuild = createRequire(new URL('../web/package.json', import.meta.url))('esbuild');
  const built = await esbuild.build({ entryPoints: [INK_RECORD_SOURCE], bundle: true, format: 'iife', globalName: 'kelvraInkRecord', footer: { js: 'globalThis.kelvraInkRecord = kelvraInkRecord;' }, write: false, logLevel: 'silent' });
  return built.outputFiles[0].text;
}

// Strokes of `points` points in all, in `strokes` strokes, written along one
// row as small loops.
function rowStrokesIn(page, strokes, points, top) {
  return page.evaluate(
    ([strokes, points, top]) => {
      const each = Math.floor(points / strokes);
      return Array.from({ length: strokes }, (_, s) => ({
        points: Array.from({ length: each }, (_, k) => ({
          x: 8 + (s % 40) * 17 + 6 * Math.cos((k / each) * 6.283) + k * 0.05,
          y: top + 44 + 20 * Math.sin((k / each) * 6.283 + s) + (s % 3),
        })),
      }));
    },
    [strokes, points, top],
  );
}

// The scroller that holds the sheet brings `row` into view; the row's top on
// the screen is answered.
function rowInView(page, row, rowHeight) {
  return page.locator('svg.cx-hand-surface').first().evaluate((surface, top) => {
    const scroller = (() => {
      for (let node = surface.parentElement; node !== null; node = node.parentElement) {
        const style = getComputedStyle(node);
        if (node.scrollHeight > node.clientHeight && (style.overflowY === 'auto' || style.overflowY === 'scroll')) return node;
      }
      return document.scrollingElement;
    })();
    scroller.scrollBy(0, surface.getBoundingClientRect().top + top - 200);
    const box = surface.getBoundingClientRect();
    return { left: box.left, top: box.top + top };
  }, row * rowHeight);
}

// A stroke of many samples drawn with the mouse over a sheet of kept rows:
// the handling of each pointer move, and the frames painted meanwhile. Then
// the InkRecord of a row at the reader's limits.
async function handTimings(program) {
  const { page } = program;
  // Evaluated through the browser's protocol, which the page's script
  // policy does not govern (an inline script tag would be refused), and
  // again after each reload.
  const inkRecord = await inkRecordScript();
  await page.evaluate(inkRecord);
  const lines = [];
  for (let row = 0; row < HAND.keptRows; row += 1) {
    const strokes = await rowStrokesIn(page, 6, 240, row * HAND.rowHeight);
    const ink = await page.evaluate((strokes) => kelvraInkRecord.buildInkRecord(strokes, { withPosition: true }), strokes);
    lines.push({ read: row % 2 === 0 ? '2x+1=5' : '2x=4', ink, confidence: 1, corrected: false });
  }
  const notebookId = await program.writtenPage(lines);
  await program.list();
  await page.reload();
  await page.locator(`.cx-list button[data-notebook="${notebookId}"]`).click();
  await waitFor('the sheet of kept rows', async () => (await page.locator('.cx-ruled-note').count()) >= HAND.keptRows);

  const moves = [];
  const frames = [];
  for (let run = 0; run < RUNS; run += 1) {
    // Each run writes on the first empty row, below the kept ones and the
    // runs before it.
    const at = await rowInView(page, HAND.keptRows + run, HAND.rowHeight);
    // The row before is read once the pen rests (1,200 ms), and answered at
    // once (this build has no reader), before this stroke starts.
    await new Promise((resolve) => setTimeout(resolve, 2 * SETTLE_MS));
    await page.evaluate(() => {
      performance.clearMeasures('kelvra-ink-move');
      window.__benchFrames = [];
      const tick = (time) => {
        window.__benchFrames.push(time);
        if (!window.__benchFramesStop) requestAnimationFrame(tick);
      };
      window.__benchFramesStop = false;
      requestAnimationFrame(tick);
    });
    const ends = await markCount(page, 'kelvra-ink-stroke-end');
    const step = HAND.samples / HAND.zigzags;
    await page.mouse.move(at.left + 10, at.top + 30);
    await page.mouse.down();
    for (let z = 0; z < HAND.zigzags; z += 1) {
      await page.mouse.move(at.left + 10 + (z + 1) * 6, at.top + (z % 2 === 0 ? 60 : 30), { steps: step });
    }
    await page.mouse.up();
    await nextMark(page, 'kelvra-ink-stroke-end', ends);
    const seen = await page.evaluate(() => {
      window.__benchFramesStop = true;
      const times = window.__benchFrames;
      return {
        moves: performance.getEntriesByName('kelvra-ink-move', 'measure').map((entry) => entry.duration),
        frames: times.slice(1).map((time, k) => time - times[k]),
      };
    });
    moves.push(...seen.moves);
    frames.push(...seen.frames);
  }
  const p95 = percentile(moves, 0.95);
  console.log(
    `pointer move on a sheet of ${HAND.keptRows} kept rows (${HAND.samples}-sample strokes, ${moves.length} moves in ${RUNS} runs): ` +
      `p95 ${fine(p95)}, slowest ${fine(Math.max(...moves))} (${p95 < 0.5 ? 'p95 under 0.50 ms' : 'p95 OVER 0.50 ms'})`,
  );
  // Frame times are the intervals between painted frames. At 60 Hz they
  // scatter a few hundredths of a millisecond around 16.67 ms, so the share
  // under 16.7 ms is shown beside the share that missed no vertical refresh
  // (an interval under one and a half refreshes).
  const share = (bound) => frames.filter((frame) => frame < bound).length / frames.length;
  const smooth = share(16.7);
  const onTime = share(1.5 * (1000 / 60));
  const longest = Math.max(...frames);
  const percent = (value) => `${(value * 100).toFixed(1)} %`;
  console.log(
    `frames while drawing (${frames.length}): ${percent(smooth)} under 16.7 ms, ${percent(onTime)} without a missed refresh, longest ${fine(longest)} ` +
      `(${smooth >= 0.95 ? 'at least 95 % under 16.7 ms' : 'UNDER 95 % under 16.7 ms'}, ${longest <= 33 ? 'none over 33 ms' : 'some OVER 33 ms'})`,
  );

  await page.evaluate(inkRecord);
  const built = await page.evaluate(
    async ([strokes, points, runs]) => {
      const each = points / strokes;
      const row = Array.from({ length: strokes }, (_, s) => ({
        points: Array.from({ length: each }, (_, k) => ({ x: 4 + (s % 40) * 18 + k * 0.3, y: 10 + Math.floor(s / 40) * 7 + 4 * Math.sin(k / 3 + s) })),
      }));
      const times = [];
      let record = null;
      for (let run = 0; run < runs; run += 1) {
        const start = performance.now();
        record = kelvraInkRecord.buildInkRecord(row, { withPosition: true });
        times.push(performance.now() - start);
      }
      return { times, kept: record?.strokes.length ?? 0, characters: record?.strokes.join('').length ?? 0 };
    },
    [INK_LIMITS.strokes, INK_LIMITS.points, RUNS * 4],
  );
  if (built.kept !== INK_LIMITS.strokes) throw new Error(`the InkRecord kept ${built.kept} strokes`);
  report(`InkRecord of ${INK_LIMITS.strokes} strokes and ${INK_LIMITS.points.toLocaleString('en')} points (${built.characters} characters kept)`, built.times, 10);
}

if (!process.env.KELVRA_BIN) {
  console.error('Set KELVRA_BIN to the Release kelvra program.');
  process.exit(2);
}
const program = new Program();
try {
  await program.open();
  await photographTimings(program);
  await listTimings(program);
  await longPageTimings(program);
  await keystrokeTimings(program);
  await handTimings(program);
} catch (failure) {
  console.error(`corrector timings: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
} finally {
  await program.close();
}
