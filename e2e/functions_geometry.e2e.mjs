// End-to-end walk through the function and construction workspaces, against
// the real program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/functions_geometry.e2e.mjs
//
// f(x) = sqrt(x-1) is read by the typed review and by the function editor
// and shown as √(x − 1); on ℝ it is not defined everywhere, and the editor
// offers [1, ∞), where it is. f(x) = x^2 - 1 is kept as an item and studied
// as a function on [0, ∞) with codomain [−1, ∞): its graph, domain, range, a
// table row, a level root and its inverse f⁻¹(y) = √(y + 1), one result kept
// in Working. Then the
// construction A(0, 0), B(1, 1), circle(A, 2), line(A, B) with their upper
// intersection P = (√2, √2); B dragged to (1, 0) previews the construction
// and stores P = (2, 0), still there after a reload; "Ask about" P makes it
// the question's context.
import { documentOf, expectTex, expectText, ipc, openLatestNotebook, reviewStatements, runWalk, step, texIn, until } from './harness.mjs';

function itemBar(page) {
  return page.getByRole('combobox', { name: 'Mathematical item or argument' });
}

// Fills one object row of the construction editor: its label, kind and
// fields, named as the editor labels them.
async function fillObject(editor, index, label, kind, fields) {
  await editor.getByRole('button', { name: 'Add object' }).click();
  const row = editor.locator('.geometry-object-row').nth(index);
  await row.getByRole('textbox', { name: 'Label' }).fill(label);
  await row.getByRole('combobox', { name: 'Kind' }).selectOption(kind);
  for (const [name, value] of Object.entries(fields)) {
    const box = row.getByRole('textbox', { name, exact: true });
    if ((await box.count()) > 0) await box.fill(value);
    else await row.getByRole('combobox', { name, exact: true }).selectOption(value);
  }
}

// The exact value an object's row shows, as typeset LaTeX.
function objectRow(workspace, label) {
  return workspace.locator(`.geometry-object[data-label="${label}"]`);
}

