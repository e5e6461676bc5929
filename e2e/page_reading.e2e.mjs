// End-to-end walk through the reading of a photographed page, against the
// real program served on loopback, Debian's headless chromium and a page
// reader played by a loopback fake of Mathpix that this walk starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/page_reading.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). A page is extracted from the capture dialog and its reading
// shown; a correction survives a reload; a passage of it is asked about and
// goes into the item review; the page is marked through IPC and listed; extracting it again
// reuses the first reading.
import { randomUUID } from 'node:crypto';
import { documentOf, drawnJpeg, ipc, openLatestNotebook, runWalk, step, texIn, until } from './harness.mjs';
import { mathLinesAnswer, PageReaderFake, TEXT_PATH } from './page_reader_fake.mjs';

const LINES = ['2x + 1 = 5', '2x = 5 + 1', 'x = 3'];
const READ = LINES.map((line) => `\\( ${line} \\)`).join('\n');
const CORRECTED = `${READ}\nSo x is 3.`;
const MATHPIX_ID = 'e2e-mathpix-app';
const MATHPIX_KEY = 'e2e-mathpix-key-DISTINCT-4471';

const reader = new PageReaderFake({ [TEXT_PATH]: (count) => mathLinesAnswer(LINES, `fake-page-${count}`) });
const origin = await reader.listen();

async function currentPage(page, token) {
  const { notebookId, view } = await documentOf(page, token);
  return { notebookId, view, entry: view.pages.entries[0] };
}

function readingView(page) {
  return page.getByRole('region', { name: 'Page reading' });
}

async function expectReadingText(what, page, text) {
  await until(what, async () => {
    const shown = await readingView(page).getByRole('textbox', { name: 'Page reading text' }).inputValue();
    return shown === text || `shown ${JSON.stringify(shown)}`;
  });
}

