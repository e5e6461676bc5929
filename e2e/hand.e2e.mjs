// End-to-end walk through the corrector's writing by hand in the released
// program, against the real program served on loopback, Debian's headless
// chromium and a loopback fake of Mathpix's strokes reader that this walk
// starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/hand.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). Rows are drawn on the ruled sheet with the mouse and with a pen,
// read by the fake when the pen rests, checked and kept; a wrong row's
// explanation opens from the sheet's margin and its reading is corrected with
// the keys; a right row's arrow opens its small steps; a row the
// reader finds nothing in keeps its strokes; after a reload the rows and
// their ink are back.
import { introAlreadySeen, runWalk, STEP_TIMEOUT_MS, step, texIn, until } from './harness.mjs';
import { noContentAnswer, PageReaderFake, STROKES_PATH, strokesAnswer } from './page_reader_fake.mjs';

const MATHPIX_ID = 'e2e-mathpix-hand';
const MATHPIX_KEY = 'e2e-mathpix-key-HAND-5521';
// What the fake reads in each row, in the order the rows are drawn.
const READINGS = ['2x+1=5', '2x=5+1', 'x=2'];
const ROW_HEIGHT = 88;
// Each row is written as these strokes, in row pixels from the sheet's left
// edge, all within the part of the paper a 1440-pixel window shows.
const ROW_STROKES = [
  [[20, 30], [32, 60], [44, 28], [56, 58]],
  [[70, 44], [96, 44]],
  [[112, 26], [114, 62]],
];

const reader = new PageReaderFake();
const origin = await reader.listen();
let readings = 0;
reader.script(STROKES_PATH, (count) => strokesAnswer(READINGS[readings++] ?? 'x=0', `fake-hand-${count}`));

function sheet(page) {
  return page.getByRole('img', { name: 'Write a line' }).first();
}

// The points of one row's strokes on the screen.
async function rowStrokes(page, row) {
  const box = await sheet(page).boundingBox();
  if (box === null) throw new Error('the ruled sheet is not shown');
  // Each row a little further right, so that no two rows send the same body.
  return ROW_STROKES.map((points) => points.map(([x, y]) => [box.x + x + 3 * row, box.y + row * ROW_HEIGHT + y]));
}

// Draws one row with the mouse, several samples between each pair of points.
async function drawWithMouse(page, row) {
  for (const points of await rowStrokes(page, row)) {
    await page.mouse.move(...points[0]);
    await page.mouse.down();
    for (const point of points.slice(1)) await page.mouse.move(...point, { steps: 6 });
    await page.mouse.up();
  }
}

// Draws one row as a pen's pointer events, through the browser's own input.
async function drawWithPen(page, row) {
  await page.evaluate(() => {
    window.__penDowns = 0;
    addEventListener('pointerdown', (event) => (window.__penDowns += event.pointerType === 'pen' ? 1 : 0), { capture: true });
  });
  const input = await page.context().newCDPSession(page);
  const send = (type, [x, y], buttons) =>
    input.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons, clickCount: 1, pointerType: 'pen', force: buttons ? 0.5 : 0 });
  for (const points of await rowStrokes(page, row)) {
    await send('mousePressed', points[0], 1);
    for (let at = 1; at < points.length; at += 1) {
      const [fromX, fromY] = points[at - 1];
      const [toX, toY] = points[at];
      for (let k = 1; k <= 6; k += 1) await send('mouseMoved', [fromX + ((toX - fromX) * k) / 6, fromY + ((toY - fromY) * k) / 6], 1);
    }
    await send('mouseReleased', points.at(-1), 0);
  }
  await input.detach();
  const downs = await page.evaluate(() => window.__penDowns);
  if (downs !== ROW_STROKES.length) throw new Error(`${downs} pen strokes reached the page`);
}

async function inkCount(page) {
  return sheet(page).locator('.cx-ink-kept path').count();
}

// The fake's latest strokes body: one list per stroke in each axis, each of
// numbers, as many of x as of y.
function expectStrokesBody(body, strokes) {
  const { x, y } = body?.strokes?.strokes ?? {};
  const lists = (axis) => Array.isArray(axis) && axis.length === strokes && axis.every((list) => Array.isArray(list) && list.length > 0 && list.every(Number.isFinite));
  if (!lists(x) || !lists(y) || x.some((list, at) => list.length !== y[at].length)) throw new Error(`strokes body ${JSON.stringify(body).slice(0, 400)}`);
}

