// Timings of the introduction film, in the Release program served on
// loopback and Debian's headless chromium, at 1400 × 900 with a pixel ratio
// of 2:
//
//   KELVRA_BIN=build/release/kelvra node bench/film_timings.mjs
//
// The program starts over fresh folders, so the corrector opens on its first
// start and plays the film. Every animation-frame callback of the page is
// timed where it runs (the film draws in one), and the gaps between frames
// are read from the frames' own times. The whole film is watched at speed 1;
// the figures are held to their bounds: no gap between frames over 20 ms (no
// frame dropped) and the drawing within 4 ms a frame at the 95th percentile.
import { ProgramFolders, launchBrowser, stopProgram } from '../e2e/harness.mjs';

const VIEWPORT = { width: 1400, height: 900 };
const PIXEL_RATIO = 2;
const FILM_SECONDS = 54;
const BOUNDS = { gapMs: 20, drawP95Ms: 4 };
const WAIT_MS = 60_000;

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(values.length * share) - 1)];
const fine = (value) => `${value.toFixed(2)} ms`;

// Installed before the page's scripts: every frame callback is timed, and
// the time of each frame that ran one is kept.
function timeFrames() {
  const frames = [];
  const work = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      const started = performance.now();
      try {
        callback(time);
      } finally {
        frames.push(time);
        work.push(performance.now() - started);
      }
    });
  window.__kelvraFrames = { frames, work };
}

async function until(what, check) {
  const deadline = Date.now() + WAIT_MS;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function main() {
  const folders = new ProgramFolders('kelvra-bench-film-', 'release');
  const program = folders.start();
  let browser = null;
  try {
    const address = await program.address;
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: PIXEL_RATIO });
    const page = await context.newPage();
    await page.addInitScript(timeFrames);
    await page.goto(address);
    const film = page.getByRole('dialog', { name: "Kelvra's introduction" });
    await film.waitFor({ timeout: WAIT_MS });
    // From the first frame the film drew, to the frame it stopped on.
    const start = await page.evaluate(() => window.__kelvraFrames.frames.length);
    await page.getByRole('button', { name: 'Begin' }).waitFor({ timeout: (FILM_SECONDS + 10) * 1000 });
    await until('the film to stop', async () => {
      const [count, last] = await page.evaluate(() => [window.__kelvraFrames.frames.length, performance.now() - (window.__kelvraFrames.frames.at(-1) ?? 0)]);
      return count > start && last > 500;
    });
    const { frames, work, ratio, canvas, sound } = await page.evaluate((from) => {
      const surface = document.querySelector('.cx-intro-canvas');
      return {
        frames: window.__kelvraFrames.frames.slice(from),
        work: window.__kelvraFrames.work.slice(from),
        ratio: window.devicePixelRatio,
        canvas: surface ? { width: surface.width, height: surface.height, shown: surface.clientWidth } : null,
        sound: document.querySelector('.cx-intro [data-sound]')?.getAttribute('data-sound') ?? 'none shown at the end',
      };
    }, start);
    const gaps = frames.slice(1).map((time, i) => time - frames[i]);
    const longest = Math.max(...gaps);
    const over = gaps.filter((gap) => gap > BOUNDS.gapMs).length;
    const drawP95 = percentile(work, 0.95);
    const seconds = (frames.at(-1) - frames[0]) / 1000;
    console.log(`film: ${frames.length} frames over ${seconds.toFixed(1)} s at ${VIEWPORT.width} × ${VIEWPORT.height}`);
    console.log(`pixel ratio ${ratio}; canvas ${canvas?.width} × ${canvas?.height} pixels for ${canvas?.shown} css pixels wide`);
    console.log(`sound at the end: ${sound}`);
    console.log(
      `frame gaps: median ${fine(percentile(gaps, 0.5))}, longest ${fine(longest)}, ${over} over ${BOUNDS.gapMs} ms (${over === 0 ? 'no frame dropped' : 'FRAMES DROPPED'})`,
    );
    console.log(
      `drawing a frame: median ${fine(percentile(work, 0.5))}, p95 ${fine(drawP95)}, slowest ${fine(Math.max(...work))} (${drawP95 <= BOUNDS.drawP95Ms ? `p95 under ${BOUNDS.drawP95Ms} ms` : `p95 OVER ${BOUNDS.drawP95Ms} ms`})`,
    );
    if (over > 0 || drawP95 > BOUNDS.drawP95Ms) process.exitCode = 1;
  } finally {
    await browser?.close();
    await stopProgram(program.child);
    folders.remove();
  }
}

await main();