// Where a point of the construction lies on the screen, and where a world
// position would (read from the drawing's own scale).
async function screenOf(page, label) {
  const box = await page.locator(`.geometry-point[data-label="${label}"] circle`).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

async function worldToScreen(page, [x, y]) {
  return page.locator('svg.geometry-drawing').evaluate(
    (svg, [x, y]) => {
      const box = svg.getBoundingClientRect();
      // The default window [−6, 6] × [−4, 4] fills the drawing.
      return [box.left + ((x + 6) / 12) * box.width, box.top + ((4 - y) / 8) * box.height];
    },
    [x, y],
  );
}

// The LaTeX typeset in a region, read until it holds what `check` wants.
async function expectTexWhere(what, locator, check) {
  await until(what, async () => {
    const found = await texIn(locator);
    return check(found) || `found ${JSON.stringify(found)}`;
  });
}

async function studyRoot(page) {
  step('f(x) = sqrt(x-1) is read by the typed review and by the function editor');
  const source = await reviewStatements(page, 'f(x) = sqrt(x-1)');
  await expectTex('the reading', source.getByRole('list', { name: 'Items to review' }), 'f(x) = \\sqrt{x - 1}');
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  // Its graph cannot be drawn from the exact forms; the stage says why and
  // leads to the function, which draws it.
  const elsewhere = page.locator('.scalar-graph-elsewhere');
  await expectText('why the graph is not drawn here', elsewhere, 'cannot draw a square root');
  await elsewhere.getByRole('button', { name: 'Study as a function' }).click();
  const editor = page.getByRole('dialog', { name: 'Study as a function' });
  const field = (name) => editor.getByRole('textbox', { name, exact: true });
  await until("the editor's body", async () => (await field('Piece 1 expression').inputValue()) === 'sqrt(x-1)' || `found ${await field('Piece 1 expression').inputValue()}`);

  step('the review shows √(x − 1), undefined somewhere on ℝ, and offers [1, ∞)');
  const review = editor.getByRole('region', { name: 'Reviewed function' });
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  await expectTex('√(x − 1)', review, 'f(x) = \\sqrt{x - 1}');
  await expectText('the refuted domain', review, 'Defined on the whole domainRefuted');
  await review.getByRole('button', { name: 'Use this domain' }).click();
  await until('the offered domain', async () => (await field('Domain').inputValue()) === '[1, inf)' || `found ${await field('Domain').inputValue()}`);

  step('on [1, ∞) it is defined everywhere');
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  await expectText('the established domain', review, 'Defined on the whole domainEstablished');
  await editor.getByRole('button', { name: 'Cancel', exact: true }).click();
  await editor.waitFor({ state: 'detached' });
}

async function studyFunction(page, token) {
  step('f(x) = x^2 - 1 is kept as an item and studied as a function');
  const source = await reviewStatements(page, 'f(x) = x^2 - 1');
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  // Until the new item is kept the stage still shows the first one, whose
  // own "Study as a function" would open an editor that closes as the stage
  // moves on.
  await expectTex('the kept item on the stage', page.locator('.scalar-workspace .stage-expression'), 'f(x) = x^{2} - 1');
  await page.getByRole('button', { name: 'Study as a function' }).click();
  const editor = page.getByRole('dialog', { name: 'Study as a function' });
  const field = (name) => editor.getByRole('textbox', { name, exact: true });
  for (const [name, wanted] of [['Name', 'f'], ['Input', 'x'], ['Piece 1 expression', 'x^2 - 1']]) {
    await until(`the editor's ${name}`, async () => (await field(name).inputValue()) === wanted || `found ${await field(name).inputValue()}`);
  }

  step('domain [0, inf) and codomain [-1, inf) are reviewed and accepted');
  await field('Domain').fill('[0, inf)');
  await field('Codomain').fill('[-1, inf)');
  const accept = editor.getByRole('button', { name: 'Accept', exact: true });
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  await editor.getByRole('region', { name: 'Reviewed function' }).waitFor();
  await accept.click();
  await editor.waitFor({ state: 'detached' });
  const workspace = page.locator('.function-workspace');
  await workspace.waitFor();

  step('domain [0, ∞) and range [−1, ∞) are shown');
  await expectTex('the domain', workspace.locator('.function-analysis .function-domain'), '\\left[0, \\infty\\right)');
  await expectTex('the range', workspace.locator('.function-analysis .function-range'), '\\left[-1, \\infty\\right)');

  step('the level root of f(x) = 0 is 1');
  const operation = workspace.getByRole('combobox', { name: 'Operation' });
  await operation.selectOption('levelRoots');
  await workspace.getByRole('textbox', { name: 'Level L' }).fill('0');
  await workspace.getByRole('button', { name: 'Calculate' }).click();
  await expectTex('x = 1', workspace.locator('.function-roots'), 'x = 1');

  step('the inverse is f⁻¹(y) = √(y + 1), and it is kept in Working');
  await operation.selectOption('inverse');
  await workspace.getByRole('button', { name: 'Calculate' }).click();
  // The inverse takes the engine's input name y: f⁻¹(y) = √(y + 1).
  await expectTexWhere('the inverse', workspace.locator('.function-result'), (found) => found.some((tex) => tex.startsWith('f^{-1}(y) = ') && tex.includes('\\sqrt{y + 1}')));
  await workspace.getByRole('button', { name: 'Keep in Working' }).click();
  await until('one working step', async () => {
    const { notebookId, documentId } = await documentOf(page, token);
    const steps = await ipc(page, token, 'list_working_steps', { notebookId, documentId });
    return steps.items.length === 1 || `${steps.items.length} steps`;
  });
  await workspace.locator('.function-working li').first().waitFor();

  step('the table row pi/6 is exact');
  await workspace.getByRole('tab', { name: 'Table' }).click();
  await workspace.getByRole('button', { name: 'Make table' }).click();
  await expectTexWhere('the row pi/6', workspace.locator('.function-table tbody tr').nth(1), (found) =>
    found.length === 2 && found[0].includes('\\pi') && found[0].includes('6') && found[1].includes('\\pi') && !found[1].includes('\\approx'),
  );

  step('the graph is drawn from the sampled runs');
  await workspace.getByRole('tab', { name: 'Graph' }).click();
  await until('the curve', async () => (await workspace.locator('.function-graph svg polyline.graph-curve').count()) > 0 || 'no curve');
}

const P_ROOT_TWO = '\\left(\\sqrt{2}, \\sqrt{2}\\right)';
const P_TWO_ZERO = '\\left(2, 0\\right)';

async function construction(page, token) {
  step('the construction A(0, 0), B(1, 1), circle(A, 2), line(A, B) and P is reviewed and accepted');
  await page.getByRole('button', { name: 'Add mathematics' }).click();
  await page.getByRole('menuitem', { name: 'Construction', exact: true }).click();
  const editor = page.getByRole('dialog', { name: 'New construction' });
  await editor.getByRole('textbox', { name: 'Title' }).fill('Circle and line');
  await fillObject(editor, 0, 'A', 'freePoint', { x: '0', y: '0' });
  await fillObject(editor, 1, 'B', 'freePoint', { x: '1', y: '1' });
  await fillObject(editor, 2, 'c', 'circle', { Centre: 'A', Radius: '2' });
  await fillObject(editor, 3, 'l', 'line', { First: 'A', Second: 'B' });
  await fillObject(editor, 4, 'P', 'intersection', { First: 'l', Second: 'c', Branch: 'upper' });
  const accept = editor.getByRole('button', { name: 'Accept', exact: true });
  if (!(await accept.isDisabled())) throw new Error('Accept is offered before the review');
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  await editor.locator('.geometry-review [data-object-id]').nth(4).waitFor();
  await accept.click();
  await editor.waitFor({ state: 'detached' });

  const workspace = page.locator('.geometry-workspace');
  if ((await workspace.count()) === 0) await itemBar(page).selectOption({ label: 'Circle and line' });
  await expectTex('P exactly (√2, √2)', objectRow(workspace, 'P'), P_ROOT_TWO);

  step('B dragged to (1, 0) previews the construction and stores P = (2, 0)');
  const { notebookId } = await documentOf(page, token);
  const before = (await ipc(page, token, 'open_notebook', { notebookId })).mathDocument.geometry.constructions[0].ref;
  const [fromX, fromY] = await screenOf(page, 'B');
  const [toX, toY] = await worldToScreen(page, [1, 0]);
  await page.mouse.move(fromX, fromY);
  await page.mouse.down();
  // Half way, the drag waits for a preview of that position to arrive.
  const middle = await worldToScreen(page, [1, 0.5]);
  await page.mouse.move(middle[0], middle[1], { steps: 4 });
  await until('a preview during the drag', async () => {
    const generation = await page.locator('svg.geometry-drawing').getAttribute('data-preview-generation');
    return generation !== null || 'no preview shown';
  });
  await page.mouse.move(toX, toY, { steps: 4 });
  await page.mouse.up();
  // A machine busy enough to hold the preview's computation while the
  // release is stored answers "Mathematical review is busy": the student
  // drags B there again, as the sentence invites.
  const busy = page.getByRole('alert').filter({ hasText: 'Mathematical review is busy' });
  let dragsAgain = 0;
  await until('P = (2, 0) after the release', async () => {
    const found = await texIn(objectRow(workspace, 'P'));
    if (found.includes(P_TWO_ZERO)) return true;
    if (dragsAgain < 3 && (await busy.count()) > 0) {
      dragsAgain += 1;
      const [againX, againY] = await screenOf(page, 'B');
      await page.mouse.move(againX, againY);
      await page.mouse.down();
      await page.mouse.move(toX, toY, { steps: 4 });
      await page.mouse.up();
    }
    return `found ${JSON.stringify(found)}`;
  });
  const after = (await ipc(page, token, 'open_notebook', { notebookId })).mathDocument.geometry.constructions[0].ref;
  if (after.versionId === before.versionId) throw new Error('the release stored no new construction version');

  step('after a reload P is still (2, 0)');
  await page.reload();
  await openLatestNotebook(page);
  await expectTex('P after the reload', objectRow(page.locator('.geometry-workspace'), 'P'), P_TWO_ZERO);

  step('"Ask about" P makes it the context of the question');
  await objectRow(page.locator('.geometry-workspace'), 'P').getByRole('button', { name: 'Ask about' }).click();
  const context = page.locator('.companion-context');
  await until('the question about P', async () => {
    const text = await context.textContent().catch(() => '');
    return /Question about:\s*construction object\s*P/.test(text ?? '') || `found ${JSON.stringify(text)}`;
  });
}

runWalk('functions and geometry', 'kelvra-functions-geometry-', 'notebook', async ({ page, folders, address }) => {
  const token = folders.token;
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  await studyRoot(page);
  await studyFunction(page, token);
  await construction(page, token);
});
