// End-to-end walk through the logic workspace, against the real program
// served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/logic.e2e.mjs
//
// P, Q (unary) and c are declared in the Logic tab and the argument
// ∀x (P(x) → Q(x)), P(c) ⊢ Q(c) accepted from the draft. Line 1,
// P(c) → Q(c), is a universal elimination with term c; line 2, Q(c), an
// implication elimination with its citations swapped, shows the kernel's
// reason, is revised into a checked line and chosen as the goal: the proof
// is complete. Line 1 revised to the same formula in ASCII keeps line 2
// checked, and after a reload the proof and its check are back. A second
// argument, ∃x P(x) ⊢ ∀x P(x), made with "New argument", has a countermodel
// of two objects, which is shown, saved once and attached.
import { documentOf, expectText, ipc, openLatestNotebook, runWalk, step, until } from './harness.mjs';

const CHECKED = 'Rule checked for this proof version.';
const NOT_APPLICABLE = 'The conclusion, citations or discharged scope do not satisfy this rule.';

function workspaceOf(page) {
  return page.locator('.logic-workspace');
}

// The line numbered `n` (from 1) of the shown proof.
function lineOf(workspace, n) {
  return workspace.locator('.logic-line').nth(n - 1);
}

// Fills the rows of a signature, one row a symbol: [name, role, arity].
async function declareSignature(region, symbols) {
  for (const [index, [name, role, arity]] of symbols.entries()) {
    if (index > 0) await region.getByRole('button', { name: 'Add symbol' }).click();
    const row = region.locator('.logic-signature').nth(index);
    await row.getByRole('textbox', { name: 'Name' }).fill(name);
    await row.getByRole('combobox', { name: 'Role' }).selectOption(role);
    await row.getByRole('textbox', { name: 'Arity' }).fill(arity);
  }
}

// Picks the option of a select whose label starts with `label`.
async function chooseStartingWith(select, label) {
  const options = await select.locator('option').allTextContents();
  const found = options.find((text) => text.startsWith(label));
  if (!found) throw new Error(`no option ${JSON.stringify(label)} among ${JSON.stringify(options)}`);
  await select.selectOption({ label: found });
}

// Writes the line draft: its formula, rule, citations and term, then sends it.
async function writeLine(workspace, { formula, rule, citations = [], term = null }) {
  const form = workspace.locator('form.logic-line-form');
  await form.getByRole('combobox', { name: 'Rule', exact: true }).selectOption(rule);
  await form.getByRole('textbox', { name: 'Formula', exact: true }).fill(formula);
  for (const [index, label] of citations.entries()) {
    await chooseStartingWith(form.getByRole('combobox', { name: `Citations ${index + 1}`, exact: true }), label);
  }
  if (term !== null) await form.getByRole('textbox', { name: 'Term', exact: true }).fill(term);
  await form.locator('button[type="submit"]').click();
}

async function expectVerdict(workspace, n, wanted) {
  await expectText(`line ${n}: ${wanted}`, lineOf(workspace, n).locator('.logic-verdict'), wanted);
}

// The shown proof's current version, as the document lists it.
async function proofOf(page, token) {
  const proofId = await workspaceOf(page).getAttribute('data-proof-id');
  const { notebookId, view } = await documentOf(page, token);
  const entry = view.mathDocument.logic.proofs.find((proof) => proof.proofId === proofId);
  return { notebookId, proofRef: { proofId, versionId: entry.versionId } };
}

