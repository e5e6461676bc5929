// End-to-end walk through the corrector of the released program in a
// phone-sized window (420 × 800), against the real program served on
// loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/narrow.e2e.mjs
//
// Every screen it reaches has a way on: Today its bar of places at the foot
// of the window and the Me button; Me, the keyboard, a marked page and the
// page list the back control. A typed page is kept (its typed line brought
// into view after Enter at 400% zoom), opened from the list and deleted; a
// page deleted from elsewhere, reloaded, says it is no longer here and leads
// to Today. A list of many pages draws only the rows near the view, and the
// keys still walk it row by row. The page Today opens first, and a typed
// page from its corrected page, are deleted: each leaves for the list, its
// heading focused and the deletion said, and no call fails (the first also
// in a 1280-pixel window). Without a
// reader Today says so before a photograph is chosen, and a chosen one
// stays unread with no reading asked for.
import { randomUUID } from 'node:crypto';
import { drawnJpeg, focusOn, ipc, runWalk, step, until } from './harness.mjs';

const WINDOW = { width: 420, height: 800 };
const LINES = ['2x+1=5', '2x=4'];
// Far more pages than the window shows; one in four has a mistake.
const MANY_PAGES = 80;
// A laptop's 1280 × 800 window at 400% zoom, and the line typed there.
const ENLARGED = { width: 320, height: 200 };
const ENLARGED_LINE = 'x=2';

async function summaries(page, token) {
  const listed = await ipc(page, token, 'list_page_markings', {});
  return Array.isArray(listed) ? listed : [];
}

async function today(page) {
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
}

async function back(page) {
  await page.locator('.cx-back-bar').getByRole('button', { name: 'Back' }).click();
}

// The centre of each named key of the numbers set.
async function keyCentres(page, faces) {
  const centres = {};
  for (const face of faces) {
    const box = await page.locator('.cx-keys-numbers .cx-key', { hasText: new RegExp(`^${face}$`) }).boundingBox();
    centres[face] = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }
  return centres;
}

// A page written through the commands, as another window writes one;
// answers its notebook.
async function writtenPage(page, token, lines) {
  const created = await ipc(page, token, 'create_notebook', { commandId: randomUUID(), title: 'Written', notation: 'en' });
  const notebookId = created.notebook.id;
  const opened = await ipc(page, token, 'open_notebook', { notebookId });
  const payload = { lines };
  await ipc(page, token, 'write_page', { commandId: randomUUID(), notebookId, expectedRevision: opened.notebook.revision, payload });
  return notebookId;
}

// "More options → Delete this page → Delete" on the page shown: the student
// is on the list of the pages, its heading focused, the deletion said, and
// no call failed.
async function deleteShownPage(page, failedCalls) {
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'Delete this page' }).click();
  await page.getByRole('dialog', { name: 'Delete this page?' }).getByRole('button', { name: 'Delete' }).click();
  await page.getByRole('heading', { name: 'Your pages', level: 1 }).waitFor();
  await focusOn(page, 'the list after the deletion', 'H1 Your pages');
  await until('the deletion said', async () => {
    const said = (await page.locator('[data-announcer]').innerText()).trim();
    return said === 'The page is deleted.' || `said ${JSON.stringify(said)}`;
  });
  if (failedCalls.length > 0) throw new Error(`calls failed: ${failedCalls.join(', ')}`);
}

