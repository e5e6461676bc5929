// Timings of the book reader, in Debian's headless chromium at 1280 × 832:
//
//   KELVRA_BIN=build/release/kelvra node bench/reader_timings.mjs [reader|voice]
//
// (only the reader's page, or only the voice, when one is named).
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
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ProgramFolders, introAlreadySeen, launchBrowser, stopProgram } from '../e2e/harness.mjs';
import { CLOCK_MS, TimingTable, WAIT_MS, fine, median, percentile, serveBenchPage, until } from './timings.mjs';

const VIEWPORT = { width: 1280, height: 832 };
// The page language of the walks' release identity.
const LOCALE = 'pt-PT';
const RUNS = 5;
const INDEX_ROUNDS = 30;
const FIGURE_ROUNDS = 60;
const CUT_ROUNDS = 200;
const SCROLL_SPEED = 3000;
// The end of the chapter shows its last articles (of 300).
const LAST_ARTICLES_FROM = 296;
const VOICE_PRESSES = 12;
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

const table = new TimingTable();

// ---- The reader's page ------------------------------------------------------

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
  table.row('chunk loaded → first screen painted (median of 5, both panels)', fine(median(first)), `≤ ${GOALS.firstPaint} ms`, median(first) <= GOALS.firstPaint);
  table.row('  the same without the panels (for comparison)', fine(median(bare)), '—', true);
  table.row('opening at a block in the last tenth (95 %, median of 5)', fine(median(last)), `≤ ${GOALS.openLast} ms`, median(last) <= GOALS.openLast);

  const index = await page.evaluate((rounds) => window.readerBench.indexTimes(rounds), INDEX_ROUNDS);
  table.row(`chapter index, 6,000 blocks (median of ${INDEX_ROUNDS}; p95 ${fine(percentile(index, 0.95))})`, fine(median(index)), `≤ ${GOALS.index} ms`, median(index) <= GOALS.index);

  await until('the whole chapter drawn', () => page.evaluate(() => window.readerBench.allDrawnAt !== undefined));
  await page.waitForTimeout(1000);
  const scrolled = await page.evaluate((speed) => window.readerBench.scroll(speed), SCROLL_SPEED);
  const { gaps } = scrolled;
  const [p95, p99, most] = [percentile(gaps, 0.95), percentile(gaps, 0.99), Math.max(...gaps)];
  const seconds = gaps.reduce((sum, gap) => sum + gap, 0) / 1000;
  console.log(
    `scroll: ${Math.round(scrolled.distance).toLocaleString('en')} px in ${seconds.toFixed(1)} s, ${gaps.length} frames, median ${fine(median(gaps))}; ` +
      `${(gaps.filter((gap) => gap >= 1.5 * (1000 / 60)).length / gaps.length * 100).toFixed(1)} % of frames missed a refresh; ` +
      `${scrolled.typesetSeen} typeset formula parts came into view, ${scrolled.untypeset.length} untypeset${scrolled.untypeset.length > 0 ? ` (${scrolled.untypeset.slice(0, 8).join(', ')})` : ''}`,
  );
  // Frame times are read from the frames' own times, which the page gets to
  // a tenth of a millisecond: at 60 Hz they scatter around 16.67 ms, and a
  // frame on time may read 16.8 ms.
  table.row(`scroll at ${SCROLL_SPEED.toLocaleString('en')} px/s: frame time p95`, fine(p95), `≤ ${GOALS.frameP95} ms (clock ${CLOCK_MS} ms)`, p95 - CLOCK_MS <= GOALS.frameP95 + 1e-9);
  table.row('  frame time p99', fine(p99), `≤ ${GOALS.frameP99} ms`, p99 <= GOALS.frameP99);
  table.row('  longest frame', fine(most), `≤ ${GOALS.frameMost} ms`, most <= GOALS.frameMost);
  table.row('  formulas seen untypeset', String(scrolled.untypeset.length), '0', scrolled.untypeset.length === 0);
  // The current block followed the scroll: at the end the contents mark one
  // of the last articles.
  const markedArticle = Number(/^lx\.(\d+)\./.exec(scrolled.marked ?? '')?.[1] ?? 0);
  table.row('  contents entry marked at the end', scrolled.marked ?? 'none', `an article from ${LAST_ARTICLES_FROM}`, markedArticle >= LAST_ARTICLES_FROM);
  await page.close();

  const figures = await context.newPage();
  await figures.goto(`${address}/bench/reader.html?figures`);
  await until('the figures page', () => figures.evaluate(() => typeof window.readerBench.figureTimes === 'function'));
  // Once to warm what a shown figure has warmed.
  await figures.evaluate(() => window.readerBench.figureTimes(3));
  const figure = await figures.evaluate((rounds) => window.readerBench.figureTimes(rounds), FIGURE_ROUNDS);
  const cut = await figures.evaluate((rounds) => window.readerBench.cutTimes(rounds), CUT_ROUNDS);
  table.row(`five-panel figure evaluated and drawn (p95 of ${FIGURE_ROUNDS}; median ${fine(median(figure))})`, fine(percentile(figure, 0.95)), `≤ ${GOALS.figure} ms`, percentile(figure, 0.95) <= GOALS.figure);
  table.row(`graph cut (p95 of ${CUT_ROUNDS}; median ${median(cut).toFixed(2)} ms)`, `${percentile(cut, 0.95).toFixed(2)} ms`, `≤ ${GOALS.cut} ms`, percentile(cut, 0.95) <= GOALS.cut);
  await context.close();
}

