// End-to-end walk of the work beside the book, against the real program
// served on loopback (release identity) and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/beside_book.e2e.mjs
//
// In Portuguese a student solves the chapter's first exercise on the sheet
// beside the page: a right line and a wrong one are marked, the right one
// explains itself with the balance, and "Another one like it" opens a new
// sheet. A moving figure's point is dragged and its step's question is
// answered. The sample scene opens from its ribbon, plays with its voice and
// moves from moment to moment.
import { fileURLToPath } from 'node:url';
import { runWalk, step, until } from './harness.mjs';

const MEDIA = fileURLToPath(new URL('../media', import.meta.url));

async function openBook(page) {
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
}

async function walkBesideBook({ page, folders, restart }) {
  folders.environment.KELVRA_MEDIA_DIR = MEDIA;
  await page.addInitScript(() => localStorage.setItem('kelvra-locale', 'pt-BR'));
  await page.goto(await restart());
  await page.getByRole('heading', { level: 1 }).first().waitFor();
  await openBook(page);
  await page.getByRole('button', { name: 'Começar a ler' }).click();
  await page.locator('[data-reader="b28/08"]').waitFor();

  step('"Solve": lines typed on the sheet are marked');
  await page.locator('[data-solve="viii.16.e1"]').click();
  const sheet = page.locator('[data-sheet]').first();
  const input = sheet.locator('[data-sheet-input]');
  const verdicts = () => sheet.locator('[data-sheet-line]').evaluateAll((lines) => lines.map((line) => line.dataset.verdict));
  await input.fill('x = 14 - 9');
  await input.press('Enter');
  await until('the right line marked', async () => (await verdicts())[1] === 'ok' || JSON.stringify(await verdicts()));
  await input.fill('x = 6');
  await input.press('Enter');
  await until('the wrong line marked', async () => (await verdicts())[2] === 'wrong' || JSON.stringify(await verdicts()));
  await sheet.getByText('Escrever a linha 3 de novo').waitFor();

  step('"Why this step?" weighs it on the balance');
  await sheet.locator('[data-sheet-why="2"]').click();
  await sheet.locator('[data-balance]').first().waitFor();

  step('"Another one like it" opens a new sheet');
  const title = await sheet.locator('.sh-title, h2, h3').first().innerText().catch(() => '');
  await sheet.locator('[data-sheet-like]').click();
  await until('a new sheet', async () => {
    const now = await page.locator('[data-sheet]').first().locator('[data-sheet-line]').count();
    return now === 1 || `${now} lines (${title})`;
  });

  step('a moving figure: its point dragged, its step answered');
  await page.getByRole('button', { name: /Figuras para explorar/ }).first().click();
  await page.locator('[data-reader="b28/17m"]').waitFor();
  const figure = page.locator('[data-block="xvii-m.f1"][data-figure="interactive"]');
  await figure.scrollIntoViewIfNeeded();
  const handle = figure.locator('[data-handle="p"]');
  const before = await handle.getAttribute('aria-valuenow');
  // The handle's third circle is the one a finger or the mouse takes.
  const grip = await handle.locator('circle').nth(2).boundingBox();
  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await page.mouse.down();
  for (let i = 1; i <= 10; i += 1) await page.mouse.move(grip.x + grip.width / 2 + i * 8, grip.y + grip.height / 2);
  await page.mouse.up();
  await until('the point moved', async () => (await handle.getAttribute('aria-valuenow')) !== before || 'where it was');
  const steps = figure.locator('[data-figure-steps]');
  for (let i = 0; i < 3; i += 1) await figure.getByRole('button', { name: 'Passo seguinte' }).click();
  await until('the question of the step', async () => (await steps.getAttribute('data-task')) === 'pede' || 'no question');
  await figure.locator('[data-answer]').fill('−1,5');
  await figure.locator('[data-check]').click();
  await until('the answer taken', async () => (await steps.getAttribute('data-pending')) === 'false' || 'still asked');
  await figure.locator('.cx-figure-step-text').getByText(/^Certo/).waitFor();

  step('the scene opens from its ribbon, plays with its voice and moves on');
  await page.getByRole('button', { name: /Equações simples/ }).first().click();
  await page.locator('[data-reader="b28/08"]').waitFor();
  const ribbon = page.locator('[data-scene-ribbon="a-balanca"]').first();
  await ribbon.scrollIntoViewIfNeeded();
  await ribbon.click();
  const player = page.locator('[data-scene="balanca"]');
  await player.waitFor();
  await until('playing with its voice', async () =>
    ((await player.getAttribute('data-scene-playing')) === 'true' && (await player.getAttribute('data-scene-voice')) === 'clip') ||
    JSON.stringify(await player.evaluate((element) => ({ ...element.dataset }))));
  await page.locator('[data-scene-action="next"]').click();
  await until('the second moment', async () => (await player.getAttribute('data-scene-moment')) === '2' || 'still the first');
  await page.locator('[data-scene-action="pause"]').click();
  await until('paused', async () => (await player.getAttribute('data-scene-playing')) === 'false' || 'playing');
}

await runWalk('beside the book', 'kelvra-e2e-beside-', 'release', walkBesideBook);
