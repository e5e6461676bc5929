// Timings of the work beside the book, in Debian's headless chromium at
// 1440 × 960 in Portuguese (Brazil):
//
//   KELVRA_BIN=build/release/kelvra node bench/beside_book_timings.mjs
//
// In the program itself (KELVRA_BIN, served over fresh folders with the
// recorded sample in media/), the chapter "08" of "Álgebra passo a passo":
//   - a line typed on the sheet of an exercise → the frame that shows its
//     mark: nine lines under the first, each from its Enter to the frame
//     painted with its mark, on a fresh window each round (so that nothing
//     the window keeps of the book work is reused from a round before);
//   - "Outro parecido" pressed → the frame that shows the new sheet, pressed
//     again on each new sheet;
//   - the scene "a-balanca" played from its ribbon to its end, the balls of
//     its waiting moment taken off as a student does: the gaps between its
//     frames while it plays.
// Outside the program: the drag of a handle on a graph, per pointer move
// (web/bench/figure-drag-browser.mjs, in the same browser), and the checks a
// composed answer of the scene passes before it plays, run in node
// (web/bench/scene-reply-entry.ts).
// Each figure is printed with its goal and whether it is met; the run fails
// when one is not.
import { fileURLToPath } from 'node:url';
import { ProgramFolders, introAlreadySeen, launchBrowser, stopProgram } from '../e2e/harness.mjs';
import { FIGURE_DRAG_GOAL_MS, timeFigureDrag } from '../web/bench/figure-drag-browser.mjs';
import { nodeTimings } from '../web/bench/node-timings.mjs';
import { CLOCK_MS, TimingTable, WAIT_MS, fine, median, percentile, until } from './timings.mjs';

const VIEWPORT = { width: 1440, height: 960 };
const LOCALE = 'pt-BR';
const MEDIA = fileURLToPath(new URL('../media/', import.meta.url));
const REPLY_ENTRY = new URL('../web/bench/scene-reply-entry.ts', import.meta.url);

// "Resolve 7x − 3 = 2x + 12", solved and checked on ten lines.
const EXERCISE = 'viii.16.e3';
const SHEET_LINES = ['7x - 3 + 3 = 2x + 12 + 3', '7x = 2x + 15', '7x - 2x = 2x + 15 - 2x', '5x = 15', 'x = 15/5', 'x = 3', '7·3 - 3 = 2·3 + 12', '21 - 3 = 6 + 12', '18 = 18'];
const SHEET_ROUNDS = 5;
const LIKE_PRESSES = 10;
const SCENE = 'a-balanca';
// The scene's waiting moment: this many balls off each pan, at a student's
// pace.
const BALLS_TAKEN = 5;
const TAKE_MS = 300;
const GOALS = { mark: 250, like: 400, drag: FIGURE_DRAG_GOAL_MS, frameP95: 16.7, frameMost: 33, replyChecks: 20 };

const table = new TimingTable();

// Installed before the page's scripts: `armShown(start, ready)` resolves
// `window.benchShown` with the time from the next event that `start` matches
// to the frame that paints the first state in which `ready()` holds (a task
// queued from that frame has run).
function installShownTimer() {
  window.armShown = (start, ready) => {
    window.benchShown = new Promise((resolve) => {
      let started = null;
      let done = false;
      const check = () => {
        if (done || started === null || !ready()) return;
        done = true;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
      };
      const begin = (event) => {
        if (!start.matches(event)) return;
        started = performance.now();
        document.removeEventListener(start.type, begin, true);
        check();
      };
      const observer = new MutationObserver(check);
      observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
      document.addEventListener(start.type, begin, true);
    });
  };
}

// A fresh window of the program at the chapter, in Portuguese (Brazil).
async function openChapter(browser, address) {
  const context = await browser.newContext({ viewport: VIEWPORT, locale: LOCALE });
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  page.on('pageerror', (error) => console.error(`page: ${error.message}`));
  await introAlreadySeen(page);
  await page.addInitScript(() => localStorage.setItem('kelvra-locale', 'pt-BR'));
  await page.addInitScript(installShownTimer);
  await page.goto(address);
  await page.getByRole('heading', { level: 1 }).first().waitFor();
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
  await page.getByRole('button', { name: 'Começar a ler' }).click();
  await page.locator('[data-reader="b28/08"]').waitFor();
  return { context, page };
}

