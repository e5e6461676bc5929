// End-to-end walk through a connected group, against the real program served
// on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/connected.e2e.mjs
//
// x + y = a, x - y = 1 and a = 3 are kept as items and connected, a = 3 as a
// given line; the system in x and y is solved with its row operations, a
// changed value solves it again, the result is kept in Working, the group is
// branched, and everything is back after a reload.
import { documentOf, expectTex, ipc, openLatestNotebook, reviewStatements, runWalk, step, until } from './harness.mjs';

function itemBar(page) {
  return page.getByRole('combobox', { name: 'Mathematical item or argument' });
}

async function expectBar(page, what, check) {
  await until(what, async () => {
    const groups = await itemBar(page).locator('optgroup').evaluateAll((nodes) =>
      nodes.map((node) => ({ label: node.label, entries: [...node.querySelectorAll('option')].map((option) => option.textContent) })),
    );
    return check(groups) || `found ${JSON.stringify(groups)}`;
  });
}

// The group's current version as the notebook view lists it.
async function groupsOf(page, token) {
  const { notebookId, view } = await documentOf(page, token);
  return { notebookId, view, groups: view.mathDocument.connected.groups };
}

runWalk('connected', 'kelvra-connected-', 'notebook', async ({ page, folders, address }) => {
  const token = folders.token;
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('x + y = a, x - y = 1 and a = 3 are kept as items');
  const source = await reviewStatements(page, 'x + y = a\nx - y = 1\na = 3');
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  await expectBar(page, 'three independent items', (groups) =>
    JSON.stringify(groups) === JSON.stringify([{ label: 'Independent items', entries: ['x + y = a', 'x - y = 1', 'a = 3'] }]),
  );

  step('"Connect items" joins them, a = 3 as a given line');
  await page.getByRole('button', { name: 'Connect items' }).click();
  const editor = page.getByRole('dialog', { name: 'Connect items' });
  for (const label of ['x + y = a', 'x - y = 1', 'a = 3']) await editor.getByRole('checkbox', { name: label }).check();
  const given = editor.getByRole('listitem', { name: 'Line 3' }).getByRole('combobox', { name: 'Role' });
  if ((await given.inputValue()) !== 'given') throw new Error(`a = 3 is offered as ${await given.inputValue()}`);
  await editor.getByRole('button', { name: 'Review connection' }).click();
  await editor.getByRole('textbox', { name: 'Letter for x' }).first().waitFor();
  await editor.getByRole('button', { name: 'Connect with these roles and letters' }).click();
  await editor.waitFor({ state: 'detached' });
  const stage = page.locator('.connected-workspace');
  await stage.getByRole('region', { name: 'Members' }).getByRole('button', { name: 'x + y = a' }).waitFor();
  await expectBar(page, 'the group with its members, a = 3 independent', (groups) =>
    JSON.stringify(groups) ===
    JSON.stringify([
      { label: 'Connected algebra', entries: ['x + y = a', 'x - y = 1'] },
      { label: 'Independent items', entries: ['a = 3'] },
    ]),
  );
  const givenA = stage.getByRole('textbox', { name: 'Given a' });
  if ((await givenA.inputValue()) !== '3') throw new Error(`a is given as ${await givenA.inputValue()}`);

  step('the system in x and y is solved with its row operations');
  await stage.getByRole('button', { name: 'New system' }).click();
  const system = stage.getByRole('region', { name: 'New system' });
  await system.getByRole('button', { name: 'Review system' }).click();
  await system.getByRole('button', { name: 'Save system' }).click();
  await expectBar(page, 'the system in the bar', (groups) => groups[0]?.entries.includes('System 1 · x, y'));
  await expectTex('x = 2, y = 1', stage.locator('.connected-result'), 'x = 2,\\; y = 1');
  const rows = await stage.getByRole('list', { name: 'Row operations' }).getByRole('listitem').count();
  if (rows === 0) throw new Error('no row operations shown');

  step('a = 5 solves it again: x = 3, y = 2');
  await givenA.fill('5');
  await stage.getByRole('button', { name: 'Apply values' }).click();
  await expectTex('x = 3, y = 2', stage.locator('.connected-result'), 'x = 3,\\; y = 2');

  step('the solution is kept in Working');
  await stage.getByRole('button', { name: 'Keep in Working' }).click();
  await until('one working step', async () => {
    const { notebookId, documentId } = await documentOf(page, token);
    const steps = await ipc(page, token, 'list_working_steps', { notebookId, documentId });
    return steps.items.length === 1 || `${steps.items.length} steps`;
  });
  await expectTex('the kept solution in the group working', stage.getByRole('region', { name: 'Working of this group' }), 'x = 3,\\; y = 2');

  step('a branch lists both groups and leaves the base unchanged');
  const before = await groupsOf(page, token);
  const base = before.groups[0].ref;
  await stage.getByRole('button', { name: 'Branch this group' }).click();
  await expectBar(page, 'both groups listed', (groups) =>
    groups.map((group) => group.label).join(' | ') === 'Connected algebra | Connected algebra · branch | Independent items',
  );
  const after = await groupsOf(page, token);
  if (JSON.stringify(after.groups[0].ref) !== JSON.stringify(base)) throw new Error(`the base moved: ${JSON.stringify(after.groups[0].ref)}`);
  const read = await ipc(page, token, 'read_algebra_scope', { notebookId: after.notebookId, scope: base });
  const a = read.context.givenValues.find((entry) => entry.symbolId.endsWith(':a'));
  const value = a?.value?.value ?? a?.value;
  if (value?.numerator !== '5' || value?.denominator !== '1') throw new Error(`the base's a: ${JSON.stringify(a)}`);

  step('after a reload everything is back');
  // The branch has its own copy of the system: the base's is chosen by key.
  const baseSystem = after.view.mathDocument.connected.systems.find((entry) => entry.scope.scopeId === base.scopeId);
  await itemBar(page).selectOption(`system:${base.scopeId}:${baseSystem.systemId}`);
  await expectTex('the system solved again', stage.locator('.connected-result'), 'x = 3,\\; y = 2');
  await page.reload();
  await openLatestNotebook(page);
  await expectTex('the system after the reload', page.locator('.connected-workspace .connected-result'), 'x = 3,\\; y = 2');
  await expectBar(page, 'both groups after the reload', (groups) => groups.length === 3 && groups[0].entries.includes('System 1 · x, y'));
  await expectTex('the kept solution after the reload', page.locator('.connected-workspace').getByRole('region', { name: 'Working of this group' }), 'x = 3,\\; y = 2');

  step('read_algebra_scope answers the graph, its dependencies current');
  const { notebookId, groups } = await groupsOf(page, token);
  const scope = await ipc(page, token, 'read_algebra_scope', { notebookId, scope: groups[0].ref });
  if (!scope.graph || scope.dependenciesCurrent !== true) {
    throw new Error(`read_algebra_scope: ${JSON.stringify({ graph: scope.graph, dependenciesCurrent: scope.dependenciesCurrent })}`);
  }
});
