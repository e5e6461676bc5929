// End-to-end check of accessibility with axe-core, against the real program
// served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/accessibility.e2e.mjs
//
// The corrector's main screens (Today and the page list once a page starts
// with a power with a fraction, the keyboard page with a marked line,
// the corrected page, the library and its reader, a lesson, help) are
// checked in the light and the dark scheme, as the computer sets it, wide
// and narrow, on one program and one browser. Then the notebook: a blank
// page and each workspace with a typical item open (connected algebra,
// functions, geometry, logic, integers, sequences, counting, probability,
// data), in the light and the dark mode its own control sets (the notebook
// keeps the mode the student chose). Any critical or serious violation
// fails the walk, and so does a screen whose headings skip a level, and a
// screen change after which the focus is left on the page's body.
//
// On the way it walks the keyboard's own roads: the typed line's focus ring
// seen at 3:1 in both schemes, × then typing the correction (the keys go into
// the typed line, "Undo" one Tab away puts the line back and focuses it), a
// screen chosen from the wide column focusing its heading, and in a narrow
// notebook "Start thinking" focusing its heading, the dimmed stage being no
// second "Close panel", and "Use mathematics" closing the source drawer and
// focusing the new item's heading, in view. "Review mathematics" and the
// Numbers editor's "Review", pressed from the keyboard at both widths, keep
// the focus while they work. The margin's "Why?" chips and the side column's
// width handle are measured as targets. The notebook's desk reflows at
// 320 pixels: no sideways scroll, nothing of its bar or heading cut off.
// A construction's "Review" keeps the focus in view as its review is drawn
// above it. A scalar item's Working with saved steps, and the path so far
// beside it (in the Ask drawer when narrow, under a bar of areas it leaves
// uncovered), are audited wide and narrow for violations of any impact, the
// path's entries whole within their panel.
import { readFileSync } from 'node:fs';
import { STEP_TIMEOUT_MS, drawnJpeg, focusOn, focusedName, introAlreadySeen, runWalk, step, until } from './harness.mjs';
import { mathLinesAnswer, PageReaderFake, TEXT_PATH } from './page_reader_fake.mjs';

const AXE = readFileSync(new URL('../web/node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const WIDE = { width: 1280, height: 800 };
const NARROW = { width: 420, height: 800 };
const FAILING_IMPACTS = new Set(['critical', 'serious']);
// Rules that fail whatever axe rates them: a screen without a first heading,
// one that skips a level, or a heading without a name cannot be walked by its
// headings.
const FAILING_RULES = new Set(['page-has-heading-one', 'heading-order', 'empty-heading']);
// A page whose second line is wrong, so that the keyboard page shows a mark.
const LINES = ['2x+1=5', '2x=6'];
// The first line of a page shown typeset in the column's recent pages and
// the page list: a power with a fraction, whose names must hold what they
// show.
const POWER_LINE = 'y^(2/3) >= 9';
// A photographed page the fake reader reads, its second line wrong: the
// photograph's frame shows its ring.
const PHOTOGRAPHED = ['2x + 1 = 5', '2x = 5 + 1', 'x = 3'];
const reader = new PageReaderFake({ [TEXT_PATH]: (count) => mathLinesAnswer(PHOTOGRAPHED, `fake-axe-${count}`) });
const readerOrigin = await reader.listen();

// Violations known to belong to work in progress elsewhere, as rule and a
// part of the element's selector. Each says what removes it.
const KNOWN = [];

function known(rule, target) {
  return KNOWN.some((entry) => entry.rule === rule && target.includes(entry.selector));
}

// Runs axe over the whole document and answers its critical and serious
// violations (with `every`, those of any impact) as lines of text, the known
// ones left out.
async function violations(page, { every = false } = {}) {
  const loaded = await page.evaluate(() => typeof window.axe === 'object');
  if (!loaded) await page.evaluate(AXE);
  const found = await page.evaluate(async () => {
    // Target size (24 px) is off in axe by default; a pointer that must aim
    // is a barrier, so it is on here.
    const result = await window.axe.run(document, { resultTypes: ['violations'], rules: { 'target-size': { enabled: true } } });
    return result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      nodes: violation.nodes.map((node) => ({ target: node.target.join(' '), impact: node.impact, summary: node.failureSummary })),
    }));
  });
  const lines = [];
  for (const violation of found) {
    for (const node of violation.nodes) {
      if (!every && !FAILING_IMPACTS.has(node.impact ?? violation.impact) && !FAILING_RULES.has(violation.id)) continue;
      if (known(violation.id, node.target)) continue;
      lines.push(`${violation.id} (${node.impact ?? violation.impact}) ${node.target}: ${String(node.summary).replace(/\s+/g, ' ')}`);
    }
  }
  return lines;
}

// Sets the computer's colour scheme and waits until the page has repainted
// itself in it.
async function scheme(page, mode) {
  await page.emulateMedia({ colorScheme: mode });
  await until(`the ${mode} scheme`, async () => (await page.evaluate(() => document.documentElement.dataset.colorMode)) === mode || 'not yet');
}

