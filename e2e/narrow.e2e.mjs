// End-to-end walk through the corrector of the released program in a
// phone-sized window (420 × 800), against the real program served on
// loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/narrow.e2e.mjs
//
// Every screen it reaches has a way on: Today its bar of places at the foot
// of the window and the Me button; Me, the keyboard, a marked page and the
// page list the back control. A typed page is kept (its typed line brought
// into view after Enter at 400% zoom), opened from the list and deleted;
// going forward to it, and reloading it, says it is no longer here and
// leads to Today.
import { ipc, runWalk, step, until } from './harness.mjs';

const WINDOW = { width: 420, height: 800 };
const LINES = ['2x+1=5', '2x=4'];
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

runWalk('narrow', 'kelvra-e2e-narrow-', 'release', async ({ page, folders, address }) => {
  await page.setViewportSize(WINDOW);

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

  step('a deleted page, gone forward to and reloaded, leads to Today');
  await places.getByRole('button', { name: 'Notebook' }).click();
  await page.locator(`.cx-list button[data-notebook="${typed.notebookId}"]`).click();
  await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name: 'Delete this page' }).click();
  await page.getByRole('dialog', { name: 'Delete this page?' }).getByRole('button', { name: 'Delete' }).click();
  await page.getByRole('heading', { name: 'Your pages' }).waitFor();
  await page.goForward();
  await page.getByText('This page is no longer here.').waitFor();
  await page.reload();
  await page.getByText('This page is no longer here.').waitFor();
  await page.locator('.cx-back-bar').getByRole('button', { name: 'Back' }).waitFor();
  await page.getByRole('button', { name: 'Go to Today' }).click();
  await today(page);
});
