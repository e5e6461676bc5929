// End-to-end walk through the Numbers and sequence workspaces, against the
// real program served on loopback, Debian's headless chromium and a chat
// service played by a loopback fake:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/integers_sequences.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). a = 240, b = 46 are accepted as a Numbers item: Euclid's five
// rows end in gcd 2 with u = −9, v = 47 and lcm 5520, 240 factors as
// 2⁴·3¹·5¹, and the claim gcd = 2 is established while gcd = 4 is refuted.
// b set to 45 gives gcd 15, kept in Working, and a reload brings the item,
// its lens and the step back. The recurrence a₀ = 1, aₙ₊₁ = 2aₙ previews
// 1, 2, 4, 8, 16, 32. The recurrence a₀ = 1, aₙ₊₁ = aₙ + 2 previews
// 1, 3, 5, 7, 9, 11 and is total; on its declared domain 2n + 1 is
// established with its induction step, the prefix sum m² too, and 2n + 3 is
// refuted at index 0. The sequence is branched and guided through one
// formula check, whose card passed with nothing to apply; the sequence view
// state answers the lens chosen.
import { ChatFake } from './chat_fake.mjs';
import { documentOf, expectTex, expectText, ipc, openLatestNotebook, runWalk, step, until } from './harness.mjs';

const PLAN = {
  version: 1,
  profile: { id: 'rational-sequences-v1', version: 1 },
  title: 'Odd numbers',
  cases: [],
  steps: [
    {
      id: 'step1',
      title: 'Check the closed form',
      explanation: 'Each term adds two.',
      operation: { ruleId: 'check_sequence_formula', ruleVersion: 1, caseIds: ['current'], arguments: { claim: 'term', candidate: '2n + 1', scope: 'declaredDomain' } },
    },
  ],
};
const chat = new ChatFake();
const origin = await chat.listen();

// The editor of a family tab of the interpretation area.
async function openFamily(page, tab, region) {
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('tab', { name: tab, exact: true }).click();
  const editor = source.getByRole('region', { name: region, exact: true });
  await editor.waitFor();
  return editor;
}

// Reviews the editor's fields, confirms the review and accepts it.
async function reviewAndAccept(editor, reviewed, confirm) {
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  await editor.getByRole('region', { name: reviewed }).waitFor();
  await editor.getByRole('checkbox', { name: confirm }).check();
  await editor.getByRole('button', { name: 'Accept', exact: true }).click();
}

async function euclidSummary(workspace) {
  const summary = workspace.locator('.integer-euclid-summary');
  const read = async (name) => summary.getAttribute(`data-${name}`);
  return { gcd: await read('gcd'), u: await read('u'), v: await read('v'), lcm: await read('lcm') };
}

// Checks the claim gcd = value and answers its outcome, once the answer
// for this value is shown.
async function claimOutcome(workspace, value) {
  const claim = workspace.getByRole('region', { name: 'Claim' });
  await claim.getByRole('textbox', { name: 'Value', exact: true }).fill(value);
  await claim.getByRole('button', { name: 'Check claim' }).click();
  const outcome = claim.locator(`.integer-claim-outcome[data-value="${value}"]`);
  await outcome.waitFor();
  return outcome.getAttribute('data-outcome');
}

// Checks one formula on the declared domain; answers its shown result once
// it is the one for this candidate.
async function formulaOutcome(workspace, claim, candidate) {
  const check = workspace.getByRole('region', { name: 'Check a formula' });
  await check.getByRole('combobox', { name: 'Claim', exact: true }).selectOption(claim);
  await check.getByRole('textbox', { name: 'Candidate formula' }).fill(candidate);
  await check.getByRole('button', { name: 'Check formula' }).click();
  const result = check.locator(`.sequence-formula-result[data-candidate="${candidate}"]`);
  await result.waitFor();
  return result;
}