// ---- The voice, in the program -----------------------------------------------

async function main() {
  const only = process.argv[2];
  if (only !== undefined && only !== 'reader' && only !== 'voice') throw new Error(`unknown part ${only}: reader or voice`);
  let served = null;
  let browser = null;
  try {
    browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
    if (only !== 'voice') {
      served = await serveBenchPage('reader.html', 'kelvra-bench-reader-');
      await readerTimings(browser, served.address);
    }
    if (only === 'reader') return;
    if (process.env.KELVRA_BIN) await voiceTimings(browser);
    else console.log('voice: not timed (set KELVRA_BIN to the kelvra program)');
  } finally {
    table.print();
    await browser?.close();
    served?.close();
  }
  if (table.missed) process.exitCode = 1;
}

// The recorded sample's chapter: its sentences' marks, per block.
const VOICED = { book: 'b28', chapter: '08', voice: 'eve' };
const HIGHLIGHT_SECONDS = 18;
// How long a clip plays before the next press: the clip after it has been
// fetched by then.
const PLAYED_MS = 800;

// Installed before the page's scripts: the start of every frame that runs
// while `window.voiceFrames.on` is set, with what the audio element and the
// text show at that moment (what the frame before painted).
function sampleVoiceFrames() {
  const frames = [];
  window.voiceFrames = { on: false, frames };
  const sample = () => {
    if (window.voiceFrames.on) {
      const audio = document.querySelector('audio[data-voice-audio]');
      const panel = document.querySelector('[data-voice-panel]');
      const block = panel?.getAttribute('data-voice-block') ?? '';
      const marked = block === '' ? [] : [...document.querySelectorAll(`[data-block="${block}"] mark.cx-voice-mark`)];
      frames.push({ ms: audio ? audio.currentTime * 1000 : -1, block, part: Number(panel?.getAttribute('data-voice-part') ?? -1), marked: marked.map((mark) => mark.textContent).join('') });
    }
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

// Presses a voice step `times` times in one go and answers how long the
// audio element took to play again (null if it did not) and whether a clip
// fetched after the press arrived before it played.
function pressVoiceStep([which, times]) {
  return new Promise((resolve) => {
    const audio = document.querySelector('audio[data-voice-audio]');
    const step = [...document.querySelectorAll('[data-voice-panel] .cx-voice-step')][which === 'next' ? 1 : 0];
    if (!audio || !step) {
      resolve(null);
      return;
    }
    const timer = setTimeout(() => resolve({ ms: null, fetched: false }), 5000);
    const started = performance.now();
    audio.addEventListener(
      'playing',
      () => {
        clearTimeout(timer);
        const playing = performance.now();
        const fetched = performance
          .getEntriesByType('resource')
          .some((entry) => new URL(entry.name).pathname === '/ipc/voice_clip' && entry.startTime >= started && entry.responseEnd <= playing);
        resolve({ ms: playing - started, fetched });
      },
      { once: true },
    );
    for (let press = 0; press < times; press += 1) step.click();
  });
}

// For each sentence after a block's first: the frame its mark was passed in
// and the frame the text's highlight had moved in, apart.
function highlightLags(frames, clips) {
  const lags = [];
  for (const [block, clip] of Object.entries(clips)) {
    for (const [mark, part] of clip.marcas) {
      if (part === 0) continue;
      const of = frames.map((frame, at) => ({ ...frame, at })).filter((frame) => frame.block === block);
      const passed = of.find((frame) => frame.ms >= mark);
      if (!passed) continue;
      const before = of.filter((frame) => frame.at < passed.at && frame.part === part - 1).at(-1)?.marked;
      const moved = of.find((frame) => frame.at > passed.at - 2 && frame.part >= part && frame.marked !== '' && frame.marked !== before);
      // What a frame's start shows, the frame before painted.
      if (moved) lags.push({ block, part, frames: Math.max(0, moved.at - 1 - passed.at) });
    }
  }
  return lags;
}

async function voiceTimings(browser) {
  const folders = new ProgramFolders('kelvra-bench-reader-', 'release');
  folders.environment.KELVRA_MEDIA_DIR = MEDIA;
  const program = folders.start();
  const context = await browser.newContext({ viewport: VIEWPORT, locale: LOCALE });
  try {
    const address = await program.address;
    const page = await context.newPage();
    await introAlreadySeen(page);
    await page.addInitScript(() => performance.setResourceTimingBufferSize(100_000));
    await page.addInitScript(sampleVoiceFrames);
    await page.goto(address);
    await page.getByRole('button', { name: /^(Biblioteca|Library)$/ }).first().click({ timeout: WAIT_MS });
    await page.getByRole('button', { name: /Álgebra passo a passo/ }).first().click({ timeout: WAIT_MS });
    await page.evaluate(() => {
      window.voiceFrames.on = true;
    });
    await page.getByRole('button', { name: /^(Ouvir o livro|Listen to the book)$/ }).click({ timeout: WAIT_MS });
    await until('the voice playing', () => page.evaluate(() => (document.querySelector('audio[data-voice-audio]')?.currentTime ?? 0) > 0.2));
    const reader = await page.evaluate(() => document.querySelector('[data-reader]')?.getAttribute('data-reader'));
    if (reader !== `${VOICED.book}/${VOICED.chapter}`) throw new Error(`the voice opened ${reader}, not ${VOICED.book}/${VOICED.chapter}`);
    await page.waitForTimeout(HIGHLIGHT_SECONDS * 1000);
    const frames = await page.evaluate(() => {
      window.voiceFrames.on = false;
      return window.voiceFrames.frames;
    });
    const voz = JSON.parse(readFileSync(join(WEB, `src/content/library/pt/${VOICED.book}/${VOICED.chapter}.voz.json`), 'utf8'));
    const lags = highlightLags(frames, voz.vozes[VOICED.voice]);

    // Cached: the next clip was fetched while this one played, the previous
    // one when it was played.
    const cached = [];
    for (let press = 0; press < VOICE_PRESSES; press += 1) {
      await page.waitForTimeout(PLAYED_MS);
      cached.push(await page.evaluate(pressVoiceStep, [press % 2 === 0 ? 'next' : 'previous', 1]));
    }
    // Uncached: two presses at once; the first one's clip starts nothing,
    // so the clip after it has not been fetched.
    const uncached = [];
    for (let press = 0; press < VOICE_PRESSES / 2; press += 1) {
      await page.waitForTimeout(PLAYED_MS);
      uncached.push(await page.evaluate(pressVoiceStep, ['next', 2]));
    }
    const failed = [...cached, ...uncached].filter((press) => press.ms === null).length;
    if (failed > 0) throw new Error(`${failed} presses of a voice step never played`);
    const waited = (presses) => `${presses.filter((press) => press.fetched).length} of ${presses.length} waited on a fetch`;
    console.log(`voice presses, cached: ${cached.map((press) => fine(press.ms)).join(', ')} (${waited(cached)})`);
    console.log(`voice presses, uncached: ${uncached.map((press) => fine(press.ms)).join(', ')} (${waited(uncached)})`);
    console.log(`highlight: ${lags.map((lag) => `${lag.block} sentence ${lag.part + 1} ${lag.frames} frame(s)`).join('; ') || 'no mark passed'}`);
    const [cachedP95, uncachedP95] = [percentile(cached.map((press) => press.ms), 0.95), percentile(uncached.map((press) => press.ms), 0.95)];
    table.row(`voice: previous/next sentence → playing, clip cached or prefetched (p95 of ${cached.length})`, fine(cachedP95), `≤ ${GOALS.voiceCached} ms`, cachedP95 <= GOALS.voiceCached);
    table.row(`voice: next sentence → playing, clip fetched on the press (p95 of ${uncached.length})`, fine(uncachedP95), `≤ ${GOALS.voiceUncached} ms`, uncachedP95 <= GOALS.voiceUncached);
    const latest = lags.length === 0 ? Infinity : Math.max(...lags.map((lag) => lag.frames));
    table.row(`voice: highlight after its mark (latest of ${lags.length} marks, frames)`, lags.length === 0 ? 'none seen' : String(latest), `≤ ${GOALS.highlightFrames} frame`, latest <= GOALS.highlightFrames);
  } finally {
    await context.close();
    await stopProgram(program.child);
    folders.remove();
  }
}

try {
  await main();
} catch (failure) {
  console.error(`reader timings: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
}
