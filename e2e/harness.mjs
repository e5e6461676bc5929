// What the end-to-end walks share: the real program served on loopback over
// fresh data and cache folders, Debian's headless chromium, and waiting for
// what the page shows.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const BIN = process.env.KELVRA_BIN;
const CHROMIUM = process.env.KELVRA_CHROMIUM ?? '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  // A synthetic camera, granted without asking, for the page capture.
  '--use-fake-device-for-media-stream',
  '--use-fake-ui-for-media-stream',
];
// How long the program may take to print its address, and any one step to
// show its result (the sanitizer build is slow).
const START_TIMEOUT_MS = 60_000;
export const STEP_TIMEOUT_MS = 30_000;

// Which build a run of the tested program is: "release" is the program as
// built (the corrector interface); "notebook" makes the test build run as
// the notebook build (its interface, closing and data folder).
const IDENTITIES = {
  release: null,
  notebook: 'com.kelvra.app.notebook',
};

// The process environment with the identity's variable set, or removed for
// the release identity.
export function identityEnvironment(identity, environment = process.env) {
  if (!(identity in IDENTITIES)) throw new Error(`Unknown identity ${JSON.stringify(identity)}`);
  const { KELVRA_TEST_APP_IDENTIFIER: _inherited, ...rest } = environment;
  const identifier = IDENTITIES[identity];
  return identifier === null ? rest : { ...rest, KELVRA_TEST_APP_IDENTIFIER: identifier };
}

// The program's folders and access token, kept across restarts so that a
// restarted program finds everything the student did.
export class ProgramFolders {
  constructor(prefix, identity) {
    if (!BIN) {
      console.error('Set KELVRA_BIN to the kelvra program to test.');
      process.exit(2);
    }
    this.folder = mkdtempSync(join(tmpdir(), prefix));
    // The program started; a walk may run a copy of it from another folder.
    this.program = BIN;
    this.token = randomBytes(16).toString('hex');
    // The program's own Downloads folder, named the way xdg-user-dirs names
    // it, so that no walk saves into the user's.
    this.downloads = join(this.folder, 'downloads');
    mkdirSync(join(this.folder, 'config'));
    writeFileSync(join(this.folder, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${this.downloads}"\n`);
    this.environment = {
      ...identityEnvironment(identity),
      XDG_DATA_HOME: join(this.folder, 'data'),
      XDG_CACHE_HOME: join(this.folder, 'cache'),
      XDG_CONFIG_HOME: join(this.folder, 'config'),
      KELVRA_SERVE_TOKEN: this.token,
      ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
    };
  }

  // `files` are handed to the program as a desktop hands it the files it
  // opens: as arguments after its options.
  start(files = []) {
    const child = spawn(this.program, ['--serve', '--port', '0', ...files], {
      env: this.environment,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const address = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('The program printed no address.')), START_TIMEOUT_MS);
      const lines = createInterface({ input: child.stdout });
      lines.once('line', (line) => {
        clearTimeout(timer);
        resolve(line.trim());
      });
      child.once('exit', (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`The program ended before printing its address (${code ?? signal}).`));
      });
    });
    return { child, address };
  }

  remove() {
    rmSync(this.folder, { recursive: true, force: true });
  }
}

export async function stopProgram(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGKILL');
  await ended;
}

// What the released program stores once its introduction film has been
// seen or skipped (the film's version).
const INTRO_SEEN = ['kelvra-intro-seen', '0.1'];

// Makes the page a returning student's: the introduction film, which plays
// on a first start, counts as seen. Call before the page loads.
export function introAlreadySeen(page) {
  return page.addInitScript(([key, value]) => localStorage.setItem(key, value), INTRO_SEEN);
}

// `flags` are added to the walks' own (a timing run lets audio play unasked).
export function launchBrowser(flags = []) {
  return chromium.launch({ executablePath: CHROMIUM, headless: false, args: [...CHROMIUM_FLAGS, ...flags] });
}

// Polls until `check` answers true; fails with the last answer's description.
export async function until(what, check) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last === true) return;
    } catch (failure) {
      last = failure;
    }
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what} (last: ${String(last?.message ?? last)})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The focused element, as a screen reader would name it: its tag, then its
// name.
export function focusedName(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    return focused ? `${focused.tagName} ${focused.getAttribute('aria-label') ?? focused.textContent?.trim()}` : 'none';
  });
}

// Waits until the focus is on the element named `name` (as focusedName says).
export async function focusOn(page, what, name) {
  await until(`${what} focused`, async () => {
    const focused = await focusedName(page);
    return focused === name || `focus on ${focused}`;
  });
}

