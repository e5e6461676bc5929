// End-to-end check of accessibility with axe-core, against the real program
// served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/accessibility.e2e.mjs
//
// The corrector's main screens (Today, the keyboard page with a marked line,
// the corrected page, the library and its reader, a lesson, help) are
// checked in the light and the dark scheme, as the
// computer sets it, wide and narrow (narrow, the corrector's Today, keyboard
// page and corrected page).
// Then the notebook's workspace on a blank page, in the light and the dark
// mode its own control sets (the notebook keeps the mode the student
// chose). Any critical or serious violation fails the walk, and so does a
// screen whose headings skip a level.
import { readFileSync } from 'node:fs';
import { STEP_TIMEOUT_MS, introAlreadySeen, runWalk, step, until } from './harness.mjs';

const AXE = readFileSync(new URL('../web/node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const WIDE = { width: 1280, height: 800 };
const NARROW = { width: 420, height: 800 };
const FAILING_IMPACTS = new Set(['critical', 'serious']);
// Rules that fail whatever axe rates them: a screen without a first heading,
// or one that skips a level, cannot be walked by its headings.
const FAILING_RULES = new Set(['page-has-heading-one', 'heading-order']);
// A page whose second line is wrong, so that the keyboard page shows a mark.
const LINES = ['2x+1=5', '2x=6'];

// Violations known to belong to work in progress elsewhere, as rule and a
// part of the element's selector. Each says what removes it.
const KNOWN = [];

function known(rule, target) {
  return KNOWN.some((entry) => entry.rule === rule && target.includes(entry.selector));
}

// Runs axe over the whole document and answers its critical and serious
// violations as lines of text, the known ones left out.
async function violations(page) {
  const loaded = await page.evaluate(() => typeof window.axe === 'object');
  if (!loaded) await page.evaluate(AXE);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      nodes: violation.nodes.map((node) => ({ target: node.target.join(' '), impact: node.impact, summary: node.failureSummary })),
    }));
  });
  const lines = [];
  for (const violation of found) {
    for (const node of violation.nodes) {
      if (!FAILING_IMPACTS.has(node.impact ?? violation.impact) && !FAILING_RULES.has(violation.id)) continue;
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

// Checks the screen as it stands in both schemes; failures are gathered so
// that one run lists every screen's.
async function audit(page, screen, failures) {
  for (const mode of ['light', 'dark']) {
    await scheme(page, mode);
    for (const line of await violations(page)) {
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
  await page.getByRole('button', { name: 'Change', exact: true }).first().click();
  await page.getByRole('button', { name: 'Choose Through problems' }).click();
  await page.getByRole('button', { name: /The balanced scale$/ }).first().click();
  await page.getByRole('heading', { name: 'The balanced scale', level: 1 }).waitFor();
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
  step(`${at}: Today`);
  await audit(page, `${at} Today`, failures);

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
  await audit(page, `${at} keyboard page`, failures);

  step(`${at}: the corrected page`);
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
  await page.locator('.cx-marked').waitFor();
  await audit(page, `${at} corrected page`, failures);
  await page.context().close();

  // Narrow, the other screens are reached by other ways than the places.
  if (size === NARROW) return;
  await lesson(await open(), at, failures);

  step(`${at}: the library and a book's reader`);
  page = await open();
  await places(page).getByRole('button', { name: 'Library' }).click();
  await page.locator('.cx-library').waitFor();
  await audit(page, `${at} library`, failures);
  await page.getByRole('button', { name: /^Cover: / }).first().click();
  await page.getByRole('button', { name: 'Start reading' }).click();
  await page.locator('[data-reader]').waitFor();
  await audit(page, `${at} reader`, failures);
  await page.context().close();

  step(`${at}: help`);
  page = await open();
  await places(page).getByRole('button', { name: 'Help' }).click();
  await page.getByRole('heading', { level: 1 }).first().waitFor();
  await audit(page, `${at} help`, failures);
  await page.context().close();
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

async function auditNotebook(page, screen, failures) {
  for (const mode of ['light', 'dark']) {
    await notebookMode(page, mode);
    for (const line of await violations(page)) {
      failures.push(`${screen}, ${mode}: ${line}`);
      console.log(`  ${mode}: ${line}`);
    }
  }
  await notebookMode(page, 'light');
}

async function notebook(page, address, failures) {
  await page.setViewportSize(WIDE);
  await page.goto(address);
  step('the notebook: a blank page');
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();
  await auditNotebook(page, 'notebook blank page', failures);
}

// Each width on a program of its own, so that each starts on Today.
for (const size of [WIDE, NARROW]) {
  await runWalk(`accessibility of the corrector at ${size.width}`, 'kelvra-e2e-axe-', 'release', async ({ page, address }) => {
    const failures = [];
    await corrector(page, address, size, failures);
    report(failures);
  });
}

await runWalk('accessibility of the notebook', 'kelvra-e2e-axe-notebook-', 'notebook', async ({ page, address }) => {
  const failures = [];
  await notebook(page, address, failures);
  report(failures);
});
