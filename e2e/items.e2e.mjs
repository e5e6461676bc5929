// End-to-end walk through the items of a notebook's math document, against
// the real program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/items.e2e.mjs
//
// Statements are typed, reviewed with their roles, corrected and kept as
// items; the selected item shows its exact solutions and values; items are
// moved and removed, and what remains survives a reload and a restart.
import { expectTex, openLatestNotebook, reviewStatements, runWalk, step, until } from './harness.mjs';

async function expectZeros(what, stage, zeros) {
  const section = stage.locator('.item-solutions');
  for (const zero of zeros) await expectTex(`${what}: ${zero}`, section, zero);
}

function itemBar(page) {
  return page.getByRole('combobox', { name: 'Mathematical item or argument' });
}

async function expectItems(page, texts) {
  await until(`the items ${texts.join(', ')}`, async () => {
    const labels = await itemBar(page).locator('option').allTextContents();
    const shown = labels.filter((label) => label.trim() !== '');
    return JSON.stringify(shown) === JSON.stringify(texts) || `found ${JSON.stringify(shown)}`;
  });
}

runWalk('items', 'kelvra-items-', 'notebook', async ({ page, address, restart }) => {
  await page.goto(address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('a definition and a value for it are reviewed and kept');
  let source = await reviewStatements(page, 'f(x) = x^2 - a\na = 9');
  const value = source.getByRole('listitem', { name: 'Item 2' });
  await value.getByRole('combobox', { name: 'Keep as' }).selectOption({ label: 'Given value for an earlier item' });
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  const stage = page.locator('.scalar-workspace');
  await expectTex('f in the stage', stage.locator('.item-header'), 'f(x) = x^{2} - a');
  await stage.getByRole('tab', { name: 'Solutions' }).click();
  await expectZeros('the zeros of f with a = 9', stage, ['-3', '3']);

  step('a misread equation is corrected, checked and kept');
  source = await reviewStatements(page, '2x + 1 = 7');
  const equation = source.getByRole('listitem', { name: 'Item 1' });
  await equation.getByRole('textbox', { name: 'Correct this reading' }).fill('2x + 1 = 9');
  await equation.getByRole('button', { name: 'Check corrected reading' }).click();
  await expectTex('the corrected reading', equation, '2 \\cdot x + 1 = 9');
  await source.getByRole('button', { name: 'Use mathematics' }).click();
  await expectTex('the equation in the stage', stage.locator('.item-header'), '2 \\cdot x + 1 = 9');
  await stage.getByRole('tab', { name: 'Solutions' }).click();
  await expectZeros('the solution of the corrected equation', stage, ['4']);
  await expectItems(page, ['f(x) = x^2 - a', '2x + 1 = 9']);

  step('f is evaluated at x = 2');
  await itemBar(page).selectOption({ label: 'f(x) = x^2 - a' });
  await expectTex('f in the stage', stage.locator('.item-header'), 'f(x) = x^{2} - a');
  await stage.getByRole('textbox', { name: 'Evaluate at x' }).fill('2');
  await stage.getByRole('button', { name: 'Apply values' }).click();
  await expectTex('f(2) = -5', stage, 'x = 2 \\mapsto -5');

  step('the equation is moved earlier and removed');
  await itemBar(page).selectOption({ label: '2x + 1 = 9' });
  await expectTex('the equation in the stage', stage.locator('.item-header'), '2 \\cdot x + 1 = 9');
  await stage.getByRole('button', { name: 'Move item earlier' }).click();
  await expectItems(page, ['2x + 1 = 9', 'f(x) = x^2 - a']);
  await stage.getByRole('button', { name: 'Remove selected mathematical item' }).click();
  await expectItems(page, ['f(x) = x^2 - a']);

  step('f with a = 9 survives a reload and a restart');
  for (const restarted of [false, true]) {
    if (restarted) await page.goto(await restart());
    else await page.reload();
    await openLatestNotebook(page);
    await expectItems(page, ['f(x) = x^2 - a']);
    await expectTex('f in the stage', stage.locator('.item-header'), 'f(x) = x^{2} - a');
    await stage.getByRole('tab', { name: 'Solutions' }).click();
    await expectZeros('the zeros of f after a reload', stage, ['-3', '3']);
  }
});
