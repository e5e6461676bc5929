// End-to-end walk through the notebook interface, against the real program
// served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/notebook.e2e.mjs
//
// The program runs on fresh data and cache folders; it is killed and started
// again on the same folders to show that everything the student did was
// saved.
import { randomUUID } from 'node:crypto';
import { STEP_TIMEOUT_MS, expectTex, ipc, runWalk, step } from './harness.mjs';

const TITLE = 'Where the parabola crosses';
// p(x) = x² − 2x + c with c = −3 is (x + 1)(x − 3); at x = 1/3 it is −32/9.
const EXPRESSION = 'p(x) = x^2 - 2x + c\nc = -3\nx = 1/3';
const EXPANDED = 'p(x) = x^{2} - 2x - 3';
const EXPANDED_AFTER_C = 'p(x) = x^{2} - 2x - \\frac{19}{10}';
const FIRST_VALUE = 'p\\left(\\frac{1}{3}\\right) = -\\frac{32}{9}';
// At x = 2/3: 4/9 − 4/3 − 3 = −35/9.
const SECOND_VALUE = 'p\\left(\\frac{2}{3}\\right) = -\\frac{35}{9}';
// The slider starts at its lower end (−2) and one step previews and keeps
// c = −19/10: 4/9 − 4/3 − 19/10 = −251/90.
const THIRD_VALUE = 'p\\left(\\frac{2}{3}\\right) = -\\frac{251}{90}';

// Keeps the expression as the notebook's current mathematics the way the
// stand-in review of earlier versions did; the review in the window now
// makes items of a math document instead.
async function acceptExpression(page, token, expression) {
  const listed = await ipc(page, token, 'list_notebooks', {});
  const notebooks = Array.isArray(listed) ? listed : listed.notebooks ?? listed.items;
  const notebookId = notebooks[0].id ?? notebooks[0].notebook?.id;
  if (!notebookId) throw new Error(`no notebook in ${JSON.stringify(listed).slice(0, 400)}`);
  const view = await ipc(page, token, 'open_notebook', { notebookId });
  await ipc(page, token, 'accept_expression', {
    commandId: randomUUID(),
    notebookId,
    expectedRevision: view.notebook.revision,
    payload: { expression },
  });
}

async function openLatestNotebook(page) {
  await page.getByRole('heading', { name: 'A place for mathematical thought' }).waitFor({ timeout: STEP_TIMEOUT_MS });
  await page.getByRole('button', { name: new RegExp(`YOUR LATEST INVESTIGATION\\s*${TITLE}`) }).click();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText(TITLE).waitFor({ timeout: STEP_TIMEOUT_MS });
}

async function expectSavedState(page) {
  const stage = page.getByRole('region', { name: 'Mathematical exploration' });
  await expectTex('the kept expression', stage.getByRole('heading', { level: 1 }), EXPANDED_AFTER_C);
  await expectTex('the evaluation after redo', stage, THIRD_VALUE);
  const history = page.getByRole('complementary', { name: 'Companion' });
  await history.getByText('Changed c from -3 to -19/10').waitFor({ timeout: STEP_TIMEOUT_MS });
  await history.getByText('Evaluated at x = 2/3').waitFor({ timeout: STEP_TIMEOUT_MS });
  await history.getByText('Accepted a definition').waitFor({ timeout: STEP_TIMEOUT_MS });
}

runWalk('notebook', 'kelvra-e2e-', 'notebook', async ({ page, folders, address, restart }) => {
  step('the start-up gate opens onto the notebook interface');
  await page.goto(address);
  await page.getByRole('heading', { name: 'A place for mathematical thought' }).waitFor();
  await page.getByRole('button', { name: 'Kelvra home' }).waitFor();

  step('a notebook is created');
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText('Untitled investigation').waitFor();

  step('and renamed');
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'Rename investigation' }).click();
  const rename = page.getByRole('dialog', { name: 'Give this thought a place to return to.' });
  await rename.getByRole('textbox', { name: 'Name your investigation' }).fill(TITLE);
  await rename.getByRole('button', { name: 'Save name' }).click();
  await page.getByRole('status').filter({ hasText: 'Your investigation has a name.' }).waitFor();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText(TITLE).waitFor();

  step('an expression is kept as the accepted mathematics');
  await acceptExpression(page, folders.token, EXPRESSION);
  await page.reload();
  await openLatestNotebook(page);
  const stage = page.getByRole('region', { name: 'Mathematical exploration' });
  await expectTex('the kept expression', stage.getByRole('heading', { level: 1 }), EXPANDED);
  await expectTex('the kept evaluation', stage, FIRST_VALUE);
  await stage.getByRole('status').filter({ hasText: 'A living investigation' }).waitFor();

  step('evaluated exactly at another point');
  const exactX = stage.getByRole('textbox', { name: 'Exact x' });
  await exactX.fill('2/3');
  await exactX.press('Enter');
  await expectTex('the new evaluation', stage, SECOND_VALUE);

  step('a value of c is previewed on the slider and kept on release');
  await stage.getByRole('slider').press('ArrowRight');
  await expectTex('the evaluation with the kept c', stage, THIRD_VALUE);
  await page.getByRole('complementary', { name: 'Companion' }).getByText('Changed c from -3 to -19/10').waitFor();

  step('undo and redo move it back and forth');
  await stage.getByRole('button', { name: 'Undo parameter' }).click();
  await expectTex('the evaluation after undo', stage, SECOND_VALUE);
  await stage.getByRole('button', { name: 'Undo evaluation' }).click();
  await expectTex('the evaluation after a second undo', stage, FIRST_VALUE);
  await stage.getByRole('button', { name: 'Redo evaluation' }).click();
  await expectTex('the evaluation after redo', stage, SECOND_VALUE);
  await stage.getByRole('button', { name: 'Redo parameter' }).click();
  await expectTex('the evaluation after a second redo', stage, THIRD_VALUE);
  await stage.getByRole('status').filter({ hasText: 'A living investigation' }).waitFor();

  step('everything survives a reload of the page');
  await page.reload();
  await openLatestNotebook(page);
  await expectSavedState(page);

  step('and a restart of the program');
  await page.goto(await restart());
  await openLatestNotebook(page);
  await expectSavedState(page);

  step('the journal lists the notebook with its parameter and argument');
  await page.getByRole('button', { name: 'Journal' }).click();
  const journal = page.getByRole('main');
  await journal.getByRole('button', { name: TITLE }).waitFor();
  await journal.getByText('c = -19/10').waitFor();
  await journal.getByText('x = 2/3').waitFor();
});
