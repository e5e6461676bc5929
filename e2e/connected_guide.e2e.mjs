// End-to-end walk through the guides about a connected group and about a
// plain item, against the real program served on loopback, Debian's
// headless chromium and a chat service played by a loopback fake:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/connected_guide.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). x + y = a and x − y = 1 are connected with a = 3 as a given
// line, given a system in x and y and a = 5, and branched; "Guide me" on
// the branch's system checks a case a = 7, whose shared values are
// reviewed, applied as one change of the group's context and undone. "Guide
// me" on a plain item then shows its checked mathematics.
import { randomUUID } from 'node:crypto';
import { ChatFake } from './chat_fake.mjs';
import { documentOf, expectTex, ipc, openLatestNotebook, reviewStatements, runWalk, step, until } from './harness.mjs';

const STATEMENTS = 'x + y = a\nx - y = 1\na = 3\nx^2 - 4 = 0';
const whole = (numerator) => ({ numerator: String(numerator), denominator: '1' });

const chat = new ChatFake();
const origin = await chat.listen();

// One notebook command sent as the window sends it, at the notebook's
// current revision; a document edit names the document it edits.
async function command(page, token, name, payload, { edit = true } = {}) {
  const { notebookId, view, documentId } = await documentOf(page, token);
  return ipc(page, token, name, {
    commandId: randomUUID(),
    notebookId,
    expectedRevision: view.notebook.revision,
    payload: edit ? { baseDocumentId: documentId, ...payload } : payload,
  });
}

// The groups and systems of the current document, as the view lists them.
async function connectedOf(page, token) {
  const { notebookId, view } = await documentOf(page, token);
  const connected = view.mathDocument?.connected ?? {};
  return { notebookId, view, groups: connected.groups ?? [], systems: connected.systems ?? [] };
}

// The group version the document holds for a group, read with its context.
async function readGroup(page, token, scopeId) {
  const { notebookId, groups } = await connectedOf(page, token);
  const group = groups.find((entry) => entry.ref.scopeId === scopeId);
  return ipc(page, token, 'read_algebra_scope', { notebookId, scope: group.ref });
}

const symbolNamed = (context, name) => context.symbols.find((symbol) => symbol.name === name || symbol.id.endsWith(`:${name}`));

// The numerator of the group's given value of a.
async function givenA(page, token, scopeId) {
  const { context } = await readGroup(page, token, scopeId);
  const a = symbolNamed(context, 'a');
  return context.givenValues.find((given) => given.symbolId === a.id)?.value?.numerator;
}

// Asks for a guide and opens it from the tutor's message that answers this
// question, once the guide is checked (an earlier guide's message offers
// "Open guide" too).
async function guideMe(page, question) {
  const panel = page.locator('#companion-panel');
  await panel.getByRole('textbox', { name: 'Ask your companion' }).fill(question);
  await panel.getByRole('button', { name: 'Guide me' }).click();
  const asked = panel.locator('.companion-message-student').filter({ hasText: question });
  await asked.locator('xpath=following-sibling::li[1]').getByRole('button', { name: 'Open guide' }).click();
  const viewer = page.locator('.guide-viewer');
  await viewer.waitFor();
  return viewer;
}

