// End-to-end walk through the source pages of a notebook, against the real
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/pages.e2e.mjs
//
// The images are JPEGs drawn on a canvas of the page itself; the first is
// large enough to travel in several chunks.
import { createHash, randomUUID } from 'node:crypto';
import { documentOf, drawnJpeg, ipc, runWalk, step, until } from './harness.mjs';

const CHUNK_BYTES = 262_144;

const jpegFile = (name, buffer) => ({ name, mimeType: 'image/jpeg', buffer });
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

async function tileNames(region) {
  return region.locator('.page-tile-name').allTextContents();
}

async function expectTiles(what, region, names) {
  await until(what, async () => {
    const shown = await tileNames(region);
    return JSON.stringify(shown) === JSON.stringify(names) || `tiles ${JSON.stringify(shown)}`;
  });
}

async function openNotebookPages(page) {
  await page.getByRole('heading', { name: 'A place for mathematical thought' }).waitFor();
  await page.getByRole('button', { name: /YOUR LATEST INVESTIGATION/ }).click();
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('tab', { name: /^Pages · / }).click();
  return source;
}

runWalk('pages', 'kelvra-e2e-pages-', 'notebook', async ({ page, folders, address }) => {
  step('"Bring a page" on the desk opens the capture of a new notebook');
  await page.goto(address);
  await page.getByRole('button', { name: 'Bring a page' }).click();
  const capture = page.getByRole('dialog', { name: 'Bring your thought into the room' });
  await capture.getByText('A photograph, a handwritten page, a thought to explore.').waitFor();
  await capture.getByText('A PLACE TO BEGIN').waitFor();
  await until('the upload button focused', async () => (await capture.getByRole('button', { name: 'Upload images' }).evaluate((node) => node === document.activeElement)) || 'elsewhere');
  const source = page.getByRole('complementary', { name: 'Original thought' });

  step('an image several chunks long is uploaded');
  const board = await drawnJpeg(page, 1200, 900, 7);
  if (board.length <= 2 * CHUNK_BYTES) throw new Error(`the drawn image has only ${board.length} bytes`);
  await capture.locator('[data-testid="upload-images"]').setInputFiles(jpegFile('board.jpg', board));
  await capture.getByText('board.jpg saved. Add another whenever you’re ready.').waitFor();
  await expectTiles('the uploaded page', capture, ['1. board.jpg']);
  await capture.locator('.page-tile-status').getByText('Original saved').waitFor();

  step('it is rotated');
  await capture.getByRole('button', { name: 'Rotate', exact: true }).click();
  await until('a quarter turn', async () => {
    const { view } = await documentOf(page, folders.token);
    return view.pages.entries[0]?.quarterTurns === 1 || `turns ${view.pages.entries[0]?.quarterTurns}`;
  });

  step('and retaken from a new image');
  await capture.getByRole('button', { name: 'Retake / replace' }).click();
  await capture.getByText('The current original stays saved until its replacement is ready.').waitFor();
  await capture.getByText('REPLACE THIS PAGE').waitFor();
  await capture.locator('[data-testid="upload-images"]').setInputFiles(jpegFile('retake.jpg', await drawnJpeg(page, 400, 300, 11)));
  await expectTiles('the retaken page', capture, ['1. retake.jpg']);
  // The tile shows the new original while it is still being kept; until
  // then the capture replaces that page, so the next image waits for it.
  await capture.getByText('REPLACE THIS PAGE').waitFor({ state: 'hidden' });

  step('a second page is added');
  await capture.locator('[data-testid="upload-images"]').setInputFiles(jpegFile('second.jpg', await drawnJpeg(page, 300, 400, 13)));
  await expectTiles('two pages', capture, ['1. retake.jpg', '2. second.jpg']);
  await capture.getByRole('button', { name: 'Return to notebook' }).click();
  await capture.waitFor({ state: 'hidden' });
  await source.getByRole('tab', { name: 'Pages · 2', selected: true }).waitFor();

  step('"Versions" shows the latest and the earlier original and what is retained');
  await source.locator('.page-tile-select').first().click();
  await source.getByRole('button', { name: 'Versions' }).click();
  const versions = page.getByRole('dialog', { name: 'This page, through time' });
  await versions.getByRole('button', { name: /^Latest · retake\.jpg · / }).waitFor();
  await versions.getByRole('button', { name: /^Earlier · board\.jpg · / }).waitFor();
  await versions.getByText(/^\d+\.\d MiB of source images retained in this notebook\.$/).waitFor();
  await page.keyboard.press('Escape');
  await versions.waitFor({ state: 'hidden' });
  // The closed dialog gives the focus back to the button that opened it a
  // moment after it has gone; a tile focused before then would lose it.
  const versionsButton = await source.getByRole('button', { name: 'Versions' }).elementHandle();
  await page.waitForFunction((opener) => document.activeElement === opener, versionsButton);

  step('pages are reordered with Alt and the arrow keys');
  await source.locator('.page-tile-select').first().focus();
  await page.keyboard.press('Alt+ArrowRight');
  await expectTiles('the new order', source, ['1. second.jpg', '2. retake.jpg']);

  step('a page is removed, and undo brings it back');
  await source.getByRole('button', { name: 'Remove 1. second.jpg' }).click();
  await expectTiles('one page left', source, ['1. retake.jpg']);
  await page.getByRole('region', { name: 'Mathematical exploration' }).getByRole('button', { name: 'Undo remove page' }).click();
  await expectTiles('the page back', source, ['1. second.jpg', '2. retake.jpg']);

  step('an import begun elsewhere with one chunk waits under "Unfinished imports"');
  const staged = await drawnJpeg(page, 900, 700, 17);
  if (staged.length <= CHUNK_BYTES) throw new Error(`the staged image has only ${staged.length} bytes`);
  const { notebookId } = await documentOf(page, folders.token);
  const importId = randomUUID();
  await ipc(page, folders.token, 'begin_page_import', {
    notebookId,
    importId,
    name: 'staged.jpg',
    mime: 'image/jpeg',
    origin: 'upload',
    byteLength: staged.length,
    sha256: sha256(staged),
  });
  const first = staged.subarray(0, CHUNK_BYTES);
  await ipc(page, folders.token, 'write_page_import_chunk', {
    notebookId,
    importId,
    offset: 0,
    sha256: sha256(first),
    bytes: Buffer.from(first).toString('base64'),
  });
  await page.reload();
  const again = await openNotebookPages(page);
  await again.getByRole('button', { name: 'Images' }).click();
  const reopened = page.getByRole('dialog', { name: 'Bring your thought into the room' });
  await reopened.getByText('Unfinished imports').waitFor();
  await reopened.getByText('staged.jpg').waitFor();

  step('"Reselect original" finishes it');
  const chooser = page.waitForEvent('filechooser');
  await reopened.getByRole('button', { name: 'Reselect original' }).click();
  await (await chooser).setFiles(jpegFile('staged.jpg', staged));
  await expectTiles('the finished import', reopened, ['1. second.jpg', '2. retake.jpg', '3. staged.jpg']);
  await until('no unfinished import', async () => (await reopened.getByText('Unfinished imports').count()) === 0);

  step('a page is captured with the camera');
  await reopened.getByRole('button', { name: 'Use a camera' }).click();
  await reopened.getByLabel('Camera preview').waitFor();
  await until('the camera playing', async () =>
    (await reopened.getByLabel('Camera preview').evaluate((video) => video.videoWidth > 0)) || 'no frame yet');
  await reopened.getByRole('button', { name: 'Capture page' }).click();
  await until('the captured page', async () => {
    const shown = await tileNames(reopened);
    return (shown.length === 4 && /^4\. Camera .+\.jpg$/.test(shown[3])) || `tiles ${JSON.stringify(shown)}`;
  });
  const captured = (await tileNames(reopened))[3];
  await reopened.getByRole('button', { name: 'Stop camera' }).click();
  await reopened.getByRole('button', { name: 'Return to notebook' }).click();

  step('everything stands after a reload');
  await page.reload();
  const reloaded = await openNotebookPages(page);
  await expectTiles('the pages after a reload', reloaded, ['1. second.jpg', '2. retake.jpg', '3. staged.jpg', captured]);
  const { view } = await documentOf(page, folders.token);
  const turns = view.pages.entries.map((entry) => entry.quarterTurns);
  if (JSON.stringify(turns) !== '[0,0,0,0]') throw new Error(`rotations after the retake: ${JSON.stringify(turns)}`);
});