runWalk('page reading', 'kelvra-e2e-reading-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.MATHPIX_APP_ID_KELVRA = MATHPIX_ID;
  folders.environment.MATHPIX_APP_KEY_KELVRA = MATHPIX_KEY;
  const address = await restart();
  try {
    step('a page is added and checked for extraction');
    await page.goto(address);
    await page.getByRole('button', { name: 'Bring a page' }).click();
    const capture = page.getByRole('dialog', { name: 'Bring your thought into the room' });
    const board = await drawnJpeg(page, 1200, 900, 7);
    await capture.locator('[data-testid="upload-images"]').setInputFiles({ name: 'board.jpg', mimeType: 'image/jpeg', buffer: board });
    await capture.getByText('board.jpg saved. Add another whenever you’re ready.').waitFor();
    const box = capture.getByRole('checkbox', { name: 'Extract 1. board.jpg' });
    await until('the new page checked', async () => (await box.isChecked()) || 'unchecked');
    await capture.getByText('1 selected · 1 Mathpix request').waitFor();
    await capture.getByText('Each original stays on this device. Extraction sends selected pages to Mathpix.').waitFor();

    step('"Extract pages" reads it, and the job line follows');
    const release = reader.hold();
    await capture.getByRole('button', { name: 'Extract pages' }).click();
    await capture.getByText('Extracting pages · 0 / 1').waitFor();
    await until('the request at the reader', async () => reader.requests.length === 1 || `${reader.requests.length} requests`);
    release();
    await until('the job to end', async () => (await capture.getByText(/^Extracting pages/).count()) === 0);
    const sent = reader.requests[0];
    if (sent.headers.app_id !== MATHPIX_ID || sent.headers.app_key !== MATHPIX_KEY) throw new Error('The Mathpix keys were not sent as headers.');
    if (sent.body.includes(MATHPIX_KEY)) throw new Error('The key was sent in a request body.');
    if (!JSON.parse(sent.body).src?.startsWith('data:image/jpeg;base64,')) throw new Error('The page was not sent as a JPEG.');
    await capture.getByRole('button', { name: 'Return to notebook' }).click();
    await capture.waitFor({ state: 'hidden' });

    step('the reading is shown in "Page reading"');
    const source = page.getByRole('complementary', { name: 'Original thought' });
    await source.getByRole('tab', { name: 'Page reading', selected: true }).waitFor();
    await expectReadingText('the extracted reading', page, READ);
    await until('the reading typeset', async () => {
      const shown = await texIn(readingView(page).locator('.page-reading-shown'));
      return shown.some((tex) => tex.includes('2x + 1 = 5')) || `typeset ${JSON.stringify(shown)}`;
    });
    await readingView(page).getByText('Reading saved with this original.').waitFor();

    step('a correction is saved and survives a reload');
    await readingView(page).getByRole('textbox', { name: 'Page reading text' }).fill(CORRECTED);
    await until('the saved correction', async () => {
      const { notebookId, entry } = await currentPage(page, folders.token);
      const reading = await ipc(page, folders.token, 'read_page_reading', { notebookId, pageVersionId: entry.pageVersionId });
      return reading?.text === CORRECTED || `saved ${JSON.stringify(reading?.text)}`;
    });
    await page.reload();
    await openLatestNotebook(page);
    await expectReadingText('the correction after a reload', page, CORRECTED);
    // The extraction that differs from the corrected reading is offered.
    await readingView(page).getByRole('region', { name: 'Received extraction' }).getByRole('button', { name: 'Use this reading' }).waitFor();

    step('a passage is asked about, and goes through "Use this mathematics" into the item review');
    const field = readingView(page).getByRole('textbox', { name: 'Page reading text' });
    await field.evaluate((element, passage) => {
      const at = element.value.indexOf(passage);
      element.focus();
      element.setSelectionRange(at, at + passage.length);
    }, LINES[0]);
    await readingView(page).getByRole('button', { name: 'Add selected passage' }).click();
    const passages = readingView(page).getByRole('region', { name: 'Selected mathematical passages' });
    await passages.getByText(LINES[0], { exact: true }).waitFor();
    await readingView(page).getByRole('button', { name: 'Ask about this reading' }).click();
    await until('the question about the passage', async () => {
      const line = (await page.locator('#companion-panel .companion-context').textContent().catch(() => null)) ?? '';
      return line.includes(`Question about: saved page reading ${LINES[0]}`) || `line ${JSON.stringify(line)}`;
    });
    await readingView(page).getByRole('button', { name: 'Use this mathematics' }).click();
    await source.getByRole('tab', { name: 'Mathematics', selected: true }).waitFor();
    const review = source.getByRole('list', { name: 'Items to review' });
    await review.waitFor();
    await until('the passage under review', async () => {
      const shown = await texIn(review);
      return shown.some((tex) => tex.includes('2 \\cdot x + 1 = 5')) || `typeset ${JSON.stringify(shown)}`;
    });
    await until('one item under review', async () => (await review.getByRole('listitem').count()) >= 1);

    step('"mark_page" marks the read page, and "list_page_markings" lists it');
    const { notebookId, view, entry } = await currentPage(page, folders.token);
    const marking = await ipc(page, folders.token, 'mark_page', {
      commandId: randomUUID(),
      notebookId,
      expectedRevision: view.notebook.revision,
      payload: { pageVersionId: entry.pageVersionId, extractionId: entry.extraction.id },
    });
    const marks = marking.exercises?.[0]?.lines?.map((line) => [line.mark.verdict, line.mark.carried === true]);
    const expected = [
      ['given', false],
      ['wrong', false],
      ['ok', true],
    ];
    if (JSON.stringify(marks) !== JSON.stringify(expected)) throw new Error(`marks ${JSON.stringify(marks)}`);
    if (marking.verdict?.code !== 'fault_carried') throw new Error(`verdict ${JSON.stringify(marking.verdict)}`);
    const listed = await ipc(page, folders.token, 'list_page_markings', {});
    const summary = Array.isArray(listed) ? listed.find((item) => item.notebookId === notebookId) : null;
    if (summary?.markingId !== marking.id || summary.verdict?.code !== 'fault_carried') throw new Error(`listed ${JSON.stringify(listed)}`);

    step('a second extraction of the same image reuses the first reading');
    const firstExtraction = entry.extraction.id;
    await source.getByRole('button', { name: 'Images' }).click();
    const again = page.getByRole('dialog', { name: 'Bring your thought into the room' });
    const checkAgain = again.getByRole('checkbox', { name: 'Extract 1. board.jpg' });
    await checkAgain.check();
    await again.getByText('1 selected · 0 Mathpix requests').waitFor();
    await again.getByRole('button', { name: 'Extract pages' }).click();
    await until('the second extraction', async () => {
      const { entry: now } = await currentPage(page, folders.token);
      return (now.extraction?.id !== firstExtraction && now.extraction?.status === 'complete') || `extraction ${JSON.stringify(now.extraction)}`;
    });
    if (reader.requests.length !== 1) throw new Error(`${reader.requests.length} requests at the reader`);
  } finally {
    reader.close();
  }
});
