// Timings of the corrector's paths a student waits on, in the Release
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=build/release/kelvra node bench/corrector_timings.mjs
//
// Every figure is read in the page from the timing marks the screens set
// (kelvra-keeping-*, kelvra-home-painted, kelvra-list-painted,
// kelvra-filter-chosen and -switched, kelvra-line-marked), from the
// resource timing of the command whose answer starts the wait, and, for the
// rows of a marked page, from a mark this run sets once the rows are drawn.
// Each figure is printed with the bound its median should stay under.
import { randomUUID } from 'node:crypto';
import { ProgramFolders, drawnJpeg, ipc, launchBrowser, stopProgram } from '../e2e/harness.mjs';

// How many times each path is timed; the median and the slowest are shown.
const RUNS = 5;
const PHOTOGRAPH = { width: 4000, height: 3000, grain: 16 };
const SEEDED_PAGES = 200;
const LONG_PAGE = { exercises: 5, linesEach: 20 };
const TYPED_PAGE_LINES = ['4x + 2 = 10', '4x = 8', 'x = 2', '2x = 4', '2x + 1 = 5', '3x = 6', '3x + 3 = 9', 'x + 1 = 3', 'x = 2', '5x = 10'];
const WAIT_MS = 60_000;
// Longer than the typed line's wait before it is checked, and its check.
const SETTLE_MS = 1_000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value) => `${Math.round(value)} ms`;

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

// Home, page list and filters over many written pages.
async function listTimings(program) {
  const { page } = program;
  for (let k = 0; k < SEEDED_PAGES; k += 1) {
    const a = (k % 9) + 2;
    const b = (k % 7) + 1;
    // One page in four has a mistake, so that every filter keeps some.
    const lines = k % 4 === 0 ? [`${a}x + ${b} = ${a + b}`, `${a}x = ${a + b} + ${b}`, `x = ${(a + 2 * b) / a}`] : [`${a}x + ${b} = ${a + b}`, `${a}x = ${a}`, 'x = 1'];
    await program.writtenPage(lines);
  }
  const home = [];
  const list = [];
  for (let run = 0; run < RUNS; run += 1) {
    await page.reload();
    await waitFor('the home painted', async () => (await markCount(page, 'kelvra-home-painted')) > 0);
    home.push((await markTime(page, 'kelvra-home-painted')) - (await answeredAt(page, 'startup_status')));
  }
  // Reloaded on the page list, the list is the first screen drawn.
  await page.getByRole('button', { name: /^Notebook/ }).first().click();
  for (let run = 0; run < RUNS; run += 1) {
    await page.reload();
    await waitFor('the list painted', async () => (await markCount(page, 'kelvra-list-painted')) > 0);
    list.push((await markTime(page, 'kelvra-list-painted')) - (await answeredAt(page, 'list_page_markings')));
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
  report(`home painted after startup_status answers (${SEEDED_PAGES} written pages)`, home, 400);
  report('page list painted after list_page_markings answers', list, 150);
  report('filter switch', switches, 50);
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
} catch (failure) {
  console.error(`corrector timings: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
} finally {
  await program.close();
}