// The LaTeX sources that KaTeX typeset inside a region.
export async function texIn(locator) {
  return locator.evaluateAll((elements) =>
    elements.flatMap((element) =>
      [...element.querySelectorAll('annotation[encoding="application/x-tex"]')].map((node) => node.textContent),
    ),
  );
}

export async function expectTex(what, locator, tex) {
  await until(what, async () => {
    const found = await texIn(locator);
    return found.includes(tex) || `found ${JSON.stringify(found)}`;
  });
}

// Waits until the text of `locator` contains `wanted`.
export async function expectText(what, locator, wanted) {
  await until(what, async () => {
    const text = (await locator.textContent().catch(() => null)) ?? '';
    return text.includes(wanted) || `found ${JSON.stringify(text)}`;
  });
}

export function step(name) {
  console.log(`• ${name}`);
}

// A JPEG of noise (so that it does not compress away) drawn in the page.
// With `grain` below 256 the noise is that many grey levels around a light
// paper, which compresses about as a photograph of a page does.
export async function drawnJpeg(page, width, height, seed, grain = 256) {
  const base64 = await page.evaluate(
    async ([width, height, seed, grain]) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      const pixels = context.createImageData(width, height);
      let state = seed;
      const paper = 255 - grain;
      for (let at = 0; at < pixels.data.length; at += 1) {
        state = (state * 1103515245 + 12345) >>> 0;
        pixels.data[at] = at % 4 === 3 ? 255 : paper + (((state >>> 24) * grain) >>> 8);
      }
      context.putImageData(pixels, 0, 0);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.95));
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let binary = '';
      for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      return btoa(binary);
    },
    [width, height, seed, grain],
  );
  return Buffer.from(base64, 'base64');
}

// From the page's first script on, keeps the first time (performance.now()
// of the frame that paints it) each text of the page was shown, even for a
// moment, so that a walk can ask about a screen that has already passed and
// a timing run can read when something appeared. Call before the page loads.
export async function recordShownTexts(page) {
  await page.addInitScript(() => {
    const shown = new Map();
    window.__kelvraShown = shown;
    const pending = new Set();
    const note = (node) => {
      const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
      if (!(element instanceof Element)) return;
      for (const each of [element, ...element.querySelectorAll('*')]) {
        const text = each.textContent?.trim();
        if (text && text.length <= 2000 && !shown.has(text) && !pending.has(text)) pending.add(text);
      }
    };
    const painted = () => {
      const at = performance.now();
      for (const text of pending) if (!shown.has(text)) shown.set(text, at);
      pending.clear();
    };
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === 'characterData') note(record.target);
        for (const node of record.addedNodes) note(node);
      }
      if (pending.size > 0) requestAnimationFrame(painted);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
}

// When a shown text holding `text` first appeared (see recordShownTexts), or
// null when none did.
export function shownAt(page, text) {
  return page.evaluate((wanted) => {
    let first = null;
    for (const [shown, at] of window.__kelvraShown ?? []) {
      if (shown.includes(wanted) && (first === null || at < first)) first = at;
    }
    return first;
  }, text);
}

// Forgets every text shown so far, so that the next appearance counts again.
export function forgetShownTexts(page) {
  return page.evaluate(() => window.__kelvraShown?.clear());
}

// An item read as the window reads it. A review the window started may hold
// the computation a moment on a loaded machine; "busy" keeps the request,
// so it is asked again.
export async function readMathItem(page, token, args) {
  let item = null;
  await until('the item read', async () => {
    try {
      item = await ipc(page, token, 'read_math_item', args);
      return true;
    } catch (failure) {
      if (!String(failure?.message).includes('"computation_busy"')) throw failure;
      return 'computation busy';
    }
  });
  return item;
}

// One command sent from the page as its own bridge sends it.
export function ipc(page, token, name, args) {
  return page.evaluate(
    async ([name, args, token]) => {
      const response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json', 'X-Kelvra-Token': token },
        body: JSON.stringify({ args }),
      });
      const text = await response.text();
      if (!response.ok) throw new Error(`${name}: ${text}`);
      return text === '' ? null : JSON.parse(text);
    },
    [name, args, token],
  );
}

// The corrector's side column.
export function places(page) {
  return page.getByRole('navigation', { name: 'Places' });
}

export async function pagesListed(page, token) {
  const listed = await ipc(page, token, 'list_page_markings', {});
  return Array.isArray(listed) ? listed.length : 0;
}

