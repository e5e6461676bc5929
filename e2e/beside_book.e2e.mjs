// End-to-end walk of the work beside the book, against the real program
// served on loopback (release identity) and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/beside_book.e2e.mjs
//
// In Portuguese a student solves the chapter's first exercise on the sheet
// beside the page: a right line and a wrong one are marked, the right one
// explains itself with the balance, and "Another one like it" opens a new
// sheet, whose lines a photographed working then replaces. A worked example's number is changed with "What if…?" and changed
// back. A moving figure's point is dragged and its step's question is
// answered. The sample scene opens from its ribbon, plays with its voice,
// moves from moment to moment and holds at its waiting moment until the
// balls are taken off both pans. Signed in at the product service's fake, a
// question about a sentence is answered and typeset, and a question put to
// the scene is answered by a composed answer that passed its checks.
//
//   KELVRA_BIN=... KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/beside_book.e2e.mjs
import { fileURLToPath } from 'node:url';
import { drawnJpeg, runWalk, step, until } from './harness.mjs';
import { mathLinesAnswer, PageReaderFake, TEXT_PATH } from './page_reader_fake.mjs';
import { ServiceFake, signInInPortuguese } from './service_fake.mjs';

const MEDIA = fileURLToPath(new URL('../media', import.meta.url));
// The photographed working of the sheet "Another one like it" opens, as the
// page reader's fake reads it.
const PHOTOGRAPHED = ['x + 6 = 11', 'x = 11 - 6', 'x = 5'];
const reader = new PageReaderFake({ [TEXT_PATH]: (count) => mathLinesAnswer(PHOTOGRAPHED, `fake-sheet-${count}`) });
const readerOrigin = await reader.listen();

async function openBook(page) {
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
}

async function walkBesideBook({ page, folders, restart }) {
  Object.assign(folders.environment, {
    KELVRA_MEDIA_DIR: MEDIA,
    KELVRA_TEST_PROVIDER_ORIGIN: readerOrigin,
    MATHPIX_APP_ID_KELVRA: 'e2e-mathpix-sheet',
    MATHPIX_APP_KEY_KELVRA: 'e2e-mathpix-key-SHEET-5521',
  });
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

  step('a photographed working takes the place of the sheet\'s lines');
  await sheet.locator('[data-sheet-way="photograph"]').click();
  const chooser = page.waitForEvent('filechooser');
  await sheet.locator('[data-sheet-photo]').getByRole('button').first().click();
  await (await chooser).setFiles({ name: 'working.jpg', mimeType: 'image/jpeg', buffer: await drawnJpeg(page, 800, 600, 3) });
  await until('the photographed lines marked', async () => {
    const now = await verdicts();
    return (now.length === 3 && now[1] === 'ok' && now[2] === 'ok') || JSON.stringify(now);
  });
  await sheet.locator('[data-sheet-way="keyboard"]').click();

  step('"What if…?" changes a number of a worked example');
  // On a busy machine the photographed page can still move the text while
  // the press lands, so the press is made again until the sheet opens.
  const chips = page.locator('[data-request-chips]');
  await until('the request sheet of the worked example', async () => {
    if ((await chips.count()) > 0) return true;
    await page.locator('[data-block="viii.13.2"]').click();
    return chips.first().waitFor({ timeout: 5000 }).then(() => true, () => 'no request sheet after the press');
  });
  await chips.getByRole('button', { name: 'E se…?' }).click();
  const whatIf = page.locator('[data-answer-what-if]').first();
  const authors = Number(await whatIf.locator('[data-what-if-value]').getAttribute('data-what-if-value'));
  await whatIf.getByRole('button', { name: 'Mais um' }).click();
  await until('the number changed', async () =>
    Number(await whatIf.locator('[data-what-if-value]').getAttribute('data-what-if-value')) === authors + 1 || 'the authors\' number');
  await whatIf.getByText('A equação passa a ser').waitFor();
  await whatIf.getByRole('button', { name: new RegExp(`^Voltar ao ${authors}`) }).click();
  await until('the authors\' number again', async () =>
    Number(await whatIf.locator('[data-what-if-value]').getAttribute('data-what-if-value')) === authors || 'still changed');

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

  step('the waiting moment holds until the balls are taken off both pans');
  await page.locator('[data-scene-action="next"]').click();
  await until('the third moment', async () => (await player.getAttribute('data-scene-moment')) === '3' || 'not there');
  const waiting = player.locator('[data-scene-interaction="tirar"]');
  await waiting.waitFor();
  for (let i = 0; i < 5; i += 1) {
    await waiting.locator('[data-scene-action="takeLeft"]').click();
    await waiting.locator('[data-scene-action="takeRight"]').click();
  }
  // The pans level again, and the scene says so before it goes on.
  await player.locator('[data-scene-feedback="bem"]').waitFor();
  await player.locator('[data-scene-action="continue"]').click();
  await until('the fourth moment', async () => (await player.getAttribute('data-scene-moment')) === '4' || 'still waiting');
}

async function walkAsking({ page, folders, restart }) {
  const fake = await ServiceFake.start();
  try {
    step('signed in, in Portuguese');
    Object.assign(folders.environment, fake.environment, { KELVRA_MEDIA_DIR: MEDIA });
    await page.goto(await restart());
    await signInInPortuguese(page, folders.token, fake, 'lia@example.org');
    await openBook(page);
    await page.getByRole('button', { name: 'Começar a ler' }).click();
    await page.locator('[data-reader="b28/08"]').waitFor();

    step('a question about a sentence is answered, typeset');
    await page.locator('[data-block="viii.0.2"]').click();
    const box = page.locator('[data-question-box]');
    await box.locator('[data-question-field]').fill('Porque é que a letra guarda um lugar?');
    await box.locator('[data-question-ask]').click();
    await page.locator('[data-question-answer] .katex').first().waitFor();
    await page.keyboard.press('Escape');

    step('a question put to the scene is answered by a composed answer');
    const ribbon = page.locator('[data-scene-ribbon="a-balanca"]').first();
    await ribbon.scrollIntoViewIfNeeded();
    await ribbon.click();
    const player = page.locator('[data-scene="balanca"]');
    await player.waitFor();
    await page.locator('[data-scene-action="next"]').click();
    await page.locator('[data-scene-action="ask-open"]').click();
    await page.locator('[data-scene-question]').fill('Quanto pesa o prato esquerdo?');
    await page.locator('[data-scene-action="ask"]').click();
    await until('the composed answer', async () => (await player.getAttribute('data-scene-answer')) === 'composed' || 'none yet');
    await page.getByText('O prato esquerdo pesa 11 bolas.').first().waitFor();
  } finally {
    fake.stop();
  }
}

try {
  await runWalk('beside the book', 'kelvra-e2e-beside-', 'release', walkBesideBook);
  await runWalk('beside the book, asking', 'kelvra-e2e-beside-asking-', 'release', walkAsking);
} finally {
  reader.close();
}