// A row's mark, in the sheet's margin or among the page's marked lines.
async function expectRow(page, line, label) {
  const note = marginOf(page, line).locator('.cx-mark').getByText(label, { exact: true });
  await note.or(page.getByLabel(`Line ${line}: ${label}`)).first().waitFor();
}

// What the sheet's margin says beside a kept row.
// The sheet stands where it stood before anything was read.
async function sheetStayed(page, placed, what) {
  const now = await sheet(page).boundingBox();
  if (now === null || Math.abs(now.y - placed.y) > 0.5) throw new Error(`the sheet moved by ${now === null ? '?' : now.y - placed.y} px once ${what}`);
}

function marginOf(page, line) {
  return page.locator('.cx-ruled-note').nth(line - 1);
}

// The "corrected by you" chip beside a row's reading in the sheet's margin.
function correctedChip(page, line) {
  return marginOf(page, line).getByText('corrected by you', { exact: true });
}

runWalk('hand', 'kelvra-e2e-hand-', 'release', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.MATHPIX_APP_ID_KELVRA = MATHPIX_ID;
  folders.environment.MATHPIX_APP_KEY_KELVRA = MATHPIX_KEY;
  const address = await restart();
  try {
    step('"By hand" opens the ruled sheet, with no notice of a missing reader: the page reader reads its rows');
    await page.goto(address);
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    await page.getByRole('button', { name: 'By hand' }).click();
    await sheet(page).waitFor();

    step('row 1 drawn with the mouse is read as 2x+1=5 and stays as the starting point');
    const placed = await sheet(page).boundingBox();
    await drawWithMouse(page, 0);
    await until('row 1 read', async () => reader.requestsTo(STROKES_PATH).length === 1 || `${reader.requests.length} requests`);
    const [asked] = reader.requestsTo(STROKES_PATH);
    if (asked.headers.app_id !== MATHPIX_ID || asked.headers.app_key !== MATHPIX_KEY) throw new Error('The Mathpix keys were not sent as headers.');
    await expectRow(page, 1, 'Start of a calculation');
    // The readers' answer came before the row was read.
    const notices = await page.locator('.cx-reader-note').allInnerTexts();
    if (notices.length > 0) throw new Error(`a notice of a missing reader: ${JSON.stringify(notices)}`);
    // Nothing a reading does moves the sheet under the pen: the first-line
    // sentence above it goes, its space kept.
    await until('the first-line sentence gone', async () => (await page.locator('.cx-write-hint.cx-hand-gone').count()) === 1 || 'still shown');
    await sheetStayed(page, placed, 'row 1 read');

    step('row 2 is read as 2x=5+1 and marked wrong; both rows went as one list per stroke');
    await drawWithMouse(page, 1);
    await expectRow(page, 2, 'Wrong');
    await sheetStayed(page, placed, 'row 2 marked');
    // The margin's notes wrap within their row, never cut with "…".
    const cut = await marginOf(page, 2).evaluate((note) => [...note.querySelectorAll('*')].some((node) => getComputedStyle(node).textOverflow === 'ellipsis'));
    if (cut) throw new Error("row 2's margin note is cut with an ellipsis");
    const bodies = reader.bodies(STROKES_PATH);
    if (bodies.length !== 2) throw new Error(`${bodies.length} strokes requests`);
    for (const body of bodies) expectStrokesBody(body, ROW_STROKES.length);
    if (JSON.stringify(bodies[0]) === JSON.stringify(bodies[1])) throw new Error('row 2 was sent as row 1');
    // Keeping the rows moved nothing: the same screen, the sheet where the
    // pen left it and as wide.
    const now = await sheet(page).boundingBox();
    if (Math.abs(now.x - placed.x) > 1 || Math.abs(now.width - placed.width) > 1) {
      throw new Error(`the sheet moved from ${JSON.stringify(placed)} to ${JSON.stringify(now)}`);
    }
    if ((await page.getByRole('heading', { name: 'Your pages' }).count()) > 0) throw new Error('the page list opened');

    step('the wrong line\'s explanation shows what was checked, the value tried and the slip');
    // The sheet stands in place of the marked lines: its margin offers the
    // row's explanation.
    await marginOf(page, 2).getByRole('button', { name: 'See why', exact: true }).click();
    await page.getByRole('heading', { name: 'What I checked' }).waitFor();
    await page.getByRole('heading', { name: 'The experiment' }).waitFor();
    await until('the value tried', async () => {
      const found = await texIn(page.locator('.cx-lv-explanation'));
      return found.some((tex) => tex.replaceAll(' ', '') === 'x=2') || `found ${JSON.stringify(found)}`;
    });
    await page.getByText('Moving a term to the other side').first().waitFor();
    await page.getByRole('button', { name: 'Back to the page' }).first().click();
    await expectRow(page, 2, 'Wrong');

    step('row 2 is corrected to 2x=4 with the keys, "Right" while typed, and saved');
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Correct what I read' }).click();
    await page.getByRole('button', { name: 'Correct what I read on line 2' }).click();
    await page.getByRole('button', { name: "That's not it: correct it" }).click();
    const editor = page.getByRole('textbox', { name: 'The corrected line' });
    await editor.waitFor();
    for (let k = 0; k < READINGS[1].length; k += 1) await page.keyboard.press('Backspace');
    await page.keyboard.type('2x=4');
    await page.locator('.cx-lv-leads-to').getByText('Right', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expectRow(page, 2, 'Right');
    await correctedChip(page, 2).waitFor();

    step('row 3 drawn with a pen is read as x=2 and is right; its arrow opens the small steps');
    await drawWithPen(page, 2);
    await expectRow(page, 3, 'Right');
    expectStrokesBody(reader.bodies(STROKES_PATH)[2], ROW_STROKES.length);
    await marginOf(page, 3).getByRole('button', { name: 'How to reach line 3', exact: true }).click();
    await page.getByRole('heading', { name: 'How to reach line 3' }).waitFor();
    await page.getByRole('button', { name: 'Back to the page' }).first().click();
    await expectRow(page, 3, 'Right');

    step('a row with nothing to read says so and keeps its strokes');
    reader.script(STROKES_PATH, (count) => noContentAnswer(`fake-hand-${count}`));
    const inkBefore = await inkCount(page);
    await drawWithMouse(page, 3);
    await page.getByRole('alert').filter({ hasText: "I couldn't read this line" }).waitFor();
    if ((await inkCount(page)) !== inkBefore + ROW_STROKES.length) throw new Error(`${await inkCount(page)} strokes after an unread row`);
    const kept = await texIn(page.locator('.cx-lines, .cx-marked'));

    step('after a reload the rows and their ink are back');
    await page.reload();
    await page.getByRole('heading', { name: 'Today', level: 1 }).or(sheet(page)).first().waitFor();
    if (!(await sheet(page).isVisible())) {
      await page.getByRole('button', { name: /^(See why|See the page)$/ }).first().click();
      await sheet(page).waitFor();
    }
    for (const [line, label] of [[1, 'Start of a calculation'], [2, 'Right'], [3, 'Right']]) await expectRow(page, line, label);
    await correctedChip(page, 2).waitFor();
    await until('the kept rows\' ink', async () => (await inkCount(page)) >= 3 * ROW_STROKES.length || `${await inkCount(page)} strokes`);
    const shown = await texIn(page.locator('.cx-lines, .cx-marked'));
    for (const tex of kept) if (!shown.includes(tex)) throw new Error(`"${tex}" not back: ${JSON.stringify(shown)}`);

    step('at 420 pixels the strip stays under the pen while its rows are read and kept');
    const narrow = await (await page.context().browser().newContext({ viewport: { width: 420, height: 800 } })).newPage();
    narrow.setDefaultTimeout(STEP_TIMEOUT_MS);
    await introAlreadySeen(narrow);
    const stripReadings = ['2x+1=5', '2x=5+1'];
    reader.script(STROKES_PATH, (count) => strokesAnswer(stripReadings.shift() ?? 'x=0', `fake-strip-${count}`));
    await narrow.goto(address);
    await narrow.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    await narrow.getByRole('button', { name: 'By hand' }).click();
    await sheet(narrow).waitFor();
    const strip = await sheet(narrow).boundingBox();
    await drawWithMouse(narrow, 0);
    const keptMark = (line, label) => narrow.locator('.cx-kept-line').nth(line - 1).locator('.cx-mark').getByText(label, { exact: true }).waitFor();
    await keptMark(1, 'Start of a calculation');
    await sheetStayed(narrow, strip, 'the strip\'s row 1 read');
    await drawWithMouse(narrow, 0);
    await keptMark(2, 'Wrong');
    await sheetStayed(narrow, strip, 'the strip\'s row 2 marked');
    await narrow.context().close();
  } finally {
    reader.close();
  }
});