runWalk('narrow', 'kelvra-e2e-narrow-', 'release', async ({ page, folders, address }) => {
  await page.setViewportSize(WINDOW);
  // The program's answers that are failures: on the roads below, none.
  const failedCalls = [];
  const sentCalls = [];
  page.on('response', (response) => {
    if (response.url().includes('/ipc/') && response.status() >= 400) failedCalls.push(`${response.status()} ${response.url().split('/ipc/')[1]}`);
  });
  page.on('request', (request) => {
    if (request.url().includes('/ipc/')) sentCalls.push(request.url().split('/ipc/')[1]);
  });

  step('Today: the bar of places stands at the foot of the window');
  await page.goto(address);
  await today(page);
  const places = page.getByRole('navigation', { name: 'Places' });
  await until('the bar at the foot', async () => {
    const box = await places.boundingBox();
    return Math.abs(box.y + box.height - WINDOW.height) <= 1 || `bar ends at ${box.y + box.height}`;
  });

  step('Me, and back to Today');
  await page.getByRole('button', { name: 'Me', exact: true }).click();
  await page.getByRole('heading', { name: 'What I know about you' }).waitFor();
  await back(page);
  await today(page);

  step('the keyboard: its digits in their block of three by three');
  await page.getByRole('button', { name: 'Keyboard' }).click();
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
  const key = await keyCentres(page, ['7', '8', '9', '4', '5', '6', '1', '2', '3']);
  for (const row of [['7', '8', '9'], ['4', '5', '6'], ['1', '2', '3']]) {
    if (new Set(row.map((face) => key[face].y)).size !== 1) throw new Error(`row ${row} not level: ${JSON.stringify(key)}`);
  }
  for (const column of [['7', '4', '1'], ['8', '5', '2'], ['9', '6', '3']]) {
    if (new Set(column.map((face) => key[face].x)).size !== 1) throw new Error(`column ${column} not upright: ${JSON.stringify(key)}`);
  }
  if (!(key['7'].y < key['4'].y && key['4'].y < key['1'].y && key['7'].x < key['8'].x && key['8'].x < key['9'].x)) {
    throw new Error(`digits out of order: ${JSON.stringify(key)}`);
  }

  step('a typed page is kept; its marked page has the back control');
  for (const [at, line] of LINES.entries()) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await page.getByText(`Line ${at + 2} · writing`, { exact: true }).waitFor();
  }
  // As at 400% zoom of a laptop's window, the typed line is brought into
  // view after Enter.
  await page.setViewportSize(ENLARGED);
  await page.keyboard.type(ENLARGED_LINE);
  await page.keyboard.press('Enter');
  await page.getByText(`Line ${LINES.length + 2} · writing`, { exact: true }).waitFor();
  await until('the typed line in view', () =>
    page.evaluate(() => {
      const box = document.querySelector('[role="textbox"]').getBoundingClientRect();
      return (box.top >= 0 && box.bottom <= window.innerHeight) || `at ${box.top}–${box.bottom} of ${window.innerHeight}`;
    }),
  );
  await page.setViewportSize(WINDOW);
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
  await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
  await back(page);
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
  await back(page);
  await today(page);

  step('the page list, a page from it, and back home');
  const [typed] = await summaries(page, folders.token);
  if (!typed) throw new Error('the typed page is not listed');
  await places.getByRole('button', { name: 'Notebook' }).click();
  await page.getByRole('heading', { name: 'Your pages' }).waitFor();
  await page.locator(`.cx-list button[data-notebook="${typed.notebookId}"]`).click();
  await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
  await back(page);
  await page.getByRole('heading', { name: 'Your pages' }).waitFor();
  await back(page);
  await today(page);

  step('a page opened from the list and deleted leaves for the list, its heading focused and the deletion said');
  await places.getByRole('button', { name: 'Notebook' }).click();
  await page.locator(`.cx-list button[data-notebook="${typed.notebookId}"]`).click();
  await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
  await deleteShownPage(page, failedCalls);
  await back(page);
  await page.getByRole('heading', { name: 'Your pages' }).waitFor();
  if (failedCalls.length > 0) throw new Error(`calls failed: ${failedCalls.join(', ')}`);

  step('a page deleted from elsewhere, reloaded, says it is no longer here and leads to Today');
  const elsewhere = await writtenPage(page, folders.token, LINES);
  await page.reload();
  await page.locator(`.cx-list button[data-notebook="${elsewhere}"]`).click();
  await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
  await ipc(page, folders.token, 'delete_page', { notebookId: elsewhere });
  await page.reload();
  await page.getByText('This page is no longer here.').waitFor();
  await page.locator('.cx-back-bar').getByRole('button', { name: 'Back' }).waitFor();
  await page.getByRole('button', { name: 'Go to Today' }).click();
  await today(page);
  failedCalls.length = 0;

  step(`a list of ${MANY_PAGES} pages draws the rows near the view; Tab walks it row by row into view`);
  for (let k = 0; k < MANY_PAGES; k += 1) {
    const created = await ipc(page, folders.token, 'create_notebook', { commandId: randomUUID(), title: `Page ${k}`, notation: 'en' });
    const notebookId = created.notebook.id;
    const opened = await ipc(page, folders.token, 'open_notebook', { notebookId });
    const lines = k % 4 === 0 ? ['2x+1=5', '2x=6'] : LINES;
    await ipc(page, folders.token, 'write_page', { commandId: randomUUID(), notebookId, expectedRevision: opened.notebook.revision, payload: { lines } });
  }
  await page.reload();
  await today(page);
  await places.getByRole('button', { name: 'Notebook' }).click();
  const rows = page.locator('.cx-list .cx-row-item');
  await rows.first().waitFor();
  const drawn = await rows.count();
  if (drawn >= MANY_PAGES) throw new Error(`all ${drawn} rows are drawn`);
  if ((await rows.first().getAttribute('aria-setsize')) !== String(MANY_PAGES)) throw new Error('the rows do not say how many pages the list holds');
  const focusedAt = () => page.evaluate(() => Number(document.activeElement?.closest('.cx-row-item')?.getAttribute('aria-posinset') ?? 0));
  const walkTo = (expected) => page.waitForFunction((expected) => Number(document.activeElement?.closest('.cx-row-item')?.getAttribute('aria-posinset') ?? 0) === expected, expected);
  await page.getByRole('group', { name: 'Which pages to show' }).getByRole('button', { name: 'Unread' }).focus();
  await page.keyboard.press('Tab');
  await walkTo(1);
  const beyond = drawn + 5;
  for (let row = 2; row <= beyond; row += 1) {
    await page.keyboard.press('Tab');
    await walkTo(row);
  }
  const box = await page.evaluate(() => document.activeElement.getBoundingClientRect().toJSON());
  if (box.top < 0 || box.bottom > WINDOW.height) throw new Error(`row ${beyond} has the focus out of view (${box.top}–${box.bottom})`);
  await page.keyboard.press('Shift+Tab');
  await walkTo(beyond - 1);
  if ((await rows.count()) >= MANY_PAGES) throw new Error('walking the list drew every row');
  if ((await page.locator('.cx-list .cx-row-item').first().getAttribute('aria-posinset')) === '1') {
    throw new Error(`row 1 is still drawn with row ${await focusedAt()} in view`);
  }

  step('"With mistakes" draws the rows of the pages with mistakes alone');
  await page.getByRole('group', { name: 'Which pages to show' }).getByRole('button', { name: 'With mistakes' }).click();
  await until('the rows of the pages with mistakes', async () => (await rows.first().getAttribute('aria-setsize')) === String(MANY_PAGES / 4));
  failedCalls.length = 0;

  step('the page Today opens first is deleted: the list, its heading focused, the deletion said');
  const wrong = await writtenPage(page, folders.token, ['2x+1=5', '2x=5']);
  await page.reload();
  await back(page);
  await today(page);
  const left = page.getByRole('region', { name: 'Left to correct' });
  await left.getByRole('button', { name: /^See (why|the page)$/ }).click();
  await page.getByRole('heading', { name: 'The mistake is on line 2.' }).waitFor();
  await deleteShownPage(page, failedCalls);
  const listed = await summaries(page, folders.token);
  if (listed.some((summary) => summary.notebookId === wrong)) throw new Error('the deleted page is still listed');

  step('a typed page deleted from its corrected page: the list, and back on the keyboard nothing fails');
  await back(page);
  await today(page);
  await page.getByRole('button', { name: 'Keyboard' }).click();
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
  for (const [at, line] of ['3x+1=7', '3x=8'].entries()) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await page.getByText(`Line ${at + 2} · writing`, { exact: true }).waitFor();
  }
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
  await page.getByRole('heading', { name: 'The mistake is on line 2.' }).waitFor();
  await deleteShownPage(page, failedCalls);
  await back(page);
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
  await page.getByText('Line 1 · writing', { exact: true }).waitFor();
  if (failedCalls.length > 0) throw new Error(`calls failed: ${failedCalls.join(', ')}`);

  step('without a reader, Today says so before a photograph is chosen; its button is not the main one');
  await back(page);
  await today(page);
  const note = 'The photograph reader is not connected on this computer yet.';
  const photograph = page.getByRole('button', { name: 'Choose a photograph' });
  await page.getByText(note, { exact: true }).waitFor();
  const road = await photograph.evaluate((button) => ({
    look: button.className,
    said: document.getElementById(button.getAttribute('aria-describedby') ?? '')?.textContent,
  }));
  if (!road.look.includes('button-secondary') || road.said !== note) throw new Error(`the photograph's button: ${JSON.stringify(road)}`);

  step('a photograph chosen without a reader stays unread, and no reading is asked for');
  const chooser = page.waitForEvent('filechooser');
  await photograph.click();
  await (await chooser).setFiles({ name: 'page.jpg', mimeType: 'image/jpeg', buffer: await drawnJpeg(page, 1200, 900, 3) });
  await page.getByRole('heading', { name: 'I have not read this page yet.' }).waitFor();
  await page.getByText(note, { exact: true }).waitFor();
  if (sentCalls.includes('extract_pages')) throw new Error('a reading was asked for without a reader');
  if (failedCalls.length > 0) throw new Error(`calls failed: ${failedCalls.join(', ')}`);

  step('in a 1280-pixel window too, the page Today opens first is deleted: the list, its heading focused, the deletion said');
  await page.setViewportSize({ width: 1280, height: 800 });
  const wide = await writtenPage(page, folders.token, ['4x+1=9', '4x=10']);
  await page.reload();
  await places.getByRole('button', { name: 'Today', exact: true }).click();
  await today(page);
  await page.getByRole('region', { name: 'Left to correct' }).getByRole('button', { name: /^See (why|the page)$/ }).click();
  await page.locator(`.cx-beside-page[data-notebook="${wide}"]`).getByRole('heading', { name: 'The mistake is on line 2.' }).waitFor();
  await deleteShownPage(page, failedCalls);
  if ((await summaries(page, folders.token)).some((summary) => summary.notebookId === wide)) throw new Error('the deleted page is still listed');
});
