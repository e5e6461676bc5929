// End-to-end walk through the Working view of an item, against the real
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/working_view.e2e.mjs
//
// 2x + 1 = 5 is accepted, and the status line no longer offers its draft
// for review. Two statements are kept after it from the keyboard (Enter in
// "Next statement", then on "Keep and check step"): the focus stays in the
// field and each step's outcome is said once; their checks are read in the
// view, and the path so far says each step once with its outcome; a multiplier that is not a number sends nothing; the typed draft,
// the rule and the steps come back after a reload, and one step is removed;
// ⋯ → History then lists the kept step and the accepted item. The working
// continues from the kept statement, which also becomes an assumption of
// the item; a step refuted from it, its check opened from another item's
// Working, names its letter and no identifier; a step after it that the
// exact arithmetic cannot weigh, wrong or right, is told it may be either.
// Last, a working is marked
// line by line through mark_lines, and
// nothing of the marker's scratch notebook shows; book_work names the move
// between two lines of working, and no tutor request is pending.
import { documentOf, focusedName, ipc, openLatestNotebook, reviewStatements, runWalk, step, until } from './harness.mjs';

// What a check the exact arithmetic could not weigh adds to its reason.
const WEIGHING_LIMIT = "Kelvra can't weigh this exactly yet, so it could not check the step: that is its limit, and the step may be right or wrong.";

async function storedView(page, token) {
  return (await documentOf(page, token)).view.mathDocument;
}