// Targets a pointer aims at, measured as drawn (WCAG 2.5.8, 24 pixels): each
// margin "Why?" chip is at least 24 by 24, and the side column's width handle,
// narrower than that, keeps every other target more than 12 pixels from its
// middle line, so that a 24-pixel round about it touches none.
const TARGET_PX = 24;
function measuredTargets(page) {
  return page.evaluate((least) => {
    const drawn = (element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.height > 0;
    };
    const named = (element) => (element.getAttribute('aria-label') ?? element.textContent ?? '').trim().slice(0, 60);
    const chips = [...document.querySelectorAll('button')]
      .filter((chip) => drawn(chip) && named(chip).endsWith('Why?'))
      .map((chip) => ({ name: named(chip), width: chip.getBoundingClientRect().width, height: chip.getBoundingClientRect().height }));
    const handle = document.querySelector('.cx-side-handle');
    if (handle === null || !drawn(handle)) return { chips, handle: null, crowded: [] };
    const box = handle.getBoundingClientRect();
    const middle = box.left + box.width / 2;
    const targets = [...document.querySelectorAll('a[href], button, input, select, textarea, [role="button"], [role="tab"], [tabindex]:not([tabindex="-1"])')];
    const crowded = targets
      .filter((target) => target !== handle && drawn(target))
      .map((target) => {
        const r = target.getBoundingClientRect();
        const across = Math.max(r.left - middle, middle - r.right, 0);
        const along = Math.max(r.top - box.bottom, box.top - r.bottom, 0);
        return { name: named(target), distance: Math.hypot(across, along) };
      })
      .filter((target) => box.width < least && target.distance <= least / 2);
    return { chips, handle: { width: box.width }, crowded };
  }, TARGET_PX);
}

async function targetsLargeEnough(page, screen, failures) {
  const { chips, crowded } = await measuredTargets(page);
  for (const chip of chips) {
    if (chip.width < TARGET_PX || chip.height < TARGET_PX) failures.push(`${screen}: the chip "${chip.name}" is ${chip.width.toFixed(1)}×${chip.height.toFixed(1)} px`);
  }
  for (const target of crowded) failures.push(`${screen}: "${target.name}" is ${target.distance.toFixed(1)} px from the middle of the column's width handle`);
}

// Checks the screen as it stands in both schemes; failures are gathered so
// that one run lists every screen's.
async function audit(page, screen, failures) {
  await targetsLargeEnough(page, screen, failures);
  for (const mode of ['light', 'dark']) {
    await scheme(page, mode);
    for (const line of await violations(page)) {
      failures.push(`${screen}, ${mode}: ${line}`);
      console.log(`  ${mode}: ${line}`);
    }
  }
  await scheme(page, 'light');
}

// The same, for violations of any impact.
async function auditEvery(page, screen, failures) {
  for (const mode of ['light', 'dark']) {
    await scheme(page, mode);
    for (const line of await violations(page, { every: true })) {
      failures.push(`${screen}, ${mode}: ${line}`);
      console.log(`  ${mode}: ${line}`);
    }
  }
  await scheme(page, 'light');
}

function report(failures) {
  if (failures.length > 0) throw new Error(`${failures.length} accessibility violations:\n${failures.join('\n')}`);
}

const places = (page) => page.getByRole('navigation', { name: 'Places' });

// After a screen change the focus is somewhere on the page, never left on
// its body (where a keyboard or screen-reader user would be lost).
async function focusNotOnBody(page, what) {
  await until(`the focus placed after ${what}`, async () => {
    const focused = await focusedName(page);
    return !focused.startsWith('BODY') || `focus on ${focused.slice(0, 60)}`;
  });
}

// The contrast of the focused element's outline against the ground it is
// drawn on, in the scheme shown; null when it draws no outline.
function focusRingContrast(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (!(focused instanceof HTMLElement)) return null;
    const style = getComputedStyle(focused);
    if (style.outlineStyle === 'none' || parseFloat(style.outlineWidth) < 1) return null;
    const rgb = (text) => {
      const found = text.match(/[\d.]+/g)?.map(Number) ?? [0, 0, 0, 0];
      return { r: found[0], g: found[1], b: found[2], a: found.length > 3 ? found[3] : 1 };
    };
    const ring = rgb(style.outlineColor);
    if (ring.a < 0.5) return 0;
    let ground = null;
    for (let node = focused.parentElement; node && !ground; node = node.parentElement) {
      const colour = rgb(getComputedStyle(node).backgroundColor);
      if (colour.a > 0.5) ground = colour;
    }
    ground ??= rgb(getComputedStyle(document.body).backgroundColor);
    const luminance = ({ r, g, b }) =>
      [r, g, b].map((c) => c / 255).map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const [high, low] = [luminance(ring), luminance(ground)].sort((x, y) => y - x);
    return (high + 0.05) / (low + 0.05);
  });
}

// A page of its own, with its own storage and history, opened on Today: the
// program reopens the screen left last, and a narrow screen's way back is
// not the same on every screen.
async function onToday(page, size) {
  const context = await page.context().browser().newContext({ viewport: size });
  const fresh = await context.newPage();
  fresh.setDefaultTimeout(STEP_TIMEOUT_MS);
  await introAlreadySeen(fresh);
  return fresh;
}

async function lesson(page, at, failures) {
  step(`${at}: a lesson`);
  await places(page).getByRole('button', { name: 'Learn' }).click();
  // Wide, the course shows the way chosen with a button to change it;
  // narrow, it offers the ways at once.
  const change = page.getByRole('button', { name: 'Change', exact: true }).first();
  const choose = page.getByRole('button', { name: 'Choose Through problems' });
  await change.or(choose).first().waitFor();
  if (await change.isVisible()) await change.click();
  await choose.click();
  await page.getByRole('button', { name: /The balanced scale$/ }).first().click();
  await page.getByRole('heading', { name: 'The balanced scale', level: 1 }).waitFor();
  // A new screen's focus is on its own heading, not the course column's.
  await focusOn(page, 'the lesson heading', 'H1 The balanced scale');
  await audit(page, `${at} lesson`, failures);
  await page.context().close();
}

