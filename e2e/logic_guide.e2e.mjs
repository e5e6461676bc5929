// End-to-end walk through a guide about a logic argument, against the real
// program served on loopback, Debian's headless chromium and a chat service
// played by a loopback fake:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/logic_guide.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). The argument ∃x P(x) ⊢ ∀x P(x) is accepted from the draft with
// its symbols declared from it; "Guide me" on it shows the meaning and the
// countermodel cards of the captured case and of a weaker goal, and the
// weaker case is applied from its review as the argument's own edit.
import { ChatFake } from './chat_fake.mjs';
import { documentOf, expectText, ipc, runWalk, step, until } from './harness.mjs';

const rule = (ruleId, caseIds, args = {}) => ({ ruleId, ruleVersion: 1, caseIds, arguments: args });
const PLAN = {
  version: 1,
  profile: { id: 'logic-classical-v1', version: 1 },
  title: 'Some, but all?',
  cases: [{ id: 'weaker', values: { goal: '∃x P(x)' } }],
  steps: [
    { id: 'step1', title: 'Read the argument', explanation: 'What P means.', operation: rule('describe', ['current', 'weaker']) },
    { id: 'step2', title: 'A countermodel', explanation: 'Two objects.', operation: rule('find_countermodel', ['current', 'weaker']) },
  ],
};
const chat = new ChatFake();
const origin = await chat.listen();

runWalk('logic guide', 'kelvra-logic-guide-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = 'sk-e2e-guide-DISTINCT-2207';
  const address = await restart();
  try {
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

    step('an argument accepted from the draft with its symbols declared from it');
    const source = page.getByRole('complementary', { name: 'Original thought' });
    await source.getByRole('textbox', { name: 'Transcription' }).fill('∃x P(x)\n∀x P(x)');
    await source.getByRole('tab', { name: 'Logic', exact: true }).click();
    const review = source.getByRole('region', { name: 'Logic', exact: true });
    await review.getByRole('button', { name: 'Declare the symbols the draft uses', exact: true }).click();
    await review.getByRole('button', { name: 'Review', exact: true }).click();
    await review.getByRole('group', { name: 'Reviewed formulas' }).waitFor();
    await until('roles', async () => (await review.getByRole('combobox', { name: 'Role of formula 2', exact: true }).inputValue()) === 'goal' || 'no goal');
    await review.getByRole('button', { name: 'Accept', exact: true }).click();
    const workspace = page.locator('.logic-workspace');
    await workspace.locator('form.logic-line-form').waitFor();

    step('Guide me on the argument; its cards and cases');
    chat.script([JSON.stringify(PLAN)], { pauseMs: 300 });
    const panel = page.locator('#companion-panel');
    await panel.getByRole('textbox', { name: 'Ask your companion' }).fill('Is this valid?');
    await panel.getByRole('button', { name: 'Guide me' }).click();
    await page.getByRole('button', { name: 'Open guide' }).last().click();
    const viewer = page.locator('.guide-viewer');
    await viewer.waitFor();
    await expectText('the meaning card', viewer.locator('.logic-meaning-card').first(), '∃x P(x)');
    await expectText('the proposed case', viewer.locator('.guide-logic-cases'), '∃x P(x)');
    await viewer.getByRole('button', { name: 'Next' }).click();
    await expectText('the countermodel card', viewer.locator('.guide-cards'), 'A countermodel makes the premises true and the goal false.');

    step('a case applied from its review');
    await viewer.locator('.guide-case[data-case-id="weaker"]').getByRole('button', { name: 'Review the proposed case', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Review the proposed case' });
    await dialog.getByRole('button', { name: 'Apply reviewed case', exact: true }).click();
    await until('the applied case', async () => {
      const { view } = await documentOf(page, folders.token);
      const entry = view.mathDocument.logic.proofs[0];
      const read = await ipc(page, folders.token, 'read_logic_proof', { notebookId: view.notebook.id, proofRef: { proofId: entry.proofId, versionId: entry.versionId } });
      const goal = read.items.find((item) => item.itemId === read.proof.goal?.itemId);
      return goal?.authoredText === '∃x P(x)' || `goal ${goal?.authoredText}`;
    });
    await expectText('the earlier argument', viewer.locator('.guide-logic-cases'), 'This guide keeps its earlier argument.');
    const alerts = await viewer.locator('[role="alert"]').allTextContents();
    if (alerts.length > 0) throw new Error(`the guide viewer says ${JSON.stringify(alerts)}`);
  } finally {
    chat.close();
  }
});