runWalk('connected guide', 'kelvra-connected-guide-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = 'sk-e2e-connected-guide-5151';
  const token = folders.token;
  const address = await restart();
  try {
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

    step('the statements are kept as items and the lines connected, a = 3 as a given line');
    const source = await reviewStatements(page, STATEMENTS);
    await source.getByRole('button', { name: 'Use mathematics' }).click();
    await until('four items', async () => (await documentOf(page, token)).view.mathDocument?.document?.items?.length === 4 || 'fewer');
    const { view } = await documentOf(page, token);
    const [sum, difference, given, plain] = view.mathDocument.document.items;
    await command(page, token, 'accept_algebra_scope', {
      mappingConfirmed: true,
      title: 'Lines',
      items: [sum, difference, given],
      choices: [{ mode: 'acceptMeaning' }, { mode: 'acceptMeaning' }, { mode: 'given' }],
    });
    const [base] = (await connectedOf(page, token)).groups;
    const scopeId = base.ref.scopeId;
    if ((await givenA(page, token, scopeId)) !== '3') throw new Error('a = 3 is not the group’s given value');

    step('the system in x and y, a = 5, and a branch of the group');
    const read = await readGroup(page, token, scopeId);
    const equations = read.members.filter((member) => member.authoredText !== 'a = 3').map((member) => ({ itemId: member.itemId, versionId: member.id }));
    await command(page, token, 'accept_algebra_system', { scope: base.ref, equations, unknowns: ['x', 'y'] });
    await command(page, token, 'set_algebra_context', {
      scope: (await connectedOf(page, token)).groups[0].ref,
      givenValues: [{ symbolId: symbolNamed(read.context, 'a').id, value: whole(5) }],
    });
    await command(page, token, 'branch_algebra_scope', { scope: (await connectedOf(page, token)).groups[0].ref });
    const { groups, systems } = await connectedOf(page, token);
    const branch = groups.find((group) => group.ref.scopeId !== scopeId);
    const system = systems.find((entry) => entry.scope.scopeId === branch?.ref.scopeId);
    if (!branch || !system) throw new Error(`no branch with its system: ${JSON.stringify({ groups, systems }).slice(0, 600)}`);
    if ((await givenA(page, token, branch.ref.scopeId)) !== '5') throw new Error('the branch does not carry a = 5');
    await command(page, token, 'set_algebra_view', { selection: { scopeId: branch.ref.scopeId, systemId: system.systemId, itemId: null } }, { edit: false });

    step('"Guide me" on the branch’s system checks the case a = 7');
    const branchA = symbolNamed((await readGroup(page, token, branch.ref.scopeId)).context, 'a');
    chat.script([
      JSON.stringify({
        version: 1,
        profile: { id: 'connected-algebra-v1', version: 1 },
        title: 'When $a$ changes',
        cases: [{ id: 'a7', values: { givenValues: [{ symbolId: branchA.id, value: whole(7), sources: [] }] } }],
        steps: [
          {
            id: 'solve',
            title: 'Solve the system',
            explanation: 'Both lines meet once.',
            operation: { ruleId: 'solve_system', ruleVersion: 1, caseIds: ['current', 'a7'], arguments: {} },
          },
        ],
      }),
    ]);
    await page.reload();
    await openLatestNotebook(page);
    const viewer = await guideMe(page, 'What happens when a changes?');
    await expectTex('x = 3, y = 2 at a = 5', viewer.locator('.guide-card').first(), 'x = 3,\\; y = 2');
    await expectTex('x = 4, y = 3 at a = 7', viewer.locator('.guide-card').nth(1), 'x = 4,\\; y = 3');

    step('the shared values are reviewed and applied as one change, which undo takes back');
    await viewer.locator('.guide-case[data-case-id="a7"]').getByRole('button', { name: 'Review shared values' }).click();
    const review = page.getByRole('dialog', { name: 'Review shared values' });
    await expectTex('a = 7 under review', review, 'a = 7');
    await review.getByRole('button', { name: 'Apply reviewed case' }).click();
    await until('a = 7 in the branch', async () => (await givenA(page, token, branch.ref.scopeId)) === '7');
    await page.locator('.stage-edits').getByRole('button', { name: /^Undo/ }).click();
    await until('a = 5 again after undo', async () => (await givenA(page, token, branch.ref.scopeId)) === '5');

    step('"Guide me" on a plain item shows its checked mathematics');
    await command(page, token, 'set_algebra_view', { selection: null }, { edit: false });
    await command(page, token, 'set_math_view', { selectedItemId: plain.itemId }, { edit: false });
    chat.script([
      JSON.stringify({
        version: 1,
        profile: { id: 'scalar-algebra-v1', version: 1 },
        title: 'The solutions of $x^2 = 4$',
        cases: [],
        steps: [
          { id: 'solve', title: 'Solve for $x$', explanation: 'Take square roots.', operation: { ruleId: 'solve', ruleVersion: 1, caseIds: ['current'], arguments: {} } },
        ],
      }),
    ]);
    await page.reload();
    await openLatestNotebook(page);
    const checked = await guideMe(page, 'Why two solutions?');
    await checked.getByText('Checked mathematics').waitFor();
    await checked.locator('.guide-card[data-status="passed"]').first().waitFor();
    await checked.getByRole('button', { name: 'Keep in Working' }).waitFor();
  } finally {
    chat.close();
  }
});