async function firstArgument(page, token) {
  step('P, Q (unary) and c are declared and ∀x (P(x) → Q(x)), P(c) ⊢ Q(c) is accepted as an argument');
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('textbox', { name: 'Transcription' }).fill('∀x (P(x) → Q(x))\nP(c)\nQ(c)');
  await source.getByRole('tab', { name: 'Logic', exact: true }).click();
  const review = source.getByRole('region', { name: 'Logic', exact: true });
  await declareSignature(review, [
    ['P', 'predicate', '1'],
    ['Q', 'predicate', '1'],
    ['c', 'constant', '0'],
  ]);
  await review.getByRole('button', { name: 'Review', exact: true }).click();
  await review.getByRole('group', { name: 'Reviewed formulas' }).waitFor();
  for (const [index, role] of ['premise', 'premise', 'goal'].entries()) {
    const select = review.getByRole('combobox', { name: `Role of formula ${index + 1}`, exact: true });
    await until(`formula ${index + 1} as ${role}`, async () => (await select.inputValue()) === role || `found ${await select.inputValue()}`);
  }
  await review.getByRole('button', { name: 'Accept', exact: true }).click();

  const workspace = workspaceOf(page);
  await workspace.locator('form.logic-line-form').waitFor();

  step('line 1, P(c) → Q(c), by universal elimination with term c');
  await writeLine(workspace, { formula: 'P(c) → Q(c)', rule: 'forall_elim', citations: ['Premise 1'], term: 'c' });
  await expectVerdict(workspace, 1, CHECKED);

  step('line 2, Q(c), by implication elimination with its citations swapped shows why it fails');
  await writeLine(workspace, { formula: 'Q(c)', rule: 'implies_elim', citations: ['Premise 2', 'Line 1'] });
  await expectVerdict(workspace, 2, NOT_APPLICABLE);

  step('line 2 revised with its citations in order is checked; chosen as the goal, the proof is complete');
  await lineOf(workspace, 2).getByRole('button', { name: 'Revise', exact: true }).click();
  await writeLine(workspace, { formula: 'Q(c)', rule: 'implies_elim', citations: ['Line 1', 'Premise 2'] });
  await expectVerdict(workspace, 2, CHECKED);
  await expectText('the rule named, not its id', lineOf(workspace, 2), 'Implication elimination');
  // Checked and stating the goal, it is offered as the goal until chosen.
  await expectText('the goal not yet chosen', workspace.locator('.logic-goal-unchosen'), 'The proof is complete once the line that concludes the goal is chosen as the goal.');
  await expectText('the goal offered on line 2', lineOf(workspace, 2), 'This line states the goal.');
  await lineOf(workspace, 2).getByRole('button', { name: 'Choose as goal', exact: true }).click();
  await expectText('the complete proof', workspace.locator('.logic-complete'), 'The proof is complete.');

  step('line 1 revised to the same formula in ASCII keeps line 2 checked');
  const before = await lineOf(workspace, 1).getAttribute('data-step-id');
  await lineOf(workspace, 1).getByRole('button', { name: 'Revise', exact: true }).click();
  await writeLine(workspace, { formula: 'P(c) -> Q(c)', rule: 'forall_elim', citations: ['Premise 1'], term: 'c' });
  await until('a new step for line 1', async () => {
    const now = await lineOf(workspace, 1).getAttribute('data-step-id');
    return now !== before || 'line 1 keeps its step';
  });
  await expectVerdict(workspace, 1, CHECKED);
  await expectVerdict(workspace, 2, CHECKED);
  await expectText('the complete proof', workspace.locator('.logic-complete'), 'The proof is complete.');

  step('after a reload the proof and its check are back');
  const { notebookId, proofRef } = await proofOf(page, token);
  // The check kept with the proof names the version it checked: this one.
  const stored = await ipc(page, token, 'read_logic_proof', { notebookId, proofRef });
  if (stored.check?.proof?.versionId !== proofRef.versionId || stored.check.outcome !== 'complete') {
    throw new Error(`the stored check ${JSON.stringify(stored.check?.proof)} (${stored.check?.outcome}), the proof is ${proofRef.versionId}`);
  }
  await page.reload();
  await openLatestNotebook(page);
  const reloaded = workspaceOf(page);
  await expectText('line 1 after the reload', lineOf(reloaded, 1).locator('.logic-formula'), 'P(c) -> Q(c)');
  await expectVerdict(reloaded, 1, CHECKED);
  await expectVerdict(reloaded, 2, CHECKED);
  await expectText('the complete proof after the reload', reloaded.locator('.logic-complete'), 'The proof is complete.');
}