async function corrector(first, address, size, failures) {
  const at = size === WIDE ? 'wide' : 'narrow';
  const open = async () => {
    const page = await onToday(first, size);
    await page.goto(address);
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    return page;
  };

  let page = await open();
  if (size === WIDE) {
    // From here on the column's recent pages and the page list show this
    // page's first line typeset, a power with a fraction in it: each names
    // it by the words it shows.
    step(`${at}: a page that starts with a power with a fraction`);
    await page.getByRole('button', { name: 'Keyboard' }).click();
    await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
    await page.keyboard.type(POWER_LINE);
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 2 · writing').waitFor();
    await page.context().close();
    page = await open();
  }
  step(`${at}: Today`);
  await audit(page, `${at} Today`, failures);
  step(`${at}: the page list, audited for violations of any impact`);
  await places(page).getByRole('button', { name: /^Notebook/ }).click();
  await page.locator('.cx-list').waitFor();
  await until('the page of a power listed typeset', async () => (await page.locator('.cx-list .cx-first-line .katex').count()) > 0 || 'not yet');
  await auditEvery(page, `${at} page list`, failures);
  await page.context().close();
  page = await open();
  if (size === WIDE) {
    // A screen chosen from the column from the keyboard takes the focus on
    // its own heading, which a screen reader then says.
    step(`${at}: a screen chosen from the column`);
    await places(page).getByRole('button', { name: 'Library' }).focus();
    await page.keyboard.press('Enter');
    await focusOn(page, 'the library chosen from the column', 'H1 The books, in English');
    await page.context().close();
    page = await open();
  }

  step(`${at}: the keyboard page with a marked line`);
  await page.getByRole('button', { name: 'Keyboard' }).click();
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
  for (const [line, text] of LINES.entries()) {
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await page.getByLabel(`Line ${line + 2} · writing`).waitFor();
  }
  // The second line's mark: a chip in the wide page's margin, a mark under
  // the line in the narrow one.
  await page.locator('.cx-sheet-line button:has-text("Wrong"), .cx-mark-wrong').first().waitFor();
  if (size === WIDE) {
    // The screen where both targets stand: the margin's chips and the handle.
    const { chips, handle } = await measuredTargets(page);
    if (chips.length === 0 || handle === null) failures.push(`wide keyboard page: ${chips.length} "Why?" chips and ${handle === null ? 'no' : 'a'} width handle measured`);
  }
  await audit(page, `${at} keyboard page`, failures);
  // The typed line, reached from the keyboard, shows its focus at 3:1 in
  // both schemes.
  const typedLine = page.locator('[data-typed-line]');
  await page.getByRole('button', { name: 'Take line 2 off the page' }).focus();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  await typedLine.focus();
  for (const mode of ['light', 'dark']) {
    await scheme(page, mode);
    const ratio = await focusRingContrast(page);
    if (!(ratio >= 3)) failures.push(`${at} keyboard page, ${mode}: the typed line's focus ring stands at ${ratio === null ? 'nothing' : ratio.toFixed(2)}:1`);
  }
  await scheme(page, 'light');
  // Enter on a line's × takes the line off; the focus goes back to the typed
  // line, and the correction typed there (spaces and all) presses nothing.
  step(`${at}: × then typing the correction`);
  await page.getByRole('button', { name: 'Take line 2 off the page' }).focus();
  await page.keyboard.press('Enter');
  await until('the focus back on the typed line', async () => (await typedLine.evaluate((field) => field === document.activeElement)) || `focus on ${await focusedName(page)}`);
  await page.keyboard.type('2x = 4');
  await until('the correction in the typed line', async () => ((await typedLine.textContent()) === '2x = 4') || `typed ${await typedLine.textContent()}`);
  if ((await page.getByRole('button', { name: 'Take line 2 off the page' }).count()) > 0) failures.push(`${at} keyboard page: a key typed after × put the line back`);
  // "Undo" is one Tab away, and puts the line back with the focus on it.
  await page.keyboard.press('Tab');
  await focusOn(page, 'undo one Tab after the typed line', 'BUTTON Undo');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Take line 2 off the page' }).waitFor();
  await until('the line put back focused', async () =>
    (await page.evaluate(() => document.activeElement?.matches('.cx-kept-line, .cx-sheet-line') ?? false)) || `focus on ${await focusedName(page)}`,
  );
  await until('the line said to be back', async () => (await page.locator('[aria-live]').allTextContents()).some((text) => text.includes('Line 2 is back on the page.')) || 'not said');

  step(`${at}: the corrected page`);
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
  await page.locator('.cx-marked').waitFor();
  await focusNotOnBody(page, 'the corrected page opened');
  await audit(page, `${at} corrected page`, failures);
  await page.context().close();

  await lesson(await open(), at, failures);

  step(`${at}: a photographed page`);
  page = await open();
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Choose a photograph' }).first().click();
  await (await chooser).setFiles({ name: 'page.jpg', mimeType: 'image/jpeg', buffer: await drawnJpeg(page, 1200, 900, 7) });
  await page.getByRole('heading', { name: 'The mistake is on line 2' }).waitFor();
  await page.locator('.cx-photo-ring-number').first().waitFor();
  await focusNotOnBody(page, 'the photographed page read');
  // The frame's name starts with what is seen on it: the ring's number.
  const frame = page.locator('button.cx-photo-frame').first();
  if ((await frame.count()) > 0) {
    const rings = (await frame.locator('.cx-photo-ring-number').allTextContents()).join(' ');
    const name = (await frame.getAttribute('aria-label')) ?? '';
    if (!name.startsWith(rings)) failures.push(`${at} photographed page: the frame is named "${name}", not after its rings "${rings}"`);
  }
  await audit(page, `${at} photographed page`, failures);
  await page.context().close();

  step(`${at}: the library and a book's reader`);
  page = await open();
  await toLibrary(page, size);
  await page.locator('.cx-library').waitFor();
  await focusNotOnBody(page, 'the library opened');
  await audit(page, `${at} library`, failures);
  await page.getByRole('button', { name: /^Cover: / }).first().click();
  await page.getByRole('button', { name: 'Start reading' }).click();
  await page.locator('[data-reader]').waitFor();
  // The reader takes the focus (its heading, or where the reading is), never
  // leaving it on the page's body.
  await until('the reader focused', async () => {
    const focused = await focusedName(page);
    return (!focused.startsWith('BODY ') && (await page.evaluate(() => document.querySelector('[data-reader]')?.closest('main')?.contains(document.activeElement) ?? false))) || `focus on ${focused.slice(0, 80)}`;
  });
  await audit(page, `${at} reader`, failures);
  await page.context().close();

  step(`${at}: help`);
  page = await open();
  await toHelp(page, size);
  await page.getByRole('heading', { level: 1 }).first().waitFor();
  await focusNotOnBody(page, 'help opened');
  await audit(page, `${at} help`, failures);
  await page.context().close();
}