// ---- The sheet ----------------------------------------------------------------

async function markTimes(browser, address) {
  const times = [];
  let verdicts = [];
  for (let round = 0; round < SHEET_ROUNDS; round += 1) {
    const { context, page } = await openChapter(browser, address);
    try {
      await page.locator(`[data-solve="${EXERCISE}"]`).click();
      const sheet = page.locator('[data-sheet]').first();
      const input = sheet.locator('[data-sheet-input]');
      for (const [at, line] of SHEET_LINES.entries()) {
        await input.fill(line);
        // From its Enter to the frame that shows the line's mark.
        await page.evaluate((number) => {
          window.armShown({ type: 'keydown', matches: (event) => event.key === 'Enter' && event.target.matches('[data-sheet-input]') }, () => {
            const shown = document.querySelector(`[data-sheet] [data-sheet-line="${number}"]`);
            return shown !== null && shown.dataset.verdict !== 'pending';
          });
        }, at + 2);
        await input.press('Enter');
        times.push(await page.evaluate(() => window.benchShown));
      }
      verdicts = await sheet.locator('[data-sheet-line]').evaluateAll((lines) => lines.map((line) => line.dataset.verdict));
    } finally {
      await context.close();
    }
  }
  return { times, verdicts };
}

// "Outro parecido" → the frame that shows the new sheet with its first line.
async function likeTimes(browser, address) {
  const { context, page } = await openChapter(browser, address);
  const times = [];
  const keys = [];
  try {
    await page.locator(`[data-solve="${EXERCISE}"]`).click();
    for (let press = 0; press < LIKE_PRESSES; press += 1) {
      const sheet = page.locator('[data-sheet]').first();
      const like = sheet.locator('[data-sheet-like]');
      await like.waitFor();
      await until('"Outro parecido" enabled', () => like.isEnabled());
      const before = await sheet.getAttribute('data-sheet');
      await page.evaluate((key) => {
        window.armShown({ type: 'click', matches: (event) => event.target.closest('[data-sheet-like]') !== null }, () => {
          const shown = document.querySelector('[data-sheet]');
          return shown !== null && shown.dataset.sheet !== key && shown.querySelector('[data-sheet-line="1"] .katex') !== null;
        });
      }, before);
      await like.click();
      times.push(await page.evaluate(() => window.benchShown));
      keys.push(await page.locator('[data-sheet]').first().getAttribute('data-sheet'));
    }
  } finally {
    await context.close();
  }
  return { times, keys };
}

// ---- The scene ----------------------------------------------------------------

