// End-to-end check of accessibility with axe-core, against the real program
// served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/accessibility.e2e.mjs
//
// The corrector's main screens (Today, the keyboard page with a marked line,
// the corrected page, the library and its reader, a lesson, help) are
// checked in the light and the dark scheme, as the computer sets it, wide
// and narrow, on one program and one browser. Then the notebook: a blank
// page and each workspace with a typical item open (connected algebra,
// functions, geometry, logic, integers, sequences, counting, probability,
// data), in the light and the dark mode its own control sets (the notebook
// keeps the mode the student chose). Any critical or serious violation
// fails the walk, and so does a screen whose headings skip a level.
import { readFileSync } from 'node:fs';
import { STEP_TIMEOUT_MS, focusOn, focusedName, introAlreadySeen, reviewStatements, runWalk, step, until } from './harness.mjs';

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
  // Enter on a line's × takes the line off; the focus goes to "Undo", and
  // "Undo" puts the line back.
  await page.getByRole('button', { name: 'Take line 2 off the page' }).focus();
  await page.keyboard.press('Enter');
  await focusOn(page, 'undo after the ×', 'BUTTON Undo');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Take line 2 off the page' }).waitFor();

  step(`${at}: the corrected page`);
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
  await page.locator('.cx-marked').waitFor();
  await audit(page, `${at} corrected page`, failures);
  await page.context().close();

  await lesson(await open(), at, failures);

  step(`${at}: the library and a book's reader`);
  page = await open();
  await toLibrary(page, size);
  await page.locator('.cx-library').waitFor();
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

const source = (page) => page.getByRole('complementary', { name: 'Original thought' });

// The editor of a family tab of the source panel.
async function family(page, tab, region) {
  await source(page).getByRole('tab', { name: tab, exact: true }).click();
  const editor = source(page).getByRole('region', { name: region, exact: true });
  await editor.waitFor();
  return editor;
}

// Typed statements reviewed on the source's algebra tab (another family's
// tab may be open from the item before).
async function typed(page, text) {
  await source(page).getByRole('tab', { name: 'Algebra', exact: true }).click();
  return reviewStatements(page, text);
}

// A typical item of each workspace, made as a student makes it; each answers
// the workspace once it shows the item.
const WORKSPACES = [
  [
    'connected algebra',
    async (page) => {
      await (await typed(page, 'x + y = 3\nx - y = 1')).getByRole('button', { name: 'Use mathematics' }).click();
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
      await editor.getByRole('textbox', { name: 'Title' }).fill('Two points');
      for (const [index, [label, x, y]] of [['A', '0', '0'], ['B', '1', '1']].entries()) {
        await editor.getByRole('button', { name: 'Add object' }).click();
        const row = editor.locator('.geometry-object-row').nth(index);
        await row.getByRole('textbox', { name: 'Label' }).fill(label);
        await row.getByRole('combobox', { name: 'Kind' }).selectOption('freePoint');
        await row.getByRole('textbox', { name: 'x', exact: true }).fill(x);
        await row.getByRole('textbox', { name: 'y', exact: true }).fill(y);
      }
      await editor.getByRole('button', { name: 'Review', exact: true }).click();
      await editor.locator('.geometry-review [data-object-id]').nth(1).waitFor();
      await editor.getByRole('button', { name: 'Accept', exact: true }).click();
      await editor.waitFor({ state: 'detached' });
      const workspace = page.locator('.geometry-workspace');
      if ((await workspace.count()) === 0) await itemBar(page).selectOption({ label: 'Two points' });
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
    async (page) => {
      const editor = await family(page, 'Numbers', 'New Numbers item');
      await editor.getByRole('textbox', { name: 'Integers' }).fill('a = 240, b = 46');
      await editor.getByRole('button', { name: 'Review', exact: true }).click();
      await editor.getByRole('region', { name: 'Reviewed integers' }).waitFor();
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

async function notebook(page, address, failures) {
  await page.setViewportSize(WIDE);
  await page.goto(address);
  step('the notebook: a blank page');
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();
  await auditNotebook(page, 'notebook blank page', failures);
  for (const [name, make] of WORKSPACES) {
    step(`the notebook: ${name}`);
    await (await make(page)).waitFor();
    await auditNotebook(page, `notebook ${name}`, failures);
  }
}

await runWalk('accessibility of the corrector', 'kelvra-e2e-axe-', 'release', async ({ page, address }) => {
  const failures = [];
  for (const size of [WIDE, NARROW]) await corrector(page, address, size, failures);
  report(failures);
});

await runWalk('accessibility of the notebook', 'kelvra-e2e-axe-notebook-', 'notebook', async ({ page, address }) => {
  const failures = [];
  await notebook(page, address, failures);
  report(failures);
});