// Wide, the library and help are places of the side column; narrow, the
// library is a tab of Learn and help a card of Me.
async function toLibrary(page, size) {
  if (size === WIDE) {
    await places(page).getByRole('button', { name: 'Library' }).click();
    return;
  }
  await places(page).getByRole('button', { name: 'Learn' }).click();
  await page.getByRole('tab', { name: 'Library' }).click();
}

async function toHelp(page, size) {
  if (size === WIDE) {
    await places(page).getByRole('button', { name: 'Help' }).click();
    return;
  }
  await page.getByRole('button', { name: 'Me', exact: true }).click();
  await page.getByRole('button', { name: /^Help/ }).click();
}

// The notebook's colour mode, switched with its own control in the bar, and
// the page repainted in it.
async function notebookMode(page, mode) {
  const now = await page.evaluate(() => document.documentElement.dataset.colorMode);
  if (now !== mode) {
    await page.getByRole('button', { name: mode === 'dark' ? 'Use dark mode' : 'Use light mode' }).click();
  }
  await until(`the notebook in ${mode} mode`, async () => (await page.evaluate(() => document.documentElement.dataset.colorMode)) === mode || 'not yet');
}

async function auditNotebook(page, screen, failures, options = {}) {
  for (const mode of ['light', 'dark']) {
    await notebookMode(page, mode);
    for (const line of await violations(page, options)) {
      failures.push(`${screen}, ${mode}: ${line}`);
      console.log(`  ${mode}: ${line}`);
    }
  }
  await notebookMode(page, 'light');
}

const source = (page) => page.getByRole('complementary', { name: 'Original thought' });

// The editor of a family tab of the source panel.
async function family(page, tab, region) {
  await source(page).getByRole('tab', { name: tab, exact: true }).click();
  const editor = source(page).getByRole('region', { name: region, exact: true });
  await editor.waitFor();
  return editor;
}

// A button that starts work pressed from the keyboard: while it works it
// keeps the focus, so once `produced` shows, the focus is still on the button
// or in what the work produced, never on the page's body; with `inView`, it
// also stands in view.
async function pressKeepingFocus(page, what, button, produced, { inView = false } = {}) {
  const pressed = await button.elementHandle();
  await pressed.focus();
  await page.keyboard.press('Enter');
  await produced.waitFor();
  await until(`the focus kept by ${what}`, async () => {
    const kept = await pressed.evaluate((element) => element.isConnected && element === document.activeElement);
    const inProduced = await produced.evaluate((element) => element.contains(document.activeElement)).catch(() => false);
    return kept || inProduced || `focus on ${(await focusedName(page)).slice(0, 80)}`;
  });
  if (inView) await until(`the focus kept by ${what} in view`, () => focusInView(page));
  await pressed.dispose();
}

// The focused element stands within the window and within every box that
// scrolls or clips it (a dialog's body); true, or where it stands.
function focusInView(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (!(focused instanceof HTMLElement) || focused === document.body) return 'no focus';
    const box = focused.getBoundingClientRect();
    const boxes = [{ top: 0, bottom: window.innerHeight, left: 0, right: window.innerWidth, name: 'the window' }];
    for (let node = focused.parentElement; node && node !== document.body; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (/(auto|scroll|hidden|clip)/.test(`${style.overflowX} ${style.overflowY}`)) {
        const r = node.getBoundingClientRect();
        boxes.push({ top: r.top, bottom: r.bottom, left: r.left, right: r.right, name: node.className });
      }
    }
    const out = boxes.find((r) => box.top < r.top - 0.5 || box.bottom > r.bottom + 0.5 || box.left < r.left - 0.5 || box.right > r.right + 0.5);
    return out ? `the focus at ${Math.round(box.top)}–${Math.round(box.bottom)} is out of ${out.name} (${Math.round(out.top)}–${Math.round(out.bottom)})` : true;
  });
}