async function countermodel(page, token) {
  step('a second argument ∃x P(x) ⊢ ∀x P(x) is made with "New argument"');
  await page.getByRole('button', { name: 'New argument', exact: true }).click();
  const editor = page.getByRole('dialog', { name: 'New argument' });
  await editor.getByRole('textbox', { name: 'Title', exact: true }).fill('Some but not all');
  await declareSignature(editor, [['P', 'predicate', '1']]);
  await editor.getByRole('textbox', { name: 'Premises', exact: true }).fill('∃x P(x)');
  await editor.getByRole('textbox', { name: 'Goal', exact: true }).fill('∀x P(x)');
  await editor.getByRole('button', { name: 'Create argument', exact: true }).click();
  await editor.waitFor({ state: 'detached' });
  const workspace = workspaceOf(page);
  await expectText('the second argument', workspace.locator('h1'), 'Some but not all');

  step('Models: a countermodel with two objects is found, shown and saved');
  await workspace.getByRole('tab', { name: 'Models', exact: true }).click();
  const models = workspace.getByRole('region', { name: 'Models', exact: true });
  await models.getByRole('button', { name: 'Find a countermodel', exact: true }).click();
  await expectText('the countermodel sentence', models, 'A countermodel makes the premises true and the goal false.');
  const shown = JSON.parse(await models.locator('pre.logic-model').first().textContent());
  const size = Array.isArray(shown.domain) ? shown.domain.length : shown.domainSize;
  if (size !== 2) throw new Error(`the countermodel has ${JSON.stringify(shown)}`);
  // The search keeps the model it finds: it is listed once among the saved
  // models, reads back as the one shown, and is attached to the argument.
  await expectText('the model kept by the search', models, 'Saved with the search');
  const saved = models.locator('.logic-saved li');
  await until('one saved model', async () => (await saved.count()) === 1 || `${await saved.count()} listed`);
  await expectText('the saved model named', saved.first().locator('.logic-model-name'), 'Model 1');
  await saved.first().getByRole('button', { name: 'Show', exact: true }).click();
  await until('the saved model read back', async () => {
    const text = await saved.first().locator('pre.logic-model').textContent().catch(() => null);
    return (text !== null && JSON.stringify(JSON.parse(text)) === JSON.stringify(shown)) || `found ${text}`;
  });
  await saved.first().getByRole('button', { name: 'Attach to argument', exact: true }).click();
  await expectText('the attached model', saved.first(), 'Attached');
  const { notebookId } = await documentOf(page, token);
  const listed = await ipc(page, token, 'list_logic_models', { notebookId });
  if (listed.items.length !== 1) throw new Error(`list_logic_models answers ${JSON.stringify(listed)}`);
}

runWalk('logic', 'kelvra-logic-', 'notebook', async ({ page, folders, address }) => {
  const token = folders.token;
  // KELVRA_E2E_TRACE=1 prints every command the page sends and its answer
  // (KELVRA_E2E_TRACE=full: whole answers).
  if (process.env.KELVRA_E2E_TRACE) {
    const limit = process.env.KELVRA_E2E_TRACE === 'full' ? Infinity : 1200;
    page.on('response', async (response) => {
      if (!response.url().includes('/ipc/')) return;
      const sent = response.request().postData() ?? '';
      const answer = await response.text().catch(() => '');
      console.log(`${response.status()} ${response.url().split('/ipc/')[1]} ${sent.slice(0, limit)}\n  → ${answer.slice(0, limit)}`);
    });
  }
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  await firstArgument(page, token);
  await countermodel(page, token);
});
