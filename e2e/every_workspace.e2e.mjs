// End-to-end walk from observations to a probability model and back,
// against the real program served on loopback, Debian's headless chromium
// and a chat service played by a loopback fake that this walk starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/every_workspace.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). Twelve die rolls, each face twice, are typed as a data item;
// the empirical model of the rolls is accepted as a probability item; the
// rolls compared with its X give six rows of count 2 and expected count 2,
// the model estimated from the same data; the row of 6 selects its two
// rolls, and a claim of 2 at /bins/5/expectedCount is checked; a question
// about the selection tells the companion both rolls; a guide's recipe is
// used on the item; and a reload brings all back.
import { ChatFake } from './chat_fake.mjs';
import { documentOf, expectText, openLatestNotebook, readMathItem, runWalk, step, until } from './harness.mjs';

const ROLLS = [3, 1, 6, 2, 5, 4, 6, 2, 1, 4, 3, 5];
const TABLE = ['roll', ...ROLLS.map(String)].join('\n');

const chat = new ChatFake();
const origin = await chat.listen();

function itemBar(page) {
  return page.getByRole('combobox', { name: 'Mathematical item or argument' });
}

// The data workspace, with the data item chosen in the item bar when the
// stage shows another item.
async function dataWorkspace(page) {
  const workspace = page.locator('.data-workspace');
  if ((await workspace.count()) === 0) await itemBar(page).selectOption({ label: 'Die rolls' });
  await workspace.waitFor();
  return workspace;
}

const attributes = (locator, name) => locator.evaluateAll((elements, attribute) => elements.map((element) => element.getAttribute(attribute)), name);

function expectEqual(what, shown, wanted) {
  if (JSON.stringify(shown) !== JSON.stringify(wanted)) throw new Error(`${what}: ${JSON.stringify(shown)}, not ${JSON.stringify(wanted)}`);
}

// The comparison's six rows: the faces 1 to 6, each observed twice and
// expected twice.
async function expectSixRows(workspace) {
  const rows = workspace.locator('.data-comparison-row');
  await until('six comparison rows', async () => (await rows.count()) === 6 || `${await rows.count()} rows`);
  expectEqual('the faces', await attributes(rows, 'data-key'), ['n:1', 'n:2', 'n:3', 'n:4', 'n:5', 'n:6']);
  expectEqual('the counts', await attributes(rows, 'data-count'), ['2', '2', '2', '2', '2', '2']);
  expectEqual('the expected counts', await attributes(rows.locator('[data-field="expectedCount"] [data-value]'), 'data-value'), ['2', '2', '2', '2', '2', '2']);
  await expectText('estimated from the same data', workspace.locator('.data-estimated'), 'The model was estimated from these same observations.');
}

async function guidePlan(columnId) {
  return {
    version: 1,
    profile: { id: 'finite-data-v1', version: 1 },
    title: 'How often each face came up',
    cases: [],
    steps: [{ id: 'step1', title: 'The frequencies', explanation: 'Count each face.', operation: { ruleId: 'data_frequency', ruleVersion: 1, caseIds: ['current'], arguments: { columnId } } }],
  };
}

