// End-to-end walk through a step-by-step guide, against the real program
// served on loopback, Debian's headless chromium and a chat service played
// by a loopback fake that this walk starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/guide.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). p(x) with an evaluation input is kept; "Guide me" drafts a plan
// that Kelvra checks; its steps, cards and lenses are shown; a case is
// applied and undone; the guide reopens on its step after a reload; a plan
// that does not check shows why and offers another attempt.
import { randomUUID } from 'node:crypto';
import { ChatFake } from './chat_fake.mjs';
import { documentOf, expectTex, ipc, openLatestNotebook, runWalk, step, until } from './harness.mjs';

// p(x) = x² − c with c = 1, looked at x = 3.
const EXPRESSION = 'p(x) = x^2 - c\nc = 1\nx = 3';
const rule = (ruleId, caseIds, args = {}) => ({ ruleId, ruleVersion: 1, caseIds, arguments: args });
const PLAN = {
  version: 1,
  profile: { id: 'polynomial-guide-v1', version: 1 },
  title: 'Where $p$ meets the axis',
  cases: [{ id: 'case2', values: { parameter: { numerator: '2', denominator: '1' } } }],
  steps: [
    { id: 'step1', title: 'The roots', explanation: 'Solve $p(x) = 0$.', operation: rule('roots', ['current']) },
    { id: 'step2', title: 'A factored form', explanation: '', operation: rule('form', ['current'], { form: 'factored' }) },
    { id: 'step3', title: 'The value at 3', explanation: '', operation: rule('evaluate', ['current']) },
    { id: 'step4', title: 'With c = 2', explanation: '', operation: rule('compare', ['current', 'case2']) },
  ],
};

const chat = new ChatFake();
const origin = await chat.listen();

// Keeps the expression as the notebook's current mathematics, as the
// notebook walk does: the review in the window makes document items.
async function acceptExpression(page, token) {
  const { notebookId, view } = await documentOf(page, token);
  await ipc(page, token, 'accept_expression', {
    commandId: randomUUID(),
    notebookId,
    expectedRevision: view.notebook.revision,
    payload: { expression: EXPRESSION },
  });
}

// The numerator of c in the notebook's current mathematics.
async function currentC(page, token) {
  const { view } = await documentOf(page, token);
  return view.mathRevision?.parameter?.numerator;
}

async function askForGuide(page, question) {
  const panel = page.locator('#companion-panel');
  await panel.getByRole('textbox', { name: 'Ask your companion' }).fill(question);
  await panel.getByRole('button', { name: 'Guide me' }).click();
}

function viewer(page) {
  return page.locator('.guide-viewer');
}

async function expectPosition(page, text) {
  await until(`the guide at ${text}`, async () => {
    const shown = ((await viewer(page).locator('.guide-position').textContent().catch(() => null)) ?? '').trim();
    return shown.includes(text) || `shown ${JSON.stringify(shown)}`;
  });
}

runWalk('guide', 'kelvra-guide-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = 'sk-e2e-guide-DISTINCT-2207';
  const address = await restart();
  try {
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();
    await acceptExpression(page, folders.token);
    await page.reload();
    await openLatestNotebook(page);
    const stage = page.locator('#math-stage');
    await expectTex('p in the stage', stage, 'p(x) = x^{2} - 1');

    step('"Guide me" drafts a plan that is checked and opened');
    chat.script([JSON.stringify(PLAN).slice(0, 200), JSON.stringify(PLAN).slice(200)], { pauseMs: 800 });
    await askForGuide(page, 'Guide me to the roots of p.');
    await page.locator('#companion-panel').getByText('Preparing your guide').first().waitFor();
    await page.getByRole('button', { name: 'Open guide' }).last().click();
    await viewer(page).waitFor();
    await expectPosition(page, '1 / 4');
    await expectTex('the checked roots', viewer(page), 'x = 1');
    await expectTex('the checked discriminant', viewer(page), '\\Delta = 4');
    await until('the plan instruction to have been sent', async () =>
      chat.bodies.length === 1 && chat.bodies[0].includes('polynomial-guide-v1'));

    step('the steps, cards and lenses of a case');
    await viewer(page).getByRole('button', { name: 'Next' }).click();
    await expectPosition(page, '2 / 4');
    // Each step is seen before the next press: on a busy machine a press that
    // comes while the step before is still being shown can be lost.
    await viewer(page).getByRole('button', { name: 'Next' }).click();
    await expectPosition(page, '3 / 4');
    await viewer(page).getByRole('button', { name: 'Next' }).click();
    await expectPosition(page, '4 / 4');
    await until('the cards of the comparison', async () => (await viewer(page).locator('.guide-card').count()) > 0);
    await viewer(page).locator('.guide-cases button[data-case-id="case2"]').click();
    await page.locator('#guide-lens-tab-forms').click();
    await expectTex('the case with c = 2 in the forms lens', page.locator('#guide-lens-panel'), 'p(x) = x^{2} - 2');

    step('a case is applied and undone');
    await viewer(page).getByRole('button', { name: 'Apply this case' }).click();
    await until('c = 2 kept as the current mathematics', async () => (await currentC(page, folders.token)) === '2');
    await stage.locator('.stage-edits').getByRole('button', { name: /^Undo/ }).click();
    await until('c = 1 again after undo', async () => (await currentC(page, folders.token)) === '1');

    step('the guide reopens on its step after a reload');
    await page.getByRole('button', { name: 'Open guide' }).last().click();
    await expectPosition(page, '4 / 4');
    await page.reload();
    await openLatestNotebook(page);
    await expectPosition(page, '4 / 4');

    step('a plan that does not check shows why and can be tried again');
    chat.script(['{"version":1}']);
    await askForGuide(page, 'Guide me once more.');
    await page.locator('.companion-guide-diagnostic').filter({ hasText: 'guide' }).first().waitFor();
    await page.getByRole('button', { name: 'Try guide again' }).last().waitFor();
  } finally {
    chat.close();
  }
});
