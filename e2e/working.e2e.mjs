// End-to-end walk through working steps, against the real program served on
// loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/working.e2e.mjs
//
// The solutions of x^2 - 9 = 0 are kept in Working, once complete and once
// without -3, and each stored check is read back; a further statement of the
// same context is then compared with the item on common axes.
import { randomUUID } from 'node:crypto';
import { documentOf, expectTex, ipc, openLatestNotebook, reviewStatements, runWalk, step, until } from './harness.mjs';

// Waits for the document's working step number `count` and answers its check.
async function readStep(page, token, count) {
  let read = null;
  await until(`working step ${count}`, async () => {
    const { notebookId, documentId } = await documentOf(page, token);
    if (!documentId) return 'no document';
    const steps = (await ipc(page, token, 'list_working_steps', { notebookId, documentId })).items;
    if (steps.length < count) return `${steps.length} steps`;
    read = await ipc(page, token, 'read_working_step', { notebookId, stepId: steps[count - 1].id });
    return true;
  });
  return read;
}

async function keepSolution(stage) {
  await stage.getByRole('tab', { name: 'Solutions' }).click();
  await stage.getByRole('group', { name: 'Include in your complete answer' }).getByRole('checkbox').nth(1).waitFor();
  await stage.getByRole('button', { name: 'Keep solution in Working' }).click();
  await stage.getByRole('tab', { name: 'Working', selected: true }).waitFor();
}

runWalk('working', 'kelvra-working-', 'notebook', async ({ page, folders, address }) => {
  const token = folders.token;
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('x^2 - 9 = 0 is reviewed and kept');
  const source = await reviewStatements(page, 'x^2 - 9 = 0');
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  const stage = page.locator('.scalar-workspace');
  await expectTex('the equation in the stage', stage.locator('.item-header'), 'x^{2} - 9 = 0');

  step('both solutions kept in Working are checked as the complete set');
  await keepSolution(stage);
  const complete = await readStep(page, token, 1);
  if (complete.step.relation !== 'solves') throw new Error(`relation ${complete.step.relation}`);
  const [established] = complete.evidence;
  if (established.outcome !== 'established' || established.claim !== 'Complete solution set') {
    throw new Error(`complete set: ${JSON.stringify(established).slice(0, 600)}`);
  }

  step('the set without -3 is refuted with -3 missing');
  await stage.getByRole('tab', { name: 'Solutions' }).click();
  const answer = stage.getByRole('group', { name: 'Include in your complete answer' });
  const minusThree = answer.locator('label').nth(0);
  await expectTex('-3 as the first solution', minusThree, '-3');
  await minusThree.getByRole('checkbox').uncheck();
  await stage.getByRole('button', { name: 'Keep solution in Working' }).click();
  await stage.getByRole('tab', { name: 'Working', selected: true }).waitFor();
  const partial = await readStep(page, token, 2);
  const [refuted] = partial.evidence;
  const missing = refuted.witness?.missingSolution?.exact?.value;
  if (refuted.outcome !== 'refuted' || missing?.numerator !== '-3' || missing?.denominator !== '1') {
    throw new Error(`set without -3: ${JSON.stringify(refuted).slice(0, 600)}`);
  }

  step('x^2 = 9 is appended as a step and compared with the item on common axes');
  const { notebookId, view } = await documentOf(page, token);
  const [item] = view.mathDocument.document.items;
  await ipc(page, token, 'append_working_step', {
    commandId: randomUUID(),
    notebookId,
    expectedRevision: view.notebook.revision,
    payload: { item, conclusion: 'x^2 = 9', relation: 'equivalent', rule: null },
  });
  await page.reload();
  await openLatestNotebook(page);
  await expectTex('the equation in the stage', stage.locator('.item-header'), 'x^{2} - 9 = 0');
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'Compare' }).click();
  const dialog = page.getByRole('dialog', { name: 'Compare working' });
  await dialog.getByRole('combobox', { name: 'Compare with' }).selectOption({ label: 'x^2 = 9' });
  await dialog.getByText('Both use the same recorded domain, values and target symbol.').waitFor();
  await dialog.getByText('Starting item').waitFor();
  await dialog.getByText('Working statement').waitFor();
  await expectTex('the working statement', dialog, 'x^{2} = 9');
  await until('both items drawn', async () => {
    const drawn = await dialog.locator('svg.graph-drawing polyline').evaluateAll((lines) => lines.map((line) => line.getAttribute('class')));
    return (drawn.includes('graph-curve') && drawn.includes('graph-curve graph-curve-2')) || `drawn ${JSON.stringify(drawn)}`;
  });
  if ((await dialog.locator('svg.graph-drawing').count()) !== 1) throw new Error('the two items are not on one set of axes');
});