// A page typed on the keyboard from "Today", kept line by line.
export async function typePage(page, token, lines) {
  const before = await pagesListed(page, token);
  await places(page).getByRole('button', { name: 'Today' }).click();
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
  await page.getByRole('button', { name: 'Keyboard' }).click();
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
  for (const [at, line] of lines.entries()) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await page.getByLabel(`Line ${at + 2} · writing`).waitFor();
  }
  await until('the typed page listed', async () => (await pagesListed(page, token)) === before + 1 || 'not yet');
}

// The first notebook, its document and its items as the service answers them.
export async function documentOf(page, token) {
  const listed = await ipc(page, token, 'list_notebooks', {});
  const notebooks = Array.isArray(listed) ? listed : listed.notebooks ?? listed.items;
  const notebookId = notebooks[0].id ?? notebooks[0].notebook?.id;
  const view = await ipc(page, token, 'open_notebook', { notebookId });
  return { notebookId, view, documentId: view.mathDocument?.document?.id ?? null };
}

// Types statements into the source panel and opens their review.
export async function reviewStatements(page, text) {
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('textbox', { name: 'Transcription' }).fill(text);
  await source.getByRole('button', { name: 'Review mathematics' }).click();
  await source.getByRole('list', { name: 'Items to review' }).waitFor();
  return source;
}

// From the desk, opens the notebook worked in last.
export async function openLatestNotebook(page) {
  await page.getByRole('heading', { name: 'A place for mathematical thought' }).waitFor();
  await page.getByRole('button', { name: /YOUR LATEST INVESTIGATION/ }).click();
}

// Runs one walk against a fresh program of the given identity ("notebook"
// or "release") and browser page and reports it; answers when it is done.
// The walk gets {page, folders, address, restart}: `address` is the running
// program's; `restart()` kills the program, starts it again on the same
// folders and answers the new address (what fails on the page left open on
// the killed program, until it navigates, is not counted). On a failure the typeset LaTeX and
// the alerts of the page are printed (and a screenshot taken to the path in
// KELVRA_E2E_SHOT).
//
// Unless `options.firstStart` is true, the introduction film counts as seen.
// Marks in each document of the page whether it has asked to be reloaded:
// the navigation API announces a reload the moment the page asks for it, so
// a walk can tell a reload on its way from none coming.
function markAskedReloads(page) {
  return page.addInitScript(() => {
    window.kelvraE2eReloadAsked = false;
    window.navigation?.addEventListener('navigate', (event) => {
      if (event.navigationType === 'reload') window.kelvraE2eReloadAsked = true;
    });
  });
}

export function runWalk(name, prefix, identity, walk, options = {}) {
  const main = async () => {
    const folders = new ProgramFolders(prefix, identity);
    let program = folders.start();
    const browser = await launchBrowser();
    const failures = [];
    const page = await browser.newPage({ viewport: { width: 1440, height: 960 } });
    try {
      let programGone = false;
      page.on('pageerror', (error) => {
        if (!programGone) failures.push(`page error: ${error.message}`);
        else console.log(`after the program stopped: ${error.message}`);
      });
      page.on('framenavigated', (frame) => {
        if (frame === page.mainFrame()) programGone = false;
      });
      page.setDefaultTimeout(STEP_TIMEOUT_MS);
      await markAskedReloads(page);
      if (!options.firstStart) await introAlreadySeen(page);
      const restart = async () => {
        // On the desktop the window closes with its program. Here the page
        // stays open on the killed program until the walk opens the new one,
        // and may go on asking for a screen it loads later: what fails there
        // fails where no student's window can, so it is not counted.
        programGone = true;
        await stopProgram(program.child);
        program = folders.start();
        return program.address;
      };
      await walk({ page, folders, address: await program.address, restart });
    } catch (failure) {
      console.error(`shown: ${JSON.stringify(await texIn(page.locator('body')).catch(() => []))}`);
      console.error(`alerts: ${JSON.stringify(await page.getByRole('alert').allTextContents().catch(() => []))}`);
      if (process.env.KELVRA_E2E_SHOT) await page.screenshot({ path: process.env.KELVRA_E2E_SHOT, fullPage: true });
      throw failure;
    } finally {
      await browser.close();
      await stopProgram(program.child);
      folders.remove();
    }
    if (failures.length > 0) throw new Error(failures.join('\n'));
    console.log(`${name} end-to-end: passed`);
  };
  // Walks of one file may follow each other by awaiting this.
  return main().catch((failure) => {
    console.error(`${name} end-to-end: FAILED\n${failure?.stack ?? failure}`);
    process.exit(1);
  });
}