// Run in the page: every frame's time while `window.sceneFrames.on` is set,
// with what the player showed then.
function sampleSceneFrames() {
  const frames = [];
  window.sceneFrames = { on: false, frames };
  const sample = (now) => {
    if (window.sceneFrames.on) {
      const player = document.querySelector('[data-scene]');
      frames.push({ now, playing: player?.dataset.scenePlaying === 'true', moment: Number(player?.dataset.sceneMoment ?? 0) });
    }
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

async function sceneFrames(browser, address) {
  const { context, page } = await openChapter(browser, address);
  try {
    await page.evaluate(sampleSceneFrames);
    const ribbon = page.locator(`[data-scene-ribbon="${SCENE}"]`).first();
    await ribbon.scrollIntoViewIfNeeded();
    await page.evaluate(() => {
      window.sceneFrames.on = true;
    });
    await ribbon.click();
    const player = page.locator('[data-scene]');
    await player.waitFor();
    await until('the scene playing with its voice', async () => (await player.getAttribute('data-scene-playing')) === 'true' && (await player.getAttribute('data-scene-voice')) === 'clip');
    const interaction = page.locator('[data-scene-interaction]');
    await interaction.waitFor();
    for (let ball = 0; ball < 2 * BALLS_TAKEN; ball += 1) {
      await page.waitForTimeout(TAKE_MS);
      await page.locator(`[data-scene-action="${ball % 2 === 0 ? 'takeLeft' : 'takeRight'}"]`).click();
    }
    await interaction.waitFor({ state: 'detached' });
    await until('the scene ended', async () => (await player.getAttribute('data-scene-ended')) === 'true', 3 * WAIT_MS);
    const frames = await page.evaluate(() => {
      window.sceneFrames.on = false;
      return window.sceneFrames.frames;
    });
    const gaps = [];
    for (let at = 1; at < frames.length; at += 1) if (frames[at - 1].playing && frames[at].playing) gaps.push(frames[at].now - frames[at - 1].now);
    const moments = new Set(frames.filter((frame) => frame.playing).map((frame) => frame.moment));
    return { gaps, moments: moments.size, voice: await player.getAttribute('data-scene-voice') };
  } finally {
    await context.close();
  }
}

// ---- The run --------------------------------------------------------------------

const summary = (times) => `median ${fine(median(times))}, p95 ${fine(percentile(times, 0.95))}, slowest ${fine(Math.max(...times))}`;

async function main() {
  let browser = null;
  let folders = null;
  let program = null;
  try {
    if (process.env.KELVRA_BIN) {
      folders = new ProgramFolders('kelvra-bench-beside-', 'release');
      folders.environment.KELVRA_MEDIA_DIR = MEDIA;
      program = folders.start();
    } else console.log('the sheet and the scene: not timed (set KELVRA_BIN to the kelvra program)');
    browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
    if (program) {
      const address = await program.address;

      const marks = await markTimes(browser, address);
      console.log(`sheet marks (${SHEET_ROUNDS} sheets of ${SHEET_LINES.length + 1} lines): ${marks.times.map(fine).join(', ')}`);
      console.log(`  the last sheet's verdicts: ${marks.verdicts.join(' ')}`);
      const markP95 = percentile(marks.times, 0.95);
      table.row(`line typed on a ${SHEET_LINES.length + 1}-line sheet → its mark shown (p95 of ${marks.times.length}; median ${fine(median(marks.times))})`, fine(markP95), `≤ ${GOALS.mark} ms`, markP95 <= GOALS.mark);

      const likes = await likeTimes(browser, address);
      console.log(`"Outro parecido" presses: ${likes.times.map(fine).join(', ')}`);
      console.log(`  sheets opened: ${likes.keys.join(' · ')}`);
      const likeP95 = percentile(likes.times, 0.95);
      table.row(`"Outro parecido" → new sheet shown (p95 of ${likes.times.length}; median ${fine(median(likes.times))})`, fine(likeP95), `≤ ${GOALS.like} ms`, likeP95 <= GOALS.like);

      const scene = await sceneFrames(browser, address);
      const [frameP95, frameMost] = [percentile(scene.gaps, 0.95), Math.max(...scene.gaps)];
      console.log(`scene "${SCENE}": ${scene.gaps.length} frames over ${scene.moments} moments (voice ${scene.voice}), ${summary(scene.gaps)}; ${scene.gaps.filter((gap) => gap > GOALS.frameMost).length} over ${GOALS.frameMost} ms`);
      // A frame on time may read 16.8 ms (see CLOCK_MS).
      table.row(`scene "${SCENE}" playing: frame time p95 (median ${fine(median(scene.gaps))})`, fine(frameP95), `≤ ${GOALS.frameP95} ms (clock ${CLOCK_MS} ms)`, frameP95 - CLOCK_MS <= GOALS.frameP95 + 1e-9);
      table.row('  longest frame', fine(frameMost), `≤ ${GOALS.frameMost} ms`, frameMost <= GOALS.frameMost);
    }

    const drag = await timeFigureDrag(browser);
    console.log(`graph drag (${drag.times.length} pointer moves, handle at ${drag.value}): ${summary(drag.times)}`);
    table.row(`graph drag, per pointer move (p95 of ${drag.times.length}; median ${drag.median.toFixed(2)} ms)`, `${drag.p95.toFixed(2)} ms`, `≤ ${GOALS.drag} ms`, drag.p95 <= GOALS.drag);

    for (const [name, { median: middle, p95 }] of Object.entries(await nodeTimings(REPLY_ENTRY))) {
      table.row(`${name} (p95; median ${middle.toFixed(2)} ms)`, `${p95.toFixed(2)} ms`, `≤ ${GOALS.replyChecks} ms`, p95 <= GOALS.replyChecks);
    }
  } finally {
    table.print();
    await browser?.close();
    if (program) await stopProgram(program.child);
    folders?.remove();
  }
  if (table.missed) process.exitCode = 1;
}

try {
  await main();
} catch (failure) {
  console.error(`beside the book timings: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
}