// Every text the Working's status region comes to say, in order, from now
// on, as a screen reader hears it.
function listenToWorking(page) {
  return page.evaluate(() => {
    window.__kelvraWorkingSaid = [];
    new MutationObserver(() => {
      const text = document.querySelector('.item-working [role="status"]')?.textContent ?? '';
      const said = window.__kelvraWorkingSaid;
      if (text !== '' && said.at(-1) !== text) said.push(text);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

// Keeps the statement from the keyboard, with Enter in "Next statement" or
// on "Keep and check step": the focus stays in "Next statement", and the
// region says the step's outcome.
async function keepByKeys(page, stage, statement, road, count) {
  const field = stage.getByRole('textbox', { name: 'Next statement' });
  await field.focus();
  await page.keyboard.type(statement);
  if (road === 'the button') {
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await until('the focus on "Keep and check step"', async () => (await focusedName(page)) === 'BUTTON Keep and check step' || (await focusedName(page)));
  }
  await page.keyboard.press('Enter');
  await stage.getByText(`${count} saved attempts`).waitFor();
  await until(`the outcome of ${statement} said`, async () => {
    const said = await page.evaluate(() => window.__kelvraWorkingSaid);
    return said.length === count || JSON.stringify(said);
  });
  const kept = await field.evaluate((element) => element === document.activeElement && element.value === '');
  if (!kept) throw new Error(`after a keep with ${road} the focus is on ${await focusedName(page)}`);
}

// Opens the check of the kept step of this statement.
async function inspectKept(stage, statement) {
  const kept = stage.getByRole('list', { name: 'Saved working' }).getByRole('listitem').filter({ hasText: statement });
  await until(`the step ${statement} listed`, async () => (await kept.count()) === 1 || `${await kept.count()} entries`);
  await kept.getByRole('button', { name: 'Inspect the check' }).click();
  return kept;
}

// ⋯ → History: the path so far takes the focus and lists these entries.
async function pathShows(page, entries) {
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'History' }).click();
  const heading = page.getByRole('heading', { name: '03 / THE PATH SO FAR' });
  await until('the path focused', async () => (await heading.evaluate((element) => element === document.activeElement)) || 'not focused');
  const path = page.getByRole('region', { name: '03 / THE PATH SO FAR' }).getByRole('listitem');
  await until('the path listed', async () => {
    const texts = (await path.allTextContents()).map((text) => text.trim());
    return JSON.stringify(texts) === JSON.stringify(entries) || JSON.stringify(texts);
  });
}

runWalk('working view', 'kelvra-working-view-', 'notebook', async ({ page, folders, address }) => {
  const token = folders.token;
  const appended = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/ipc/append_working_step')) appended.push(request.postData());
  });
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('2x + 1 = 5 is accepted and its Working view opened');
  const source = await reviewStatements(page, '2x + 1 = 5');
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  const status = page.locator('#math-stage .stage-status');
  await until('the accepted draft no longer waiting for review', async () => {
    const line = await status.textContent();
    return line === 'A living investigation' || line;
  });
  const stage = page.locator('.scalar-workspace');
  await stage.getByRole('tab', { name: 'Working' }).click();
  await stage.getByText('0 saved attempts').waitFor();
  if (!(await stage.getByRole('button', { name: 'Keep and check step' }).isDisabled())) throw new Error('keeping an empty step is offered');

  step('2x = 4, kept with Enter in "Next statement", is checked, said so once, and the focus stays in the field');
  await listenToWorking(page);
  await keepByKeys(page, stage, '2x = 4', 'Enter', 1);
  const equivalent = await inspectKept(stage, '2x = 4');
  // The saved list marks the step with its outcome; its inspected check
  // gives the same outcome with the evidence.
  await equivalent.locator('.working-mark').getByText('Checked', { exact: true }).waitFor();
  await equivalent.locator('.working-outcome').getByText('Checked', { exact: true }).waitFor();
  if ((await stage.getByRole('textbox', { name: 'Next statement' }).inputValue()) !== '') throw new Error('the kept step was not cleared');

  step('x = 3, kept with Enter on "Keep and check step", is refuted at x = 2, said so once, and the focus is in the field');
  await keepByKeys(page, stage, 'x = 3', 'the button', 2);
  const said = await page.evaluate(() => window.__kelvraWorkingSaid);
  if (JSON.stringify(said) !== JSON.stringify(['2x = 4 kept: Checked', 'x = 3 kept: Counterexample found'])) {
    throw new Error(`the Working said ${JSON.stringify(said)}`);
  }
  const refuted = await inspectKept(stage, 'x = 3');
  await refuted.locator('.working-mark').getByText('Counterexample found', { exact: true }).waitFor();
  await refuted.locator('.working-outcome').getByText('Counterexample found', { exact: true }).waitFor();
  await refuted.getByText('At x=2, the premise holds and the conclusion does not hold', { exact: true }).waitFor();

  step('⋯ → History: the path says each step once, with its outcome, newest first');
  await pathShows(page, ['EquivalentCounterexample foundx = 3', 'EquivalentChecked2x = 4', '2x + 1 = 5']);
  const refutedInPath = page.getByRole('region', { name: '03 / THE PATH SO FAR' }).getByRole('listitem').first();
  await refutedInPath.locator('.working-mark-refuted').getByText('Counterexample found', { exact: true }).waitFor();

  step('a multiplier that is not a number sends nothing');
  const sent = appended.length;
  await stage.getByRole('combobox', { name: 'Rule' }).selectOption({ label: 'Multiply both sides' });
  await stage.getByRole('textbox', { name: 'Nonzero rational multiplier' }).fill('two');
  await stage.getByRole('textbox', { name: 'Next statement' }).fill('x = 2');
  await stage.getByRole('button', { name: 'Keep and check step' }).click();
  await stage.getByRole('alert').filter({ hasText: 'Use a whole number, decimal or fraction.' }).waitFor();
  if (appended.length !== sent) throw new Error('a step was sent with a multiplier that is not a number');

  step('after a reload the draft, the rule and the steps are back');
  await until('the working draft saved', async () => {
    const saved = (await storedView(page, token)).itemView;
    return (saved?.workingDraft === 'x = 2' && saved?.workingTerm === 'two') || JSON.stringify(saved);
  });
  await page.reload();
  await openLatestNotebook(page);
  await stage.getByRole('tab', { name: 'Working', selected: true }).waitFor();
  await stage.getByText('2 saved attempts').waitFor();
  await until('the draft restored', async () => {
    const shown = [
      await stage.getByRole('textbox', { name: 'Next statement' }).inputValue(),
      await stage.getByRole('combobox', { name: 'Rule' }).inputValue(),
      await stage.getByRole('textbox', { name: 'Nonzero rational multiplier' }).inputValue(),
    ];
    return shown.join('|') === 'x = 2|multiply_both_sides|two' || shown.join('|');
  });
  const listed = stage.getByRole('list', { name: 'Saved working' }).getByRole('listitem');
  await until('both steps listed', async () => (await listed.count()) === 2 || `${await listed.count()} steps`);

  step('one step is removed');
  await listed.filter({ hasText: 'x = 3' }).getByRole('button', { name: 'Remove step' }).click();
  await stage.getByText('1 saved attempts').waitFor();
  await until('one step left', async () => {
    const texts = await listed.allTextContents();
    return (texts.length === 1 && texts[0].includes('2x = 4')) || JSON.stringify(texts);
  });
  if ((await storedView(page, token)).document.workingStepIds.length !== 1) throw new Error('the step was not removed');

  // A scalar step's conclusion is an item of the view like any other: only
  // a proof shows its lines' conclusions in its own place.
  step('⋯ → History shows the path: the kept step with its outcome, then the accepted item');
  await pathShows(page, ['EquivalentChecked2x = 4', '2x + 1 = 5']);

  step('the working continues from 2x = 4, which becomes an assumption');
  await stage.getByRole('combobox', { name: 'Rule' }).selectOption({ label: 'Check the relationship' });
  const kept = listed.filter({ hasText: '2x = 4' });
  await kept.getByRole('button', { name: 'Continue from here' }).click();
  const premise = stage.getByRole('combobox', { name: 'Starting from' });
  await until('2x = 4 as the premise', async () => {
    const chosen = await premise.evaluate((select) => select.options[select.selectedIndex].text);
    return chosen === '2x = 4' || chosen;
  });
  await stage.getByRole('button', { name: 'Keep and check step' }).click();
  await stage.getByText('2 saved attempts').waitFor();
  const { notebookId, documentId } = await documentOf(page, token);
  const { items } = await ipc(page, token, 'list_working_steps', { notebookId, documentId });
  if (items[1].premises[0].itemId !== items[0].conclusion.ref.itemId) throw new Error(`premises ${JSON.stringify(items[1].premises)}`);
  await kept.getByRole('button', { name: 'Use as assumption' }).click();
  await stage.locator('.item-assumptions').getByText('2x = 4').waitFor();

  step("a refuted step's check, opened from another item's Working, names its letter as under its own item, never an identifier");
  await stage.getByRole('textbox', { name: 'Next statement' }).fill('x = 5');
  await stage.getByRole('button', { name: 'Keep and check step' }).click();
  await stage.getByText('3 saved attempts').waitFor();
  const other = await reviewStatements(page, '3y = 6');
  await other.getByRole('button', { name: 'Use mathematics' }).click();
  const itemBar = page.getByRole('combobox', { name: 'Mathematical item or argument' });
  await until('the second item accepted', async () => (await itemBar.locator('option', { hasText: '3y = 6' }).count()) === 1 || 'not yet');
  await itemBar.selectOption({ label: '3y = 6' });
  await stage.getByRole('tab', { name: 'Working' }).click();
  await until('the Working of 3y = 6', async () => {
    const chosen = await stage.getByRole('combobox', { name: 'Starting from' }).evaluate((select) => select.options[select.selectedIndex].text);
    return chosen === '3y = 6' || chosen;
  });
  const fromOther = await inspectKept(stage, 'x = 5');
  await fromOther.getByText('At x=2, the premise holds and the conclusion does not hold', { exact: true }).waitFor();
  const evidence = await fromOther.locator('.working-evidence').allTextContents();
  if (evidence.some((text) => /[0-9a-f]{8}-[0-9a-f]{4}|:x=/.test(text))) throw new Error(`the check shows an identifier: ${JSON.stringify(evidence)}`);

  step('a step the exact arithmetic cannot weigh, wrong or right, is said to be Kelvra\'s limit and to be right or wrong, never no mistake');
  // After 3y = 6, ln(y) = ln(3) is wrong and ln(y) = ln(2) right.
  for (const [statement, count] of [['ln(y) = ln(3)', 4], ['ln(y) = ln(2)', 5]]) {
    await stage.getByRole('textbox', { name: 'Next statement' }).fill(statement);
    await stage.getByRole('button', { name: 'Keep and check step' }).click();
    await stage.getByText(`${count} saved attempts`).waitFor();
    const limited = await inspectKept(stage, statement);
    await limited.locator('.working-outcome').getByText('Check unavailable', { exact: true }).waitFor();
    await limited.getByText(WEIGHING_LIMIT, { exact: true }).waitFor();
    if (/not a mistake|may well/.test((await limited.textContent()) ?? '')) throw new Error(`the check of ${statement} says it is no mistake`);
  }

  step('mark_lines judges a working in a scratch notebook of its own');
  const marked = await ipc(page, token, 'mark_lines', {
    lines: [{ text: '2x + 1 = 5' }, { text: '2x = 5 + 1' }, { text: 'x = 3' }],
    notation: 'en',
  });
  const verdicts = marked.lines.map((line) => line.verdict);
  if (marked.marker !== 22 || JSON.stringify(verdicts) !== '["given","wrong","ok"]') {
    throw new Error(`marking ${JSON.stringify(marked).slice(0, 800)}`);
  }
  const [, wrong, carried] = marked.lines;
  if (wrong.slip?.kind !== 'moved-keeps-sign' || !wrong.witness) throw new Error(`wrong line ${JSON.stringify(wrong)}`);
  if (carried.carried !== true) throw new Error(`carried line ${JSON.stringify(carried)}`);
  const after = await ipc(page, token, 'list_notebooks', {});
  if (after.notebooks?.some((notebook) => notebook.title === 'Marcação')) throw new Error('the scratch notebook leaked');

  step('book_work names the move between two lines of working');
  const annotated = await ipc(page, token, 'book_work', { op: 'annotate', lines: ['2x = 6', 'x = 3'] });
  const expected = { moves: [null, { axioms: [4], by: '2', by_latex: '2', does: 'divide' }] };
  if (JSON.stringify(annotated) !== JSON.stringify(expected)) throw new Error(`annotated ${JSON.stringify(annotated)}`);

  step('global_tutor_activity answers that no tutor request is pending');
  const activity = await ipc(page, token, 'global_tutor_activity', {});
  if (activity !== null) throw new Error(`tutor activity ${JSON.stringify(activity)}`);
});