// Typed statements reviewed on the source's algebra tab (another family's
// tab may be open from the item before), "Review mathematics" pressed from
// the keyboard.
async function typed(page, text) {
  const panel = source(page);
  await panel.getByRole('tab', { name: 'Algebra', exact: true }).click();
  await panel.getByRole('textbox', { name: 'Transcription' }).fill(text);
  await pressKeepingFocus(page, '"Review mathematics"', panel.getByRole('button', { name: 'Review mathematics' }), panel.getByRole('list', { name: 'Items to review' }));
  return panel;
}

// The Numbers editor's "Review" pressed from the keyboard, which keeps the
// focus while the integers are reviewed.
async function integersReviewed(page) {
  const editor = await family(page, 'Numbers', 'New Numbers item');
  await editor.getByRole('textbox', { name: 'Integers' }).fill('a = 240, b = 46');
  await pressKeepingFocus(page, 'the Numbers editor\'s "Review"', editor.getByRole('button', { name: 'Review', exact: true }), editor.getByRole('region', { name: 'Reviewed integers' }));
  return editor;
}

// A typical item of each workspace, made as a student makes it; each answers
// the workspace once it shows the item.
const WORKSPACES = [
  [
    'connected algebra',
    async (page) => {
      await (await typed(page, 'x + y = 3\nx - y = 1')).getByRole('button', { name: 'Use mathematics' }).click();
      await itemHeadingFocused(page, 'wide notebook');
      await page.getByRole('button', { name: 'Connect items' }).click();
      const editor = page.getByRole('dialog', { name: 'Connect items' });
      for (const label of ['x + y = 3', 'x - y = 1']) await editor.getByRole('checkbox', { name: label }).check();
      await editor.getByRole('button', { name: 'Review connection' }).click();
      await editor.getByRole('button', { name: 'Connect with these roles and letters' }).click();
      await editor.waitFor({ state: 'detached' });
      const workspace = page.locator('.connected-workspace');
      await workspace.getByRole('button', { name: 'New system' }).click();
      const system = workspace.getByRole('region', { name: 'New system' });
      await system.getByRole('button', { name: 'Review system' }).click();
      await system.getByRole('button', { name: 'Save system' }).click();
      await workspace.locator('.connected-result').waitFor();
      return workspace;
    },
  ],
  [
    'functions',
    async (page) => {
      await (await typed(page, 'f(x) = x^2 - 1')).getByRole('button', { name: 'Use mathematics' }).click();
      await page.locator('.scalar-workspace').getByRole('button', { name: 'Study as a function' }).click();
      const editor = page.getByRole('dialog', { name: 'Study as a function' });
      await editor.getByRole('button', { name: 'Review', exact: true }).click();
      await editor.getByRole('region', { name: 'Reviewed function' }).waitFor();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      await editor.waitFor({ state: 'detached' });
      return page.locator('.function-workspace');
    },
  ],
  [
    'geometry',
    async (page) => {
      await page.getByRole('button', { name: 'Add mathematics' }).first().click();
      await page.getByRole('menuitem', { name: 'Construction', exact: true }).click();
      const editor = page.getByRole('dialog', { name: 'New construction' });
      await editor.getByRole('textbox', { name: 'Title' }).fill('Three points');
      for (const [index, [label, x, y]] of [['A', '0', '0'], ['B', '1', '1'], ['C', '2', '0']].entries()) {
        await editor.getByRole('button', { name: 'Add object' }).click();
        const row = editor.locator('.geometry-object-row').nth(index);
        await row.getByRole('textbox', { name: 'Label' }).fill(label);
        await row.getByRole('combobox', { name: 'Kind' }).selectOption('freePoint');
        await row.getByRole('textbox', { name: 'x', exact: true }).fill(x);
        await row.getByRole('textbox', { name: 'y', exact: true }).fill(y);
      }
      // The review is drawn above the button, which stays in view.
      const review = editor.getByRole('button', { name: 'Review', exact: true });
      await pressKeepingFocus(page, 'the construction\'s "Review"', review, editor.locator('.geometry-review'), { inView: true });
      await editor.locator('.geometry-review [data-object-id]').nth(1).waitFor();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      await editor.waitFor({ state: 'detached' });
      const workspace = page.locator('.geometry-workspace');
      if ((await workspace.count()) === 0) await itemBar(page).selectOption({ label: 'Three points' });
      return workspace;
    },
  ],
  [
    'logic',
    async (page) => {
      await source(page).getByRole('textbox', { name: 'Transcription' }).fill('P → Q\nP\nQ');
      const review = await family(page, 'Logic', 'Logic');
      for (const [index, name] of ['P', 'Q'].entries()) {
        if (index > 0) await review.getByRole('button', { name: 'Add symbol' }).click();
        const row = review.locator('.logic-signature').nth(index);
        await row.getByRole('textbox', { name: 'Name' }).fill(name);
        await row.getByRole('combobox', { name: 'Role' }).selectOption('predicate');
        await row.getByRole('textbox', { name: 'Arity' }).fill('0');
      }
      await review.getByRole('button', { name: 'Review', exact: true }).click();
      await review.getByRole('group', { name: 'Reviewed formulas' }).waitFor();
      await review.getByRole('button', { name: 'Accept', exact: true }).click();
      const workspace = page.locator('.logic-workspace');
      await workspace.locator('form.logic-line-form').waitFor();
      return workspace;
    },
  ],
  [
    'integers',
    async (page, failures) => {
      const editor = await integersReviewed(page);
      await auditNotebook(page, 'notebook Numbers review', failures);
      await editor.getByRole('checkbox', { name: 'Confirm the integer values, their names and any shared links.' }).check();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      const workspace = page.locator('.integer-workspace');
      await workspace.getByRole('tab', { name: 'Euclid' }).click();
      await workspace.locator('.euclid-row').first().waitFor();
      return workspace;
    },
  ],
  [
    'sequences',
    async (page) => {
      const editor = await family(page, 'Sequence', 'New sequence');
      await editor.getByRole('textbox', { name: 'Definition' }).fill('a_0 = 1; a_{n+1} = a_n + 2');
      await editor.getByRole('button', { name: 'Review', exact: true }).click();
      const reviewed = editor.getByRole('region', { name: 'Reviewed sequence' });
      await reviewed.getByRole('checkbox', { name: 'Confirm the sequence’s indices, initial values and bindings.' }).check();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      const workspace = page.locator('.sequence-workspace');
      await workspace.getByRole('tab', { name: 'Terms' }).click();
      await workspace.locator('.sequence-table tr[data-index="5"]').waitFor();
      return workspace;
    },
  ],
  [
    'counting',
    async (page) => {
      const editor = await family(page, 'Counting', 'New counting item');
      await editor.getByRole('group', { name: 'Counting starting points' }).getByRole('button', { name: 'Assign roles', exact: true }).click();
      await editor.getByRole('button', { name: 'Review', exact: true }).click();
      const reviewed = editor.getByRole('region', { name: 'Reviewed counting' });
      await reviewed.getByRole('checkbox', { name: 'I confirm these objects, order, repetition and conditions. Objects with equal labels are distinct.' }).check();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      const workspace = page.locator('.counting-workspace');
      await workspace.getByRole('tab', { name: 'Outcomes' }).click();
      await workspace.getByRole('button', { name: 'Explore outcomes' }).click();
      await workspace.locator('.counting-outcome-row').first().waitFor();
      return workspace;
    },
  ],
  [
    'probability',
    async (page) => {
      const editor = await family(page, 'Probability', 'New probability item');
      await editor.getByRole('group', { name: 'Probability starting points' }).getByRole('button', { name: 'Weighted outcomes', exact: true }).click();
      await editor.getByRole('button', { name: 'Review', exact: true }).click();
      const reviewed = editor.getByRole('region', { name: 'Reviewed probability' });
      await reviewed.getByRole('checkbox', { name: 'I confirm the experiment, distinct outcome identities, probability law and numeric values.' }).check();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      await editor.waitFor({ state: 'detached' });
      const workspace = page.locator('.probability-workspace');
      await workspace.getByRole('tab', { name: 'Space' }).click();
      await workspace.getByRole('button', { name: 'Show the space' }).click();
      await workspace.locator('.probability-law-row').first().waitFor();
      return workspace;
    },
  ],
  [
    'data',
    async (page) => {
      const editor = await family(page, 'Data', 'Bring observations into view');
      await editor.locator('textarea').first().fill(['roll', '3', '1', '6', '2', '5', '4'].join('\n'));
      await editor.getByRole('button', { name: 'Review table', exact: true }).click();
      await editor.locator('.data-preview-count').waitFor();
      await editor.getByRole('textbox', { name: 'Name', exact: true }).fill('Die rolls');
      await editor.getByRole('textbox', { name: 'One row represents', exact: true }).fill('one roll of a die');
      await editor.getByRole('combobox', { name: 'Column', exact: true }).selectOption({ label: 'roll' });
      await editor.getByRole('combobox', { name: 'Meaning', exact: true }).selectOption({ label: 'Numeric' });
      await editor.getByRole('button', { name: 'Review table', exact: true }).click();
      await editor.locator('.data-quality-line').waitFor();
      await editor.getByRole('checkbox', { name: 'I confirm what each observation and column represent, including missing or unresolved entries.' }).check();
      await editor.getByRole('button', { name: 'Use this data', exact: true }).click();
      const workspace = page.locator('.data-workspace');
      if ((await workspace.count()) === 0) await itemBar(page).selectOption({ label: 'Die rolls' });
      return workspace;
    },
  ],
];