runWalk('numbers and sequences', 'kelvra-numbers-sequences-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = 'sk-e2e-numbers-DISTINCT-3113';
  const address = await restart();
  try {
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

    step('a = 240, b = 46 accepted as a Numbers item');
    const numbers = await openFamily(page, 'Numbers', 'New Numbers item');
    await numbers.getByRole('textbox', { name: 'Integers' }).fill('a = 240, b = 46');
    await reviewAndAccept(numbers, 'Reviewed integers', 'Confirm the integer values, their names and any shared links.');
    const workspace = page.locator('.integer-workspace');
    await workspace.waitFor();

    step('Euclid: five rows, gcd 2, u −9, v 47, lcm 5520');
    await workspace.getByRole('tab', { name: 'Euclid' }).click();
    await until('five Euclid rows', async () => (await workspace.locator('.euclid-row').count()) === 5 || 'rows');
    const euclid = await euclidSummary(workspace);
    if (JSON.stringify(euclid) !== JSON.stringify({ gcd: '2', u: '-9', v: '47', lcm: '5520' })) throw new Error(`Euclid gives ${JSON.stringify(euclid)}`);

    step('factors of 240, and the claims gcd = 2 and gcd = 4');
    await workspace.getByRole('tab', { name: 'Factors' }).click();
    await expectTex('the factorisation of 240', workspace, '240=2^{4}\\cdot 3^{1}\\cdot 5^{1}');
    for (const [value, wanted] of [['2', 'established'], ['4', 'refuted']]) {
      const outcome = await claimOutcome(workspace, value);
      if (outcome !== wanted) throw new Error(`gcd = ${value} is ${outcome}`);
    }

    step('b set to 45 gives gcd 15, kept in Working');
    await workspace.getByRole('tab', { name: 'Numbers', exact: true }).click();
    const values = workspace.getByRole('form', { name: 'Values' });
    await values.getByRole('textbox', { name: 'b', exact: true }).fill('45');
    await values.getByRole('button', { name: 'Apply values' }).click();
    await expectTex('the new value of b', workspace.locator('.stage-expression'), 'a=240,\\quad b=45');
    await workspace.getByRole('tab', { name: 'Euclid' }).click();
    await until('gcd 15', async () => (await euclidSummary(workspace)).gcd === '15' || JSON.stringify(await euclidSummary(workspace)));
    await workspace.locator('.integer-result-block[data-channel="euclid"]').getByRole('button', { name: 'Keep in Working' }).click();
    await expectText('the kept result', workspace, 'Kept in Working.');
    await workspace.getByRole('tab', { name: 'Working' }).click();
    await expectTex('the kept step', workspace.locator('.integer-working'), '\\gcd(240,45)=15');

    step('a reload brings back the item, its lens and its step');
    const { notebookId, view } = await documentOf(page, folders.token);
    const itemId = view.mathDocument.selectedItemId;
    await until('the stored lens', async () => {
      const state = await ipc(page, folders.token, 'read_integer_view', { notebookId });
      return state.items?.[itemId]?.lens === 'working' || JSON.stringify(state.items);
    });
    await page.reload();
    await openLatestNotebook(page);
    const reloaded = page.locator('.integer-workspace');
    await expectTex('the item after the reload', reloaded.locator('.stage-expression'), 'a=240,\\quad b=45');
    await until('the Working lens', async () => (await reloaded.getByRole('tab', { name: 'Working' }).getAttribute('aria-selected')) === 'true' || 'another lens');
    await expectTex('the step after the reload', reloaded.locator('.integer-working'), '\\gcd(240,45)=15');

    step('a number before the term multiplies it');
    const sequenceEditor = await openFamily(page, 'Sequence', 'New sequence');
    const definition = sequenceEditor.getByRole('textbox', { name: 'Definition' });
    await definition.fill('a_0 = 1; a_{n+1} = 2a_n');
    await sequenceEditor.getByRole('button', { name: 'Review', exact: true }).click();
    const reviewed = sequenceEditor.getByRole('region', { name: 'Reviewed sequence' });
    await reviewed.waitFor();
    await until('the doubling terms', async () => {
      const terms = await reviewed.locator('.sequence-preview li annotation').allTextContents();
      return JSON.stringify(terms) === JSON.stringify(['1', '2', '4', '8', '16', '32']) || JSON.stringify(terms);
    });

    step('a recurrence previewed and accepted as a sequence');
    await definition.fill('a_0 = 1; a_{n+1} = a_n + 2');
    await sequenceEditor.getByRole('button', { name: 'Review', exact: true }).click();
    await until('the first six terms', async () => {
      const terms = await reviewed.locator('.sequence-preview li annotation').allTextContents();
      return JSON.stringify(terms) === JSON.stringify(['1', '3', '5', '7', '9', '11']) || JSON.stringify(terms);
    });
    await until('totality established', async () => (await reviewed.locator('.sequence-totality').getAttribute('data-outcome')) === 'established' || 'not total');
    await reviewed.getByRole('checkbox', { name: 'Confirm the sequence’s indices, initial values and bindings.' }).check();
    await sequenceEditor.getByRole('button', { name: 'Accept', exact: true }).click();
    const sequence = page.locator('.sequence-workspace');
    await sequence.waitFor();

    step('formula checks on the declared domain');
    const odd = await formulaOutcome(sequence, 'term', '2n + 1');
    await until('2n + 1 established', async () => (await odd.getAttribute('data-outcome')) === 'established' || 'not established');
    await odd.locator('.sequence-induction-step').waitFor();
    const square = await formulaOutcome(sequence, 'prefixSum', 'm^2');
    await until('m^2 established', async () => (await square.getAttribute('data-outcome')) === 'established' || 'not established');
    const shifted = await formulaOutcome(sequence, 'term', '2n + 3');
    await until('2n + 3 refuted at 0', async () => (await shifted.locator('.sequence-counterexample').getAttribute('data-index', { timeout: 500 })) === '0' || 'not refuted');
    await sequence.getByRole('tab', { name: 'Terms' }).click();
    await sequence.locator('.sequence-table tr[data-index="5"]').waitFor();
    const sequenceItemId = (await documentOf(page, folders.token)).view.mathDocument.selectedItemId;

    step('the sequence branched and guided through one formula check');
    await sequence.getByRole('button', { name: 'Create a branch' }).click();
    await until('the branch', async () => {
      const { view: branched } = await documentOf(page, folders.token);
      return branched.mathDocument.document.items.length === 3 || `${branched.mathDocument.document.items.length} items`;
    });
    chat.script([JSON.stringify(PLAN)], { pauseMs: 300 });
    const panel = page.locator('#companion-panel');
    await panel.getByRole('textbox', { name: 'Ask your companion' }).fill('Why are these odd?');
    await panel.getByRole('button', { name: 'Guide me' }).click();
    await page.getByRole('button', { name: 'Open guide' }).last().click();
    const viewer = page.locator('.guide-viewer');
    await viewer.locator('.guide-card[data-status="passed"]').waitFor();
    for (const apply of ['Apply this case', 'Use this case', 'Apply reviewed case', 'Use this recipe']) {
      if ((await viewer.getByRole('button', { name: apply }).count()) > 0) throw new Error(`the guide offers "${apply}"`);
    }
    await viewer.getByRole('button', { name: 'Return to notebook' }).click();

    step('the sequence view state answers the lens');
    const state = await ipc(page, folders.token, 'read_sequence_view', { notebookId });
    if (state.items?.[sequenceItemId]?.lens !== 'terms') throw new Error(`the sequence view state is ${JSON.stringify(state)}`);
  } finally {
    chat.close();
  }
});
