// End-to-end walk through the "Writing" tab, against the real program served
// on loopback, Debian's headless chromium and a handwriting recognition
// service played by a loopback fake that this walk starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/ink.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). Two strokes are drawn with the mouse and saved; when the writing
// rests it is read, and the reading becomes the expression draft; after a
// restart and a reload the strokes are back.
import { openLatestNotebook, runWalk, step, until } from './harness.mjs';
import { PageReaderFake, PlainAnswer, RECOGNITION_PATH } from './page_reader_fake.mjs';

const READING = 'x^2-4';
const MYSCRIPT_KEY = 'e2e-myscript-application-key';
const MYSCRIPT_HMAC = 'e2e-myscript-hmac-key';

const recognizer = new PageReaderFake({ [RECOGNITION_PATH]: () => new PlainAnswer(READING) });
const origin = await recognizer.listen();

// Draws one stroke across the paper from (x, y), in the paper's own pixels.
async function drawStroke(page, paper, x, y, points) {
  const box = await paper.boundingBox();
  await page.mouse.move(box.x + x, box.y + y);
  await page.mouse.down();
  for (const [dx, dy] of points) await page.mouse.move(box.x + x + dx, box.y + y + dy, { steps: 4 });
  await page.mouse.up();
}

async function expectStrokes(what, surface, count) {
  await surface.getByRole('status').filter({ hasText: `${count} strokes preserved` }).waitFor();
  await until(what, async () => {
    const shown = await surface.locator('[data-stroke-id]').count();
    return shown === count || `${shown} strokes shown`;
  });
}

runWalk('ink', 'kelvra-e2e-ink-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.MYSCRIPT_API_KEY_KELVRA = MYSCRIPT_KEY;
  folders.environment.MYSCRIPT_HMAC_KEY_KELVRA = MYSCRIPT_HMAC;
  let address = await restart();
  try {
    step('a new notebook opens on the empty writing paper');
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    const source = page.getByRole('complementary', { name: 'Original thought' });
    await source.getByRole('tab', { name: 'Writing', selected: true }).waitFor();
    const surface = source.getByRole('region', { name: 'Writing surface' });
    await surface.getByText('Start with your own writing.').waitFor();
    await surface.getByRole('status').filter({ hasText: '0 strokes preserved' }).waitFor();

    step('two strokes drawn with the mouse are saved');
    const paper = surface.getByRole('img', { name: 'Writing paper' });
    await drawStroke(page, paper, 40, 60, [[20, 30], [40, 0], [60, 30]]);
    await drawStroke(page, paper, 120, 40, [[0, 20], [0, 40], [0, 60]]);
    await expectStrokes('two saved strokes', surface, 2);
    await until('no stroke pending', async () => (await surface.locator('.pending-stroke').count()) === 0 || 'pending');

    step('the resting writing is read and its reading becomes the draft');
    const transcription = source.getByRole('textbox', { name: 'Transcription' });
    await until('the reading in the draft', async () => {
      const text = await transcription.inputValue();
      return text === READING || `draft ${JSON.stringify(text)}`;
    });
    await source.getByText('From handwriting').waitFor();
    const sent = recognizer.requestsTo(RECOGNITION_PATH);
    if (sent.length === 0) throw new Error('no recognition request reached the fake');
    if (sent.at(-1).headers.applicationkey !== MYSCRIPT_KEY) throw new Error('the recognition request lacks its application key');

    step('after a restart and a reload the strokes and the draft are back');
    address = await restart();
    await page.goto(address);
    await openLatestNotebook(page);
    await expectStrokes('the strokes after the reload', surface, 2);
    await until('the draft after the reload', async () => {
      const text = await transcription.inputValue();
      return text === READING || `draft ${JSON.stringify(text)}`;
    });
  } finally {
    recognizer.close();
  }
});