runWalk('every workspace', 'kelvra-every-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = 'sk-e2e-every-DISTINCT-8618';
  const address = await restart();
  try {
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

    step('1. "Add mathematics" → "Data": a typed column of 12 die rolls, each face twice, accepted');
    await page.getByRole('button', { name: 'Add mathematics' }).first().click();
    await page.getByRole('menuitem', { name: 'Data', exact: true }).click();
    const editor = page.getByRole('region', { name: 'Bring observations into view', exact: true });
    await editor.waitFor();
    await editor.locator('textarea').first().fill(TABLE);
    await editor.getByRole('button', { name: 'Review table', exact: true }).click();
    await expectText('the preview', editor.locator('.data-preview-count'), '12 observations · preview of 12');
    await editor.getByRole('textbox', { name: 'Name', exact: true }).fill('Die rolls');
    await editor.getByRole('textbox', { name: 'One row represents', exact: true }).fill('one roll of a die');
    await editor.getByRole('combobox', { name: 'Column', exact: true }).selectOption({ label: 'roll' });
    await editor.getByRole('combobox', { name: 'Meaning', exact: true }).selectOption({ label: 'Numeric' });
    await editor.getByRole('button', { name: 'Review table', exact: true }).click();
    await expectText('the quality of the rolls', editor.locator('.data-quality-line'), '12 interpreted · 0 missing · 0 unresolved');
    await editor.getByRole('checkbox', { name: 'I confirm what each observation and column represent, including missing or unresolved entries.' }).check();
    await editor.getByRole('button', { name: 'Use this data', exact: true }).click();
    let workspace = await dataWorkspace(page);
    const { notebookId, view } = await documentOf(page, folders.token);
    const item = view.mathDocument.items.find((entry) => entry.kind === 'dataInvestigation');
    if (!item) throw new Error('no data item after "Use this data"');
    const detail = await readMathItem(page, folders.token, { notebookId, versionId: item.versionId });
    const columnId = detail.specification.columns[0].id;

    step('2. "Make an empirical model" → accept');
    await workspace.getByRole('button', { name: 'Make an empirical model' }).click();
    const dialog = page.getByRole('dialog', { name: 'Make an empirical model' });
    const probabilityEditor = dialog.locator('.probability-editor');
    await probabilityEditor.waitFor();
    await probabilityEditor.getByRole('button', { name: 'Review', exact: true }).click();
    await probabilityEditor.locator('.probability-review').waitFor();
    await probabilityEditor.getByRole('checkbox', { name: 'I confirm the experiment, distinct outcome identities, probability law and numeric values.' }).check();
    await probabilityEditor.getByRole('button', { name: 'Accept', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    await until('the probability item', async () => {
      const { view: now } = await documentOf(page, folders.token);
      return now.mathDocument.items.some((entry) => entry.kind === 'probabilityInvestigation') || 'no probability item';
    });

    step('3. "Model" against its X: six rows of count 2, expected count 2, estimated from the same data');
    workspace = await dataWorkspace(page);
    await workspace.getByRole('tab', { name: 'Model' }).click();
    const { view: withModel } = await documentOf(page, folders.token);
    const model = withModel.mathDocument.items.find((entry) => entry.kind === 'probabilityInvestigation');
    await workspace.getByRole('combobox', { name: 'Probability model' }).selectOption(model.itemId);
    await until('the variable proposed', async () => (await workspace.getByRole('combobox', { name: 'What the column observes' }).inputValue().catch(() => '')) === 'variable' || 'another quantity');
    const variable = workspace.getByRole('combobox', { name: 'Random variable' });
    // X, named after the column.
    const variableId = await variable.inputValue();
    if (variableId !== 'X') throw new Error(`the variable offered is ${variableId}`);
    await workspace.getByRole('checkbox', { name: 'I confirm which model quantity describes this observation column, including its units.' }).check();
    await workspace.getByRole('button', { name: 'Compare with the model' }).click();
    await expectSixRows(workspace);

    step('4. the row of 6 selects its two rolls; a claim of 2 at /bins/5/expectedCount is checked');
    await workspace.locator('.data-comparison-row[data-key="n:6"]').click();
    await workspace.getByText('Contributing observations selected').waitFor();
    const claim = workspace.getByRole('region', { name: 'Check an exact claim' });
    await claim.getByRole('textbox', { name: 'Result field' }).fill('/bins/5/expectedCount');
    await claim.getByRole('textbox', { name: 'Proposed exact value' }).fill('2');
    await claim.getByRole('button', { name: 'Check claim' }).click();
    await until('the claim checked', async () => (await claim.locator('.data-claim-verdict').getAttribute('data-status').catch(() => null)) === 'checked' || 'not checked');
    await workspace.getByRole('button', { name: 'Reveal in table' }).click();
    const memberRows = workspace.locator('.data-rows tbody tr[data-row]');
    await until('two rows of 6', async () => (await memberRows.count()) === 2 || `${await memberRows.count()} rows`);
    const sixes = await memberRows.locator(`td[data-column="${columnId}"]`).evaluateAll((cells) => cells.map((cell) => cell.getAttribute('data-value')));
    expectEqual('the rolls selected', sixes, ['6', '6']);
    const rowIds = await attributes(memberRows, 'data-row');

    step('5. "Ask about selection": the companion is told both rolls');
    await page.locator('#companion-panel').getByText('Companion configured').waitFor();
    chat.script(['Both sixes are in the selection.']);
    await workspace.getByRole('button', { name: 'Ask about selection' }).click();
    const panel = page.locator('#companion-panel');
    await panel.getByRole('textbox', { name: 'Ask your companion' }).fill('Which rolls are these?');
    await panel.getByRole('button', { name: 'Send question' }).click();
    await until('the chat service to have seen both rolls', async () => {
      const body = chat.bodies[0] ?? '';
      return rowIds.every((id) => body.includes(id)) || `saw ${chat.bodies.length} requests`;
    });
    await until('the answer', async () => (await panel.getByText('Both sixes are in the selection.').count()) > 0 || 'no answer');

    step('6. "Guide me": "Use this recipe" shows its analysis');
    await workspace.getByRole('button', { name: 'Clear selection' }).click();
    await workspace.getByRole('button', { name: 'Ask about this item' }).click();
    chat.script([JSON.stringify(await guidePlan(columnId))]);
    await panel.getByRole('textbox', { name: 'Ask your companion' }).fill('Guide me through the rolls.');
    await panel.getByRole('button', { name: 'Guide me' }).click();
    await page.getByRole('button', { name: 'Open guide' }).last().click();
    const viewer = page.locator('.guide-viewer');
    await viewer.waitFor();
    await viewer.locator('.data-guide-analysis .data-frequency').waitFor();
    await viewer.getByRole('button', { name: 'Use this recipe' }).click();
    workspace = await dataWorkspace(page);
    const frequencies = workspace.locator('.data-result[data-channel="analysis"] .data-frequency .data-bin');
    await until('the recipe analysis in the workspace', async () => (await frequencies.count()) === 6 || `${await frequencies.count()} bins`);

    step('reload: the items, the analysis and the conversation are back');
    await page.reload();
    await openLatestNotebook(page);
    workspace = await dataWorkspace(page);
    await until('the recipe analysis after a reload', async () => (await frequencies.count()) === 6 || `${await frequencies.count()} bins`);
    const { view: last } = await documentOf(page, folders.token);
    expectEqual(
      'the kinds of the items',
      last.mathDocument.items.map((entry) => entry.kind).sort(),
      ['dataInvestigation', 'probabilityInvestigation'],
    );
    await until('the answer after a reload', async () => (await panel.getByText('Both sixes are in the selection.').count()) > 0 || 'no answer');
    await workspace.getByRole('tab', { name: 'Model' }).click();
    await workspace.getByRole('button', { name: 'Compare with the model' }).click();
    await expectSixRows(workspace);
  } finally {
    chat.close();
  }
});