function itemBar(page) {
  return page.getByRole('combobox', { name: 'Mathematical item or argument' });
}

// The new item's heading takes the focus, in view, named in words alone.
async function itemHeadingFocused(page, what) {
  const heading = page.locator('#math-stage h1').first();
  await until(`${what}: the new item's heading focused`, async () =>
    (await heading.evaluate((element) => element === document.activeElement).catch(() => false)) || `focus on ${await focusedName(page)}`,
  );
  const seen = await heading.evaluate((element) => {
    const box = element.getBoundingClientRect();
    return box.bottom > 0 && box.top < window.innerHeight;
  });
  if (!seen) throw new Error(`${what}: the new item's heading is out of view`);
}

// The heading of the workspace shown is named with words, no formula markup.
async function headingNamedInWords(page, what, failures) {
  const name = await page.locator('#math-stage h1').first().getAttribute('aria-label');
  if (name !== null && /[\\{}^_]|\b(?:text|begin|end)\(/.test(name)) failures.push(`${what}: the heading is named "${name}"`);
}

// A scalar item's Working with two saved steps (`statements`, the first
// checked, the second refuted), then the path so far (`openPath` shows it,
// `closePath` puts it away while the mode is set, as a modal drawer must):
// axe finds nothing of any impact on either, in each mode, and every entry
// of the path stands whole within its panel and the window.
async function workingAndPath(page, at, statements, { openPath, closePath = async () => {} }, failures) {
  const stage = page.locator('.scalar-workspace');
  await stage.getByRole('tab', { name: 'Working' }).click();
  const field = stage.getByRole('textbox', { name: 'Next statement' });
  for (const [index, statement] of statements.entries()) {
    await field.fill(statement);
    await field.press('Enter');
    await stage.getByText(`${index + 1} saved attempts`).waitFor();
  }
  const marks = stage.locator('.working-steps .working-mark');
  await until(`${at}: the saved steps' outcomes`, async () => {
    const shown = await marks.allTextContents();
    return JSON.stringify(shown) === JSON.stringify(['Checked', 'Counterexample found']) || JSON.stringify(shown);
  });
  await auditNotebook(page, `${at} notebook Working with saved steps`, failures, { every: true });
  for (const mode of ['light', 'dark']) {
    await closePath();
    await notebookMode(page, mode);
    await openPath();
    await pathAudited(page, `${at} path so far, ${mode}`, failures);
  }
  await closePath();
  await notebookMode(page, 'light');
}

async function pathAudited(page, what, failures) {
  const path = page.getByRole('region', { name: '03 / THE PATH SO FAR' });
  await path.locator('.working-mark-refuted').waitFor();
  const cut = await path.evaluate((region) => {
    const panel = region.getBoundingClientRect();
    const width = document.documentElement.clientWidth;
    return [...region.querySelectorAll('.history-list > li')]
      .map((entry) => ({ box: entry.getBoundingClientRect(), text: entry.textContent }))
      .filter(({ box }) => box.left < panel.left - 0.5 || box.right > panel.right + 0.5 || box.left < 0 || box.right > width + 0.5)
      .map(({ box, text }) => `"${text}" at ${Math.round(box.left)}–${Math.round(box.right)} in ${Math.round(panel.left)}–${Math.round(panel.right)}`);
  });
  for (const line of cut) failures.push(`${what}: ${line}`);
  for (const line of await violations(page, { every: true })) {
    failures.push(`${what}: ${line}`);
    console.log(`  ${line}`);
  }
}

// The bar of the notebook's areas stands in view, none of its buttons under
// an open drawer.
async function areasUncovered(page, what, failures) {
  const covered = await page.getByRole('navigation', { name: 'Notebook areas' }).evaluate((bar) =>
    [...bar.querySelectorAll('button')]
      .filter((button) => {
        const box = button.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return hit === null || !button.contains(hit);
      })
      .map((button) => button.textContent),
  );
  for (const name of covered) failures.push(`${what}: the areas' "${name}" is covered`);
}

// A narrow notebook: a new page focuses its heading; the source drawer's
// dimmed stage is no second "Close panel"; "Use mathematics" closes the
// drawer and focuses the new item's heading.
async function narrowNotebook(first, address, failures) {
  const context = await first.context().browser().newContext({ viewport: NARROW });
  const page = await context.newPage();
  page.setDefaultTimeout(STEP_TIMEOUT_MS);
  await page.goto(address);
  step('the narrow notebook: a blank page');
  await page.getByRole('button', { name: 'Start thinking' }).focus();
  await page.keyboard.press('Enter');
  await focusOn(page, 'the blank page started', 'H1 A blank mathematical page');
  await auditNotebook(page, 'narrow notebook blank page', failures);
  // The drawer is modal, so the mode is set with it closed, in each mode.
  const openDrawer = async () => {
    await page.getByRole('navigation', { name: 'Notebook areas' }).getByRole('button', { name: 'Write' }).click();
    await source(page).waitFor();
    await focusNotOnBody(page, 'the source drawer opened');
  };
  for (const mode of ['light', 'dark']) {
    step(`the narrow notebook: the source drawer, ${mode}`);
    await notebookMode(page, mode);
    await openDrawer();
    const closers = await page.evaluate(() =>
      [...document.querySelectorAll('button, [tabindex]:not([tabindex="-1"])')].filter((element) => (element.getAttribute('aria-label') ?? element.textContent?.trim()) === 'Close panel').length,
    );
    if (closers !== 1) failures.push(`narrow notebook: ${closers} Tab stops are named "Close panel"`);
    for (const line of await violations(page)) failures.push(`narrow notebook source drawer, ${mode}: ${line}`);
    if (mode === 'light') {
      await source(page).getByRole('button', { name: 'Close panel' }).click();
      await until('the source drawer closed', async () => (await page.locator('#source-panel').count()) === 0 || 'still open');
    }
  }
  // A family editor's "Review" keeps the focus at this width too, and the
  // drawer with the review in it stays clean in each mode.
  for (const mode of ['light', 'dark']) {
    step(`the narrow notebook: the Numbers editor's "Review", ${mode}`);
    if (await page.locator('#source-panel').count() > 0) {
      await source(page).getByRole('button', { name: 'Close panel' }).click();
      await until('the source drawer closed', async () => (await page.locator('#source-panel').count()) === 0 || 'still open');
    }
    await notebookMode(page, mode);
    await openDrawer();
    await integersReviewed(page);
    for (const line of await violations(page)) failures.push(`narrow notebook Numbers review, ${mode}: ${line}`);
  }
  step('the narrow notebook: Use mathematics');
  await (await typed(page, 'x^2 - 5x + 6 = 0')).getByRole('button', { name: 'Use mathematics' }).click();
  await until('the source drawer closed', async () => (await page.locator('#source-panel').count()) === 0 || 'still open');
  await itemHeadingFocused(page, 'narrow notebook');
  await headingNamedInWords(page, 'narrow notebook item', failures);
  await auditNotebook(page, 'narrow notebook new item', failures);
  step('the narrow notebook: the Working with saved steps, and the path so far in the Ask drawer');
  const areas = page.getByRole('navigation', { name: 'Notebook areas' });
  const drawer = page.locator('.workspace-drawer-companion');
  await workingAndPath(page, 'narrow', ['x^2 - 5x = -6', 'x = 4'], {
    openPath: async () => {
      await areas.getByRole('button', { name: 'History' }).click();
      await drawer.waitFor();
      await areasUncovered(page, 'narrow notebook with the Ask drawer open', failures);
    },
    closePath: async () => {
      if ((await drawer.count()) === 0) return;
      await areas.getByRole('button', { name: 'Explore' }).click();
      await drawer.waitFor({ state: 'detached' });
    },
  }, failures);
  await notebookMode(page, 'light');
  await context.close();
}

// Reflow at 320 pixels: the notebook's desk scrolls only down, and the
// brand and the heading stand whole within the window.
const REFLOW = { width: 320, height: 800 };
async function reflowingDesk(first, address, failures) {
  const context = await first.context().browser().newContext({ viewport: REFLOW });
  const page = await context.newPage();
  page.setDefaultTimeout(STEP_TIMEOUT_MS);
  await page.goto(address);
  step('the notebook desk at 320 pixels');
  await page.getByRole('heading', { name: 'A place for mathematical thought', level: 1 }).waitFor();
  for (const mode of ['light', 'dark']) {
    await notebookMode(page, mode);
    const found = await page.evaluate(() => {
      const root = document.documentElement;
      const cut = [document.querySelector('.brand-mark'), document.querySelector('main h1')]
        .filter((element) => element !== null)
        .filter((element) => {
          const box = element.getBoundingClientRect();
          return box.left < 0 || box.right > root.clientWidth + 0.5;
        })
        .map((element) => element.textContent);
      return { scrollWidth: root.scrollWidth, clientWidth: root.clientWidth, cut };
    });
    if (found.scrollWidth > found.clientWidth) failures.push(`notebook desk at 320, ${mode}: ${found.scrollWidth} px wide in a ${found.clientWidth}-px window`);
    for (const text of found.cut) failures.push(`notebook desk at 320, ${mode}: "${text}" is cut off`);
    for (const line of await violations(page)) failures.push(`notebook desk at 320, ${mode}: ${line}`);
  }
  await context.close();
}

async function notebook(page, address, failures) {
  await page.setViewportSize(WIDE);
  await page.goto(address);
  step('the notebook: a blank page');
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();
  await focusNotOnBody(page, 'the blank page started');
  await auditNotebook(page, 'notebook blank page', failures);
  step('the notebook: "Review mathematics" pressed from the keyboard');
  await typed(page, 'x + y = 3\nx - y = 1');
  await auditNotebook(page, 'notebook review', failures);
  for (const [name, make] of WORKSPACES) {
    step(`the notebook: ${name}`);
    await (await make(page, failures)).waitFor();
    await focusNotOnBody(page, `the ${name} item made`);
    await headingNamedInWords(page, `notebook ${name}`, failures);
    await auditNotebook(page, `notebook ${name}`, failures);
  }
  step('the notebook: the Working with saved steps, and the path so far beside it');
  await (await typed(page, '2x + 1 = 5')).getByRole('button', { name: 'Use mathematics' }).click();
  await page.locator('.scalar-workspace').waitFor();
  await workingAndPath(page, 'wide', ['2x = 4', 'x = 3'], {
    openPath: async () => {
      await page.getByRole('button', { name: 'More options' }).click();
      await page.getByRole('menuitem', { name: 'History' }).click();
    },
  }, failures);
}

await runWalk('accessibility of the corrector', 'kelvra-e2e-axe-', 'release', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = readerOrigin;
  folders.environment.MATHPIX_APP_ID_KELVRA = 'e2e-mathpix-axe';
  folders.environment.MATHPIX_APP_KEY_KELVRA = 'e2e-mathpix-key-AXE-5521';
  const address = await restart();
  const failures = [];
  for (const size of [WIDE, NARROW]) await corrector(page, address, size, failures);
  report(failures);
});

await runWalk('accessibility of the notebook', 'kelvra-e2e-axe-notebook-', 'notebook', async ({ page, address }) => {
  const failures = [];
  await reflowingDesk(page, address, failures);
  await narrowNotebook(page, address, failures);
  await notebook(page, address, failures);
  report(failures);
});

reader.close();
