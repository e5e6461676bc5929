// End-to-end walk through the counting workspace, against the real program
// served on loopback, Debian's headless chromium and a chat service played
// by a loopback fake:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/counting.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). "Assign roles" is accepted: three roles of five people are
// counted 60 by the falling product, the tree's five first choices each
// have 12 completions, and the 60 assignments fall into 10 groups of 6.
// "Choose a group" with its length the parameter k = 3 counts 10; the claim
// 10 is established and 11 refuted. A guide checks the count on the
// captured case and on a case with k = 4: 10 and 5, with nothing to apply.
// Applying k = 4 counts 5, which is kept in Working; the item is branched,
// and after a reload the items, the kept step and the stored view are back.
import { ChatFake } from './chat_fake.mjs';
import { documentOf, expectText, ipc, openLatestNotebook, readMathItem, runWalk, step, until } from './harness.mjs';

const chat = new ChatFake();
const origin = await chat.listen();

// The plan the chat fake answers "Guide me" with: the count on the captured
// case and on one where the parameter `parameterId` is 4.
const plan = (parameterId) => ({
  version: 1,
  profile: { id: 'finite-counting-v1', version: 1 },
  title: 'Groups of three',
  cases: [{ id: 'c2', values: { inputs: { [parameterId]: '4' } } }],
  steps: [
    {
      id: 'step1',
      title: 'Count the groups',
      explanation: 'Each group is a choice of three people, order aside.',
      operation: { ruleId: 'counting_count', ruleVersion: 1, caseIds: ['current', 'c2'], arguments: {} },
    },
  ],
});

// The counting editor of the interpretation area, on a starting point.
async function openEditor(page, start) {
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('tab', { name: 'Counting', exact: true }).click();
  const editor = source.getByRole('region', { name: 'New counting item', exact: true });
  await editor.waitFor();
  await editor.getByRole('group', { name: 'Counting starting points' }).getByRole('button', { name: start, exact: true }).click();
  return editor;
}

// Reviews the editor's fields, confirms the review and accepts it.
async function reviewAndAccept(editor) {
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  const reviewed = editor.getByRole('region', { name: 'Reviewed counting' });
  await reviewed.waitFor();
  await reviewed.getByRole('checkbox', { name: 'I confirm these objects, order, repetition and conditions. Objects with equal labels are distinct.' }).check();
  await editor.getByRole('button', { name: 'Accept', exact: true }).click();
}

// Waits for the count of the shown item, with its rule when one is named.
async function expectCount(workspace, value, rule = null) {
  const count = workspace.locator('.counting-result-block[data-channel="count"] .counting-count').first();
  await until(`the count ${value}`, async () => {
    if ((await count.count()) === 0) return 'no count';
    const [shown, shownRule] = [await count.getAttribute('data-value'), await count.getAttribute('data-rule')];
    return (shown === value && (rule === null || shownRule === rule)) || `${shown} by ${shownRule}`;
  });
}

async function explore(workspace, mode) {
  await workspace.getByRole('combobox', { name: 'Show outcomes as' }).selectOption(mode);
}

// Checks a count claim and answers its verdict once the answer for this
// value is shown.
async function claimOutcome(workspace, value) {
  const claim = workspace.getByRole('region', { name: 'Claim' });
  await claim.getByRole('textbox', { name: 'Claimed count' }).fill(value);
  await claim.getByRole('button', { name: 'Check claim' }).click();
  const outcome = claim.locator(`.counting-claim-outcome[data-value="${value}"]`);
  await outcome.waitFor();
  return outcome.getAttribute('data-outcome');
}

runWalk('counting', 'kelvra-counting-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = 'sk-e2e-counting-DISTINCT-4471';
  const address = await restart();
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('"Assign roles" accepted: 60 by the falling product');
  await reviewAndAccept(await openEditor(page, 'Assign roles'));
  const workspace = page.locator('.counting-workspace');
  await workspace.waitFor();
  await workspace.getByRole('tab', { name: 'Outcomes' }).click();
  await workspace.getByRole('button', { name: 'Explore outcomes' }).click();
  await expectCount(workspace, '60', 'fallingProduct');
  await until('the first outcomes', async () => (await workspace.locator('.counting-outcome-row').count()) === 32 || 'rows');

  step('the tree: five first choices of 12 each; 10 groups of 6');
  await explore(workspace, 'tree');
  await until('five children of 12', async () => (await workspace.locator('.counting-tree-row[data-completions="12"]').count()) === 5 || 'children');
  await explore(workspace, 'groups');
  await workspace.locator('.counting-groups[data-relation="uniformFactorial"]').waitFor();
  await until('ten groups of six', async () => (await workspace.locator('.counting-group-row[data-multiplicity="6"]').count()) === 10 || 'groups');

  step('"Choose a group" with length k = 3: 10; the claims 10 and 11');
  const editor = await openEditor(page, 'Choose a group');
  await editor.getByRole('button', { name: 'Add parameter' }).click();
  await editor.getByRole('textbox', { name: 'Parameter 1 name' }).fill('k');
  await editor.getByRole('textbox', { name: 'Parameter 1 value' }).fill('3');
  await editor.getByRole('combobox', { name: 'Length', exact: true }).selectOption({ label: 'k' });
  await reviewAndAccept(editor);
  const group = page.locator('.counting-workspace');
  await expectText('the new item', group.locator('.stage-expression'), 'Choose a group');
  await group.getByRole('tab', { name: 'Outcomes' }).click();
  await group.getByRole('button', { name: 'Explore outcomes' }).click();
  await expectCount(group, '10', 'binomial');
  for (const [value, wanted] of [['10', 'established'], ['11', 'refuted']]) {
    const outcome = await claimOutcome(group, value);
    if (outcome !== wanted) throw new Error(`the claim ${value} is ${outcome}`);
  }

  step('"Guide me": the captured case 10 and the case k = 4 5, nothing to apply');
  const { notebookId, view } = await documentOf(page, folders.token);
  const itemId = view.mathDocument.selectedItemId;
  const versionId = view.mathDocument.document.items.find((ref) => ref.itemId === itemId).versionId;
  const detail = await readMathItem(page, folders.token, { notebookId, versionId });
  chat.script([JSON.stringify(plan(detail.specification.parameters[0].id))], { pauseMs: 300 });
  const panel = page.locator('#companion-panel');
  await panel.getByRole('textbox', { name: 'Ask your companion' }).fill('Why ten groups?');
  await panel.getByRole('button', { name: 'Guide me' }).click();
  await page.getByRole('button', { name: 'Open guide' }).last().click();
  const viewer = page.locator('.guide-viewer');
  await until('two checked cards', async () => (await viewer.locator('.guide-card').count()) === 2 || 'cards');
  const cards = await viewer.locator('.guide-card').all();
  for (const [card, label, value] of [[cards[0], 'Captured Counting', '10'], [cards[1], 'Proposed case: c2', '5']]) {
    await expectText(`the card ${label}`, card, label);
    const shown = await card.locator('.counting-count').getAttribute('data-value');
    if (shown !== value) throw new Error(`the card ${label} counts ${shown}`);
  }
  for (const apply of ['Apply this case', 'Use this case', 'Apply reviewed case', 'Use this recipe']) {
    if ((await viewer.getByRole('button', { name: apply }).count()) > 0) throw new Error(`the guide offers "${apply}"`);
  }
  await viewer.getByRole('button', { name: 'Return to notebook' }).click();

  step('"Apply values" k = 4: 5, kept in Working; the item branched');
  const counted = page.locator('.counting-workspace');
  await counted.getByRole('tab', { name: 'Model' }).click();
  const values = counted.getByRole('form', { name: 'Values' });
  await values.getByRole('textbox', { name: 'k', exact: true }).fill('4');
  await values.getByRole('button', { name: 'Apply values' }).click();
  await until('k = 4', async () => (await counted.locator('.counting-parameter-values li[data-parameter="k"]').getAttribute('data-value')) === '4' || 'k unchanged');
  await counted.getByRole('tab', { name: 'Outcomes' }).click();
  await counted.getByRole('button', { name: 'Explore outcomes' }).click();
  await expectCount(counted, '5', 'binomial');
  await counted.locator('.counting-result-block[data-channel="count"]').getByRole('button', { name: 'Keep in Working' }).click();
  await expectText('the kept result', counted, 'Kept in Working.');
  await counted.getByRole('tab', { name: 'Working' }).click();
  await expectText('the kept step', counted.locator('.counting-working'), '5');
  await until('the stored lens', async () => {
    const state = await ipc(page, folders.token, 'read_counting_view', { notebookId });
    return state.items?.[itemId]?.lens === 'working' || JSON.stringify(state.items);
  });
  await counted.getByRole('button', { name: 'Create a branch' }).click();
  await until('the branch', async () => {
    const { view: branched } = await documentOf(page, folders.token);
    return (branched.mathDocument.document.items.length === 3 && branched.mathDocument.selectedItemId !== itemId) || `${branched.mathDocument.document.items.length} items`;
  });

  step('a reload brings back the items, the kept step and the view');
  await page.reload();
  await openLatestNotebook(page);
  await page.locator('.counting-workspace').waitFor();
  const { view: reloaded } = await documentOf(page, folders.token);
  if (reloaded.mathDocument.document.items.length !== 3) throw new Error(`${reloaded.mathDocument.document.items.length} items after the reload`);
  await page.getByRole('combobox', { name: 'Mathematical item or argument' }).selectOption(`item:${itemId}`);
  const original = page.locator('.counting-workspace');
  await until('the Working lens', async () => (await original.getByRole('tab', { name: 'Working' }).getAttribute('aria-selected')) === 'true' || 'another lens');
  await expectText('the kept step after the reload', original.locator('.counting-working'), '5');
  const state = await ipc(page, folders.token, 'read_counting_view', { notebookId });
  if (state.items?.[itemId]?.lens !== 'working') throw new Error(`the counting view state is ${JSON.stringify(state)}`);
  chat.close();
});
