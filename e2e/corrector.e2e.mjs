// End-to-end walk through the corrector interface of the released program,
// against the real program served on loopback, Debian's headless chromium
// and a page reader played by a loopback fake of Mathpix that this walk
// starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/corrector.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). A page is typed line by line into the focused typed line and
// marked while it is typed, the mark told by the one live region and the
// window's title; the page menu moves with the keys and gives the focus
// back, as a cancelled dialog does; a photograph is chosen, kept, read and
// marked one line after another; the page list filters both; after a restart
// the photographed page opens marked without a second reading; a slip found
// on the page is practised on a sample exercise; an answer typed with "or"
// and one typed with the key "∈" are right, and a page that keeps one root of
// two says which root was lost, while it is typed and once it is kept; an
// answer drawn from a line left unchecked is never said right, and says which
// line it rests on, on its line and on the corrected page; a line Kelvra
// could not weigh, right or wrong, is told it may be either, never that it
// is no mistake; an explanation says what its badge stands for, shows its
// relations by their signs, the condition a kept value fails and, in
// degrees, only the solutions lost; an answer put into the problem is
// headed by what that showed; a slip
// is named while its line is typed and its mark opens the explanation on its
// heading, which Escape closes; a wrong line kept with Enter at once is
// announced wrong, with its slip, once; a page deleted beside the list leaves
// the pane; a practice exercise judges the first line from its statement; the
// typed page is deleted. Without a service, no account command but its
// status ever leaves the page.
import { drawnJpeg, expectTex, expectText, focusedName, focusOn, forgetShownTexts, ipc, recordShownTexts, runWalk, shownAt, step, texIn, until } from './harness.mjs';
import { mathLinesAnswer, PageReaderFake, TEXT_PATH } from './page_reader_fake.mjs';

const LINES = ['2x + 1 = 5', '2x = 5 + 1', 'x = 3'];
const MATHPIX_ID = 'e2e-mathpix-corrector';
const MATHPIX_KEY = 'e2e-mathpix-key-CORRECTOR-9186';
// The chosen photograph (about 3 MB, as a phone takes one) and its kept
// preview.
const PHOTOGRAPH = { width: 4000, height: 3000, grain: 16 };
const PREVIEW = { width: 3072, height: 2304 };
// The first sample exercise of the slip the photographed page shows.
const PRACTICE = { slip: 'moved-keeps-sign', title: 'Moving a term to the other side', exercise: 'sample-moved-keeps-sign-1' };
const PRACTICE_LINES = ['3x+5=20', '3x=15', 'x=5'];
// A quadratic split into two cases, typed on the keys; its answer is typed
// with "or", or one root is left behind.
const SPLIT_LINES = ['x^2-5x+6=0', '(x-2)(x-3)=0'];
// The same with both cases written out: an answer that keeps one drops a root.
const CASES_WRITTEN = ['x^2-5x+6=0', 'x-2=0 or x-3=0'];
// A power of the letter raised away on a line the checker cannot weigh, and
// the answer drawn from that line: right against it, never against the
// problem.
const RESTING_LINES = ['y^(2/3)>=9', 'y^2>=729'];
const RESTING_ANSWER = 'y<=-27 or y>=27';
const RESTS_ON = 'It follows from line 2, which Kelvra could not check.';
// What a line compared with one Kelvra could not weigh is told, right or wrong.
const UNWEIGHED = 'That is my limit: this line may be right or wrong.';
// A squaring left unweighed, and a wrong answer whose experiment puts a
// value into relations of each sign.
const ROOT_LINES = ['√(x+3)=x-3', 'x+3=x^2+9', 'x^2-x+6=0', 'no solution'];
// An answer checked by putting its values into the problem, with no other
// solution looked for.
const PUT_IN_LINES = ['ln(t)+t=1', 't=1'];
// A recurrence with its first term, a wrong closed form and the right one.
const SEQUENCE_LINES = ['a_0 = 1; a_{n+1} = 2a_n', 'a_n = n^2 + 1', 'a_n = 2^n'];
// A bracket multiplied out with one term left as it was, and the words that
// name that slip.
const SLIPPED_LINES = ['2(x+3)=10', '2x+3=10'];
const SLIP_NAMED = 'a term was not multiplied';
// The practice of that slip: its first exercise worked from a first line of
// the student's own, then its second with the very slip practised on line 1.
const MULTIPLYING = {
  title: 'Multiplying every term',
  first: { exercise: 'sample-term-not-multiplied-1', tex: '3(x + 4) = 27', lines: ['3x+12=27', '3x=15', 'x=5'] },
  second: { exercise: 'sample-term-not-multiplied-2', tex: '2(3x - 1) = 4x + 10', lines: ['6x-1=4x+10', '2x=11', 'x=11/2'] },
};
// The walk's window, and the narrower wide window of a laptop.
const WIDE = { width: 1440, height: 960 };
const NARROWER_WIDE = { width: 1280, height: 800 };
// Without a service, every account command but the status: none may be sent.
const ABSENT_COMMANDS = /^account_(?!status$)/;

const reader = new PageReaderFake({ [TEXT_PATH]: (count) => mathLinesAnswer(LINES, `fake-corrector-${count}`) });
const origin = await reader.listen();

// The names of every command the page sends, in order.
function commandsSentBy(page) {
  const names = [];
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (pathname.startsWith('/ipc/')) names.push(decodeURIComponent(pathname.slice('/ipc/'.length)));
  });
  return names;
}

// Waits until a text holding `text` has been shown since the shown texts
// were last forgotten. The live region says one thing at a time, and the
// next announcement may replace a mark before a look at the region finds it.
async function expectShown(page, text) {
  await until(`"${text}" shown`, async () => (await shownAt(page, text)) !== null || 'never shown');
}


// The typed line as it is drawn: the field holds the line's text alone, and
// its typeset drawing stands beside it in the same box.
function typedDrawing(page, label) {
  return page.locator('.cx-drawn-field').filter({ has: page.getByLabel(label) });
}

// Every text the one live region takes, in order, one entry per change: the
// same words said twice are two entries.
async function recordAnnouncements(page) {
  await page.addInitScript(() => {
    const heard = [];
    window.__kelvraHeard = heard;
    const watch = (region) =>
      new MutationObserver(() => {
        const said = region.textContent.trim();
        if (said !== '') heard.push(said);
      }).observe(region, { subtree: true, childList: true, characterData: true });
    new MutationObserver((records, finder) => {
      const region = document.querySelector('[data-announcer]');
      if (region === null) return;
      finder.disconnect();
      watch(region);
    }).observe(document, { subtree: true, childList: true });
  });
}

function heard(page) {
  return page.evaluate(() => [...(window.__kelvraHeard ?? [])]);
}

// What the one live region says.
async function announced(page, text) {
  await until(`"${text}" announced`, async () => {
    const said = (await page.locator('[data-announcer]').innerText()).trim();
    return said === text || `said ${JSON.stringify(said)}`;
  });
}

function places(page) {
  return page.getByRole('navigation', { name: 'Places' });
}

async function summaries(page, token) {
  const listed = await ipc(page, token, 'list_page_markings', {});
  return Array.isArray(listed) ? listed : [];
}

// From "Today", a new page written with the keyboard.
async function newTypedPage(page) {
  await places(page).getByRole('button', { name: 'Today' }).click();
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
  await page.getByRole('button', { name: 'Keyboard' }).click();
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
}

// The explanation of a wrong kept line, opened from its margin chip; and
// the way back to the page.
async function openWhyWrong(page, line) {
  await page.locator('.cx-sheet-line').nth(line - 1).getByRole('button', { name: `Line ${line}: wrong. Why?` }).click();
  await page.getByRole('heading', { name: `Why line ${line} is wrong` }).waitFor();
}

async function backToThePage(page) {
  await page.getByRole('button', { name: 'Back to the page' }).first().click();
  await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
}

// Types one line on the keyboard and keeps it.
async function typeLine(page, text, next) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.getByLabel(`Line ${next} · writing`).waitFor();
}

runWalk('corrector', 'kelvra-e2e-corrector-', 'release', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.MATHPIX_APP_ID_KELVRA = MATHPIX_ID;
  folders.environment.MATHPIX_APP_KEY_KELVRA = MATHPIX_KEY;
  let address = await restart();
  const sent = commandsSentBy(page);
  await recordShownTexts(page);
  await recordAnnouncements(page);
  try {
    step('the released program opens the corrector on "Today"');
    await page.goto(address);
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();

    step('"Keyboard" focuses the typed line: "2x+1=5", Enter; "2x=4" is announced right before it is kept, and the window says so');
    await page.getByRole('button', { name: 'Keyboard' }).click();
    await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
    await focusOn(page, 'the typed line', 'SPAN Line 1 · writing');
    await until('the keyboard page titled', async () => (await page.title()) === 'Keyboard — Kelvra' || await page.title());
    await typeLine(page, '2x+1=5', 2);
    await focusOn(page, 'the next typed line', 'SPAN Line 2 · writing');
    await page.keyboard.type('2x=4');
    await announced(page, 'Line 2: It is right.');
    await until('the mark in the title', async () => (await page.title()) === 'Line 2 right — Keyboard — Kelvra' || await page.title());
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await announced(page, 'Line 2 is on the page.');

    step('"More options" opens on its first item, moves with the arrows and gives the focus back on Escape');
    await page.getByRole('button', { name: 'More options' }).focus();
    await page.keyboard.press('Enter');
    await focusOn(page, 'the first item', 'BUTTON See the corrected page');
    await page.keyboard.press('ArrowDown');
    await focusOn(page, 'the second item', 'BUTTON Delete this page');
    await page.keyboard.press('Escape');
    await focusOn(page, 'the menu button', 'BUTTON More options');

    step('"Delete this page" asks first, and Cancel keeps every line');
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Delete this page' }).click();
    const keepPage = page.getByRole('dialog', { name: 'Delete this page?' });
    await keepPage.getByRole('button', { name: 'Cancel' }).click();
    await keepPage.waitFor({ state: 'detached' });
    await focusOn(page, 'the menu button after the question', 'BUTTON More options');
    await page.getByLabel('Line 3 · writing').waitFor();

    step('"×" takes line 2 off the page, and "Undo" puts it back');
    await forgetShownTexts(page);
    await page.getByRole('button', { name: 'Take line 2 off the page' }).click();
    await expectShown(page, 'Line 2 is off the page.');
    await page.getByLabel('Line 2 · writing').waitFor();
    await page.getByRole('button', { name: 'Undo', exact: true }).click();
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.getByRole('button', { name: 'Take line 2 off the page' }).waitFor();

    step('the typed page: "I found no mistakes.", "I checked 1 step, and it is right."');
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
    await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
    await page.getByText('I checked 1 step, and it is right.').waitFor();
    const [typed] = await summaries(page, folders.token);
    if (typed?.verdict?.code !== 'clean') throw new Error(`typed page ${JSON.stringify(typed)}`);

    step('a 4,000 × 3,000 photograph is chosen, kept and read');
    await places(page).getByRole('button', { name: 'Today' }).click();
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    const photograph = await drawnJpeg(page, PHOTOGRAPH.width, PHOTOGRAPH.height, 11, PHOTOGRAPH.grain);
    const release = reader.hold();
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Choose a photograph' }).click();
    await (await chooser).setFiles({ name: 'working.jpg', mimeType: 'image/jpeg', buffer: photograph });
    await expectShown(page, 'Saving the photograph.');
    await page.getByRole('heading', { name: 'Reading your page.' }).waitFor();
    await until('the request at the reader', async () => reader.requestsTo(TEXT_PATH).length === 1 || `${reader.requests.length} requests`);
    const [asked] = reader.requestsTo(TEXT_PATH);
    if (asked.headers.app_id !== MATHPIX_ID || asked.headers.app_key !== MATHPIX_KEY) throw new Error('The Mathpix keys were not sent as headers.');
    if (!reader.bodies(TEXT_PATH)[0]?.src?.startsWith('data:image/jpeg;base64,')) throw new Error('The page was not sent as a JPEG.');
    release();

    step('its marks are revealed line by line: "The mistake is on line 2"');
    await page.getByRole('heading', { name: 'The mistake is on line 2' }).waitFor();
    for (const shown of ['Checking each line', 'Line 1 of 3', 'Line 2 of 3']) await expectShown(page, shown);
    const strip = await page.locator('.cx-page-strip .cx-seg').evaluateAll((segments) =>
      segments.map((segment) => [...segment.classList].find((name) => name.startsWith('cx-seg-'))),
    );
    if (JSON.stringify(strip) !== JSON.stringify(['cx-seg-given', 'cx-seg-wrong', 'cx-seg-carried'])) throw new Error(`strip ${JSON.stringify(strip)}`);
    const photo = page.locator('.cx-photo').first();
    await photo.locator('.cx-photo-image').waitFor();
    if ((await photo.locator('.cx-pin-wrong').count()) !== 1) throw new Error('not one wrong pin');
    const rings = await photo.locator('.cx-photo-ring-number').allTextContents();
    if (JSON.stringify(rings) !== JSON.stringify(['2'])) throw new Error(`rings ${JSON.stringify(rings)}`);
    const shownLines = await texIn(page.locator('.cx-lines'));
    for (const line of LINES) {
      if (!shownLines.some((tex) => tex.replaceAll(' ', '') === line.replaceAll(' ', ''))) throw new Error(`line ${line} not shown: ${JSON.stringify(shownLines)}`);
    }
    const photographed = (await summaries(page, folders.token)).find((summary) => summary.notebookId !== typed.notebookId);
    const opened = await ipc(page, folders.token, 'open_notebook', { notebookId: photographed.notebookId });
    const preview = opened.pages.entries[0].preview;
    if (preview.width !== PREVIEW.width || preview.height !== PREVIEW.height) throw new Error(`preview ${preview.width} × ${preview.height}`);

    step('the page list: "With mistakes", "Without mistakes", "Unread"');
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    const filters = page.getByRole('group', { name: 'Which pages to show' });
    const list = page.locator('.cx-list');
    await filters.getByRole('button', { name: 'With mistakes' }).click();
    await until('only the photographed page', async () => {
      const rows = await list.locator('li:visible').allTextContents();
      return (rows.length === 1 && rows[0].includes('Mistake on line 2')) || `rows ${JSON.stringify(rows)}`;
    });
    await filters.getByRole('button', { name: 'Without mistakes' }).click();
    await until('only the typed page', async () => {
      const rows = await list.locator('li:visible').allTextContents();
      return (rows.length === 1 && rows[0].includes('No mistakes')) || `rows ${JSON.stringify(rows)}`;
    });
    await filters.getByRole('button', { name: 'Unread' }).click();
    await list.getByText('No pages like that.').waitFor();
    if ((await list.locator('li:visible').count()) !== 0) throw new Error('an unread page is listed');

    step('after a restart the photographed page opens marked, without a second reading');
    address = await restart();
    await page.goto(address);
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    await page.getByRole('button', { name: 'See why' }).click();
    await page.getByRole('heading', { name: 'The mistake is on line 2' }).waitFor();
    if (reader.requestsTo(TEXT_PATH).length !== 1) throw new Error(`${reader.requestsTo(TEXT_PATH).length} requests at the reader`);

    step('the wide home offers "moved-keeps-sign"; its first sample exercise is typed and kept with its practice');
    await places(page).getByRole('button', { name: 'Today' }).click();
    const offer = page.getByRole('region', { name: 'To practise' }).locator('.cx-practice-card').first();
    await offer.getByText(PRACTICE.title).waitFor();
    // The card also leads to the topic that teaches the slip's rule.
    await offer.locator('[data-learn-rule]').waitFor();
    await offer.getByRole('button', { name: /exercises$/ }).click();
    await page.getByText(`Practice · ${PRACTICE.title}`).waitFor();
    await page.getByText('Sample exercise').first().waitFor();
    await expectTex('the first sample exercise', page.locator('.cx-screen'), '3x + 5 = 20');
    await page.getByRole('button', { name: 'Write with the keyboard' }).click();
    await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
    for (const [at, line] of PRACTICE_LINES.entries()) await typeLine(page, line, at + 2);
    await until('the practice page listed with its practice', async () => {
      const practised = (await summaries(page, folders.token)).find((summary) => summary.practice?.slip === PRACTICE.slip);
      return practised?.practice?.exercise === PRACTICE.exercise || `listed ${JSON.stringify(practised?.practice)}`;
    });

    step('"x = 2 or x = 3" after the two cases: "It is right." while typed, "Right" once kept');
    await newTypedPage(page);
    for (const [at, line] of SPLIT_LINES.entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x = 2 or x = 3');
    await expectTex('the joining word set apart', typedDrawing(page, 'Line 3 · writing'), 'x = 2 \\text{ or } x = 3');
    await expectShown(page, 'It is right.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-right', { hasText: 'Right' }).waitFor();

    step('"x ∈ {2, 3}" after the two cases, "∈" from its key: "It is right." while typed, "Right" once kept');
    await newTypedPage(page);
    for (const [at, line] of SPLIT_LINES.entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x');
    await page.getByRole('group', { name: 'Signs' }).getByRole('button', { name: '∈', exact: true }).click();
    await page.keyboard.type('{2, 3}');
    await expectTex('the ∈ typed', typedDrawing(page, 'Line 3 · writing'), 'x \\in \\{2 ,\\; 3\\}');
    await expectShown(page, 'It is right.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-right', { hasText: 'Right' }).waitFor();
    // The signs typed as characters, with no key of their own, are kept too.
    await page.keyboard.type('x ∈ {2, 3} ∨ x ∈ (−∞, 0)');
    await expectTex('the signs typed', typedDrawing(page, 'Line 4 · writing'), 'x \\in \\{2 ,\\; 3\\} \\lor x \\in (-\\infty ,\\; 0)');

    step('a system on one line: "x = 2, y = 1" is right while typed and once kept; "x = 1, y = 2" is wrong');
    await newTypedPage(page);
    await typeLine(page, '2x + y = 5, x - y = 1', 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x = 1, y = 2');
    await expectShown(page, 'Line 2: You swapped the coordinates');
    for (let left = 'x = 1, y = 2'.length; left > 0; left -= 1) await page.keyboard.press('Backspace');
    await forgetShownTexts(page);
    await page.keyboard.type('x = 2, y = 1');
    await expectShown(page, 'It is right.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right', { hasText: 'Right' }).waitFor();

    step('"x = 2" alone after the two cases: "x = 3 was lost." beside it while typed and once kept, gone while "x = 3" is typed');
    await newTypedPage(page);
    for (const [at, line] of SPLIT_LINES.entries()) await typeLine(page, line, at + 2);
    const lostNote = page.locator('.cx-exercise-note', { hasText: 'x = 3 was lost.' });
    await forgetShownTexts(page);
    await page.keyboard.type('x = 2');
    await expectShown(page, 'It is right.');
    await lostNote.waitFor();
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-right', { hasText: 'Right' }).waitFor();
    await lostNote.waitFor();
    await page.keyboard.type('x = 3');
    await lostNote.waitFor({ state: 'detached' });
    // The typed "x = 3" is taken back: the page keeps only "x = 2".
    for (let left = 'x = 3'.length; left > 0; left -= 1) await page.keyboard.press('Backspace');
    await lostNote.waitFor();

    step('the typed page that keeps only "x = 2": "x = 3 was lost.", never "I found no mistakes."');
    await forgetShownTexts(page);
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
    await page.getByRole('heading', { name: 'x = 3 was lost.' }).waitFor();
    await page.getByText('Every step is right, but from line 2 on only').waitFor();
    await expectTex('the whole answer', page.locator('.cx-explanation'), 'x = 2 \\lor x = 3');
    if ((await shownAt(page, 'I found no mistakes.')) !== null) throw new Error('"I found no mistakes." was shown for a lost root');
    const lostPage = (await summaries(page, folders.token)).find((summary) => summary.verdict?.code === 'root_lost');
    if (!lostPage) throw new Error(`no page with a lost root: ${JSON.stringify(await summaries(page, folders.token))}`);

    step('the page list counts the lost root among the pages with mistakes: "x = 3 was lost"');
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    await page.getByRole('group', { name: 'Which pages to show' }).getByRole('button', { name: 'With mistakes' }).click();
    await until('the page with the lost root', async () => {
      const rows = await page.locator('.cx-list li:visible').allTextContents();
      return rows.some((row) => row.includes('x = 3 was lost')) || `rows ${JSON.stringify(rows)}`;
    });

    step('an answer drawn from a line left unchecked is never said right: its line says it follows from line 2, and the page that the answer was not checked against the problem');
    await newTypedPage(page);
    for (const [at, line] of RESTING_LINES.entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type(RESTING_ANSWER);
    await expectShown(page, RESTS_ON);
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    if ((await shownAt(page, 'It is right.')) !== null) throw new Error('"It is right." was shown for an answer resting on line 2');
    await page.locator('.cx-sheet-line').nth(2).getByRole('button', { name: 'Line 3: not checked. Why?' }).click();
    await page.getByRole('heading', { name: "Why I didn't check line 3" }).waitFor();
    await page.getByText(RESTS_ON).first().waitFor();
    await backToThePage(page);
    await forgetShownTexts(page);
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
    await page.getByRole('heading', { name: 'The answer was not checked against the problem.' }).waitFor();
    await page.locator('.cx-explanation', { hasText: RESTS_ON }).waitFor();
    for (const plainlyRight of ['I found no mistakes in what I checked.', 'The result is right.']) {
      if ((await shownAt(page, plainlyRight)) !== null) throw new Error(`"${plainlyRight}" was shown for an answer resting on line 2`);
    }
    const resting = (await summaries(page, folders.token)).find((summary) => summary.verdict?.code === 'answer_unchecked');
    if (!resting) throw new Error(`no page whose answer rests on a line left unchecked: ${JSON.stringify(await summaries(page, folders.token))}`);
    // Deleted, so that the pages the walk lists later are the ones it wrote.
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Delete this page' }).click();
    await page.getByRole('dialog', { name: 'Delete this page?' }).getByRole('button', { name: 'Delete' }).click();
    await until('the resting page gone', async () => {
      const left = await summaries(page, folders.token);
      return !left.some((summary) => summary.notebookId === resting.notebookId) || 'still listed';
    });

    step('at 1280 × 800, "2(x+3)=10", Enter; "2x+3=10" has its slip named under it before it is kept');
    await page.setViewportSize(NARROWER_WIDE);
    await newTypedPage(page);
    await typeLine(page, SLIPPED_LINES[0], 2);
    await page.keyboard.type(SLIPPED_LINES[1]);
    const named = page.getByRole('status').filter({ hasText: SLIP_NAMED });
    await named.waitFor();
    await expectTex('the right line in the slip', named, '2x + 6 = 10');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();

    step('the margin\'s "Line 2: wrong. Why?" opens the explanation of line 2 on its heading, Tab stays in it, Escape leads back to the typed line');
    const wrongChip = page.locator('.cx-sheet-line').nth(1).getByRole('button', { name: 'Line 2: wrong. Why?' });
    await wrongChip.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'Why line 2 is wrong' }).waitFor();
    await focusOn(page, 'the explanation\'s heading', 'H1 Why line 2 is wrong');
    await page.keyboard.press('Tab');
    await until('the next Tab inside the explanation', async () => (await page.evaluate(() => document.activeElement?.closest('.cx-lv') !== null)) || await focusedName(page));
    await page.keyboard.press('Escape');
    await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
    await focusOn(page, 'the typed line again', 'SPAN Line 3 · writing');
    await wrongChip.click();
    await page.getByRole('heading', { name: 'Why line 2 is wrong' }).waitFor();
    await page.getByRole('button', { name: 'Back to the page' }).first().click();
    await page.getByRole('heading', { name: 'I check as you write' }).waitFor();

    step('wide, Notebook → the page → "Delete this page": the deleted page leaves the pane beside the list');
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
    await page.getByRole('heading', { name: 'The mistake is on line 2' }).waitFor();
    const slippedPage = (await summaries(page, folders.token)).find((summary) => summary.firstLine?.replaceAll(' ', '') === SLIPPED_LINES[0]);
    if (!slippedPage) throw new Error(`the slipped page is not listed: ${JSON.stringify(await summaries(page, folders.token))}`);
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    await page.locator(`.cx-list button[data-notebook="${slippedPage.notebookId}"]`).click();
    const pane = page.locator('.cx-beside-page');
    await page.locator(`.cx-beside-page[data-notebook="${slippedPage.notebookId}"]`).waitFor();
    await pane.getByRole('heading', { name: 'The mistake is on line 2' }).waitFor();
    await pane.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Delete this page' }).click();
    await page.getByRole('dialog', { name: 'Delete this page?' }).getByRole('button', { name: 'Delete' }).click();
    await until('the deleted page gone from the pane', async () => {
      const shown = await pane.getAttribute('data-notebook');
      const listed = await page.locator(`.cx-list button[data-notebook="${slippedPage.notebookId}"]`).count();
      return (shown !== slippedPage.notebookId && listed === 0) || `pane ${shown}, ${listed} rows`;
    });
    if ((await pane.getByRole('heading', { name: 'The mistake is on line 2' }).count()) !== 0) throw new Error('the deleted page is still shown');
    await page.setViewportSize(WIDE);

    step('practice "Multiplying every term": the first line is judged from the exercise, right or with its slip named, and the page is not clean');
    const openPractice = async (exercise) => {
      await places(page).getByRole('button', { name: 'Today' }).click();
      const card = page.getByRole('region', { name: 'To practise' }).locator('.cx-practice-card', { hasText: MULTIPLYING.title });
      await card.getByRole('button', { name: /exercises$/ }).click();
      await page.getByText(`Practice · ${MULTIPLYING.title}`).waitFor();
      await expectTex(`the exercise ${exercise.exercise}`, page.locator('.cx-practice-exercise'), exercise.tex);
      await page.getByRole('button', { name: 'Write with the keyboard' }).click();
      await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
    };
    // The verdict of the page kept for an exercise, once it is the one wanted.
    const practiceVerdict = async (exercise, wanted) => {
      let verdict = null;
      await until(`the page of ${exercise.exercise} marked ${wanted}`, async () => {
        verdict = (await summaries(page, folders.token)).find((summary) => summary.practice?.exercise === exercise.exercise)?.verdict ?? null;
        return verdict?.code === wanted || `verdict ${JSON.stringify(verdict)}`;
      });
      return verdict;
    };
    // A page with the slip, so that the slip is offered to practise.
    const slipAgain = async () => {
      await places(page).getByRole('button', { name: 'Today' }).click();
      await page.getByRole('button', { name: 'Keyboard' }).click();
      await page.getByRole('heading', { name: 'I check as you write' }).waitFor();
      for (const [at, line] of SLIPPED_LINES.entries()) await typeLine(page, line, at + 2);
    };
    await slipAgain();
    await openPractice(MULTIPLYING.first);
    await forgetShownTexts(page);
    await page.keyboard.type(MULTIPLYING.first.lines[0]);
    await expectShown(page, 'It is right.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 2 · writing').waitFor();
    for (const [at, line] of MULTIPLYING.first.lines.slice(1).entries()) await typeLine(page, line, at + 3);
    // Every line is a step from the statement: three steps checked.
    const right = await practiceVerdict(MULTIPLYING.first, 'clean');
    if (right.checked !== 3) throw new Error(`the right practice page: ${JSON.stringify(right)}`);

    // One clean exercise of three: the set stays on Today for the next one.
    await openPractice(MULTIPLYING.second);
    await forgetShownTexts(page);
    await page.keyboard.type(MULTIPLYING.second.lines[0]);
    await expectShown(page, SLIP_NAMED);
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 2 · writing').waitFor();
    await page.locator('.cx-sheet-line').first().getByRole('button', { name: 'Wrong' }).waitFor();
    for (const [at, line] of MULTIPLYING.second.lines.slice(1).entries()) await typeLine(page, line, at + 3);
    const slipped = await practiceVerdict(MULTIPLYING.second, 'fault_carried');
    if (slipped.line !== 0) throw new Error(`the mistake on ${JSON.stringify(slipped)}`);
    await forgetShownTexts(page);
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'See the corrected page' }).click();
    await page.getByRole('heading', { name: 'The mistake is on line 1' }).waitFor();
    await page.getByText(SLIP_NAMED).first().waitFor();
    for (const untrue of ['I found no mistakes.', 'Start of a calculation']) {
      if ((await shownAt(page, untrue)) !== null) throw new Error(`"${untrue}" was shown on the slipped practice page`);
    }

    step('both cases written out, then "x = 2": wrong while typed and once kept, its slip names the lost root 3');
    await newTypedPage(page);
    for (const [at, line] of CASES_WRITTEN.entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x = 2');
    await expectShown(page, 'Line 3: You kept the solution');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-wrong').waitFor();
    await openWhyWrong(page, 3);
    await expectTex('the lost root named', page.locator('.cx-lv-explanation'), '3');
    await backToThePage(page);

    step('"x = √11" after "x² = 11": wrong, and the slip names the lost root −√11');
    await newTypedPage(page);
    await typeLine(page, 'x^2=11', 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x = √11');
    await expectShown(page, 'Line 2: You kept the solution');
    if ((await shownAt(page, 'So far I only work out square roots')) !== null) throw new Error('a line with a square root of a number was left unchecked');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-wrong').waitFor();
    if ((await page.locator('.cx-exercise-note', { hasText: 'was lost.' }).count()) !== 0) throw new Error('a wrong answer also said a root was lost');
    await openWhyWrong(page, 2);
    await expectTex('the lost root of the radicand', page.locator('.cx-lv-explanation'), '-\\sqrt{11}');
    await backToThePage(page);

    step('a wrong squaring carried to "x = 2": the answer is wrong against line 1, where √5 is not 5');
    await newTypedPage(page);
    for (const [at, line] of ['√(2x+1)=5', '2x+1=5', '2x=4'].entries()) await typeLine(page, line, at + 2);
    await page.keyboard.type('x=2');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 5 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(3).locator('.cx-mark-wrong').waitFor();

    step('"x = −2" after ln(x) + ln(x − 2) = ln(8): wrong, the slip says the logarithm has no value there');
    await newTypedPage(page);
    for (const [at, line] of ['ln(x)+ln(x-2)=ln(8)', 'x(x-2)=8', '(x-4)(x+2)=0'].entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x=-2');
    await expectShown(page, 'the logarithm of a number that is not positive');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 5 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(3).locator('.cx-mark-wrong').waitFor();

    step('the candidates of a squaring: wrong while −5 is kept, right once "x = 6" sets it aside');
    await newTypedPage(page);
    for (const [at, line] of ['√(x+30)=x', 'x+30=x^2'].entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x=6 or x=-5');
    await expectShown(page, 'squaring both sides brought it in');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await typeLine(page, 'x=6', 5);
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-right').waitFor();
    await page.locator('.cx-sheet-line').nth(3).locator('.cx-mark-right').waitFor();

    step('"x = +-7" after "x² = 49" is read as ±, drawn so and right');
    await newTypedPage(page);
    await typeLine(page, 'x^2=49', 2);
    await page.keyboard.type('x=+-7');
    await expectTex('the typed ±', typedDrawing(page, 'Line 2 · writing'), 'x = \\pm 7');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();

    step('a sequence: "a_0 = 1; a_{n+1} = 2a_n", then "a_n = n^2 + 1" is wrong and "a_n = 2^n" right, while typed and once kept');
    await newTypedPage(page);
    await typeLine(page, SEQUENCE_LINES[0], 2);
    await forgetShownTexts(page);
    await page.keyboard.type(SEQUENCE_LINES[1]);
    // Said as terms of the sequence: where they part, and the two terms
    // (typeset, so their text is the formula's).
    await expectShown(page, "Line 2: It doesn't give the terms of the sequence of line 1: at ");
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-wrong').waitFor();
    await forgetShownTexts(page);
    await page.keyboard.type(SEQUENCE_LINES[2]);
    await expectShown(page, 'Line 3: It is right.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-right', { hasText: 'Right' }).waitFor();

    step('the typed page is deleted, and list_page_markings agrees');
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    await page.getByRole('group', { name: 'Which pages to show' }).getByRole('button', { name: 'All' }).click();
    await page.locator(`.cx-list button[data-notebook="${typed.notebookId}"]`).click();
    await page.getByRole('heading', { name: 'I found no mistakes.' }).waitFor();
    // Cancelled, the dialog gives the focus back to the menu's button.
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Delete this page' }).click();
    const confirm = page.getByRole('dialog', { name: 'Delete this page?' });
    await confirm.getByRole('button', { name: 'Cancel' }).click();
    await confirm.waitFor({ state: 'detached' });
    await focusOn(page, 'the menu button after the dialog', 'BUTTON More options');
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Delete this page' }).click();
    await confirm.getByText('The lines and the marks of this page leave Kelvra. This cannot be undone.').waitFor();
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await announced(page, 'The page is deleted.');
    await until('the typed page gone', async () => {
      const left = await summaries(page, folders.token);
      return !left.some((summary) => summary.notebookId === typed.notebookId) || 'still listed';
    });

    step('a working in degrees: "x = 60°" lost solutions told in degrees, "x = π/4" told by its value');
    await newTypedPage(page);
    for (const [at, line] of ['6cos(x)=3', 'cos(x)=1/2'].entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x=60°');
    await expectShown(page, 'Line 3: You kept');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-wrong').waitFor();
    await openWhyWrong(page, 3);
    const lostInDegrees = page.locator('.cx-lv-explanation');
    // What was lost, and nothing that was kept, in the student's words.
    const rule = lostInDegrees.locator('.cx-lv-part-rule');
    await expectText('the lost solutions named', rule, 'and lost the solution');
    await expectTex('the family lost in degrees', rule, 'x = 300^\\circ + k \\times 360^\\circ');
    await expectTex('the family kept one value of', rule, 'x = 60^\\circ + k \\times 360^\\circ');
    const ruleTex = await texIn(rule);
    if (ruleTex.some((tex) => tex.includes('\\lor') || tex.includes('\\pi'))) throw new Error(`the lost solutions told as ${JSON.stringify(ruleTex)}`);
    if ((await texIn(lostInDegrees)).some((tex) => tex.includes('\\pi'))) {
      throw new Error('a working in degrees was answered in radians');
    }
    await backToThePage(page);
    await newTypedPage(page);
    for (const [at, line] of ['6cos(x)=3', 'cos(x)=1/2', 'x=π/4'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-wrong').waitFor();
    await openWhyWrong(page, 3);
    await expectText('the wrong angle told by its value', page.locator('.cx-lv-explanation'), ', not ');
    await expectTex('the value at the wrong angle', page.locator('.cx-lv-explanation'), '\\cos\\left(\\frac{\\pi }{4}\\right) = \\frac{\\sqrt{2}}{2}');
    if ((await shownAt(page, "I didn't find the rule that failed.")) !== null) {
      throw new Error('the wrong angle was not told why');
    }
    await backToThePage(page);

    step('a right line after a logarithm and a wrong one after a power with a fraction are left open as Kelvra\'s limit: each may be right or wrong, neither is said to be no mistake');
    await newTypedPage(page);
    await typeLine(page, 'log(2x-2)=log(8)', 2);
    await forgetShownTexts(page);
    await page.keyboard.type('2x-2=8');
    await expectShown(page, 'Line 1 holds a logarithm');
    await expectShown(page, UNWEIGHED);
    if ((await shownAt(page, "I can't check a line written like this yet.")) !== null) {
      throw new Error('the logarithm line read as badly written');
    }
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await newTypedPage(page);
    await typeLine(page, 'y^(2/3)>=9', 2);
    await forgetShownTexts(page);
    await page.keyboard.type('y^2>=81');
    await expectShown(page, 'Line 1 holds a power with a letter or a fraction in its exponent');
    await expectShown(page, UNWEIGHED);
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).getByRole('button', { name: 'Line 2: not checked. Why?' }).click();
    await page.getByRole('heading', { name: "Why I didn't check line 2" }).waitFor();
    await page.getByText(UNWEIGHED).first().waitFor();
    if ((await shownAt(page, 'not a mistake')) !== null) throw new Error('a line Kelvra could not check was said to be no mistake');
    await backToThePage(page);

    step('an explanation says what its "VAR" stands for and typesets every relation of its experiment by its sign');
    await newTypedPage(page);
    for (const [at, line] of ROOT_LINES.entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(3).locator('.cx-mark-wrong').waitFor();
    await openWhyWrong(page, 4);
    const relations = page.locator('.cx-lv-explanation');
    await expectText('the badge in words', relations.locator('.cx-lv-eyebrow'), 'VAR My check, played back · line 4, compared with line 1');
    for (const relation of ['3 \\ge 0', '6 \\ne 6']) await expectTex(`the relation ${relation}`, relations.locator('.cx-lv-members'), relation);
    const members = await relations.locator('.cx-lv-members .katex-html').allTextContents();
    if (members.some((member) => /eq|ge|ne/.test(member))) throw new Error(`a relation shown as a word: ${JSON.stringify(members)}`);
    await backToThePage(page);

    step('an answer put into the problem is headed by what that showed: its values solve the equation, and no other solution was looked for');
    await newTypedPage(page);
    for (const [at, line] of PUT_IN_LINES.entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).getByRole('button', { name: 'Line 2: not checked. Why?' }).click();
    await page.getByRole('heading', { name: "Line 2 solves the equation, but I didn't look for other solutions" }).waitFor();
    await page.getByText('by putting its values into line 1. Kelvra did not look for other solutions.').first().waitFor();
    if ((await page.getByRole('heading', { name: /^Why I didn't check/ }).count()) !== 0) throw new Error('the put-in answer headed as not checked');
    await backToThePage(page);

    step('"x = 4+−1" after "(x − 4)² = 1" is read as ± too, drawn so and right');
    await newTypedPage(page);
    await typeLine(page, '(x-4)^2=1', 2);
    await page.keyboard.type('x=4+\u22121');
    await expectTex('the typed ± with a minus sign', typedDrawing(page, 'Line 2 · writing'), 'x = 4 \\pm 1');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();

    step('"log_10(x) = 2" has the base 10 as its subscript: "x = 100" is right and "x = 20" wrong');
    await newTypedPage(page);
    await page.keyboard.type('log_10(x)=2');
    await expectTex('the base of two digits', typedDrawing(page, 'Line 1 · writing'), '\\log_{10}(x) = 2');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 2 · writing').waitFor();
    await typeLine(page, 'x=100', 3);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();
    await newTypedPage(page);
    for (const [at, line] of ['log_10(x)=2', 'x=20'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-wrong').waitFor();

    step('"log_125(t) = 2/3" without braces is the base 125: "t = 25" is right');
    await newTypedPage(page);
    for (const [at, line] of ['log_125(t)=2/3', 't=25'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();

    step('"t ≤ 13" after log_3(t − 4) ≤ 2 and t − 4 ≤ 9: wrong, the slip says the logarithm has no value there');
    await newTypedPage(page);
    for (const [at, line] of ['log_3(t-4)<=2', 't-4<=9'].entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('t<=13');
    await expectShown(page, 'the logarithm of a number that is not positive');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-wrong').waitFor();
    step('a condition after the equation restricts its letter: under "y^2=49, y<0" "y=7" is wrong and "y=-7" right');
    await newTypedPage(page);
    for (const [at, line] of ['y^2=49, y<0', 'y=7'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-wrong').waitFor();
    // Its experiment shows the condition failing, so that what it shows follows.
    await openWhyWrong(page, 2);
    const experiment = page.locator('.cx-lv-part-experiment');
    await expectText('the condition in the experiment', experiment, 'leaves it out');
    await expectTex('the condition at the value kept', experiment, '7 < 0');
    await backToThePage(page);
    await newTypedPage(page);
    for (const [at, line] of ['y^2=49, y<0', 'y=-7'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();

    step('"2(x+3)=10", its mark waited for, Enter; "2x+3=10" and Enter at once: the kept line is announced wrong, with its slip, once');
    await newTypedPage(page);
    const heardAtStart = (await heard(page)).length;
    await page.keyboard.type(SLIPPED_LINES[0]);
    await until('the first line marked aloud', async () => (await heard(page)).slice(heardAtStart).some((said) => said.startsWith('Line 1:')) || 'not yet');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 2 · writing').waitFor();
    const heardBefore = (await heard(page)).length;
    await page.keyboard.type(SLIPPED_LINES[1]);
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-wrong').waitFor();
    const keptWrong = /^Line 2 is on the page\. Line 2: wrong\. .*a term was not multiplied/;
    await until('the kept line announced wrong', async () => {
      const since = (await heard(page)).slice(heardBefore);
      return since.some((said) => keptWrong.test(said)) || `heard ${JSON.stringify(since)}`;
    });
    // The next line's own mark, once paused on, comes after any late word on line 2.
    await page.keyboard.type('2x=4');
    await until('the next line marked aloud', async () => (await heard(page)).slice(heardBefore).some((said) => said.startsWith('Line 3:')) || 'not yet');
    const wrongSaid = (await heard(page)).slice(heardBefore).filter((said) => said.includes('Line 2: wrong'));
    if (wrongSaid.length !== 1) throw new Error(`line 2 was announced wrong ${wrongSaid.length} times: ${JSON.stringify(wrongSaid)}`);

    step('"2cos(x) = 1, 0 ≤ x < 2π" keeps its interval: "x = π/3 or x = 5π/3" is right and "x = π/3" alone wrong');
    await newTypedPage(page);
    for (const [at, line] of ['2cos(x)=1, 0<=x<2π', 'cos(x)=1/2', 'x=π/3 or x=5π/3'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-right').waitFor();
    await newTypedPage(page);
    for (const [at, line] of ['2cos(x)=1, 0<=x<2π', 'cos(x)=1/2', 'x=π/3'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-wrong').waitFor();

    step('clearing "x²/(x − 3) = 9/(x − 3)" is right; the answer that keeps 3 is wrong, as a denominator is zero there');
    await newTypedPage(page);
    for (const [at, line] of ['x^2/(x-3)=9/(x-3)', 'x^2=9'].entries()) await typeLine(page, line, at + 2);
    await forgetShownTexts(page);
    await page.keyboard.type('x=3 or x=-3');
    await expectShown(page, 'as a solution, but it makes a denominator zero.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 4 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();
    await page.locator('.cx-sheet-line').nth(2).locator('.cx-mark-wrong').waitFor();

    step('after "(x + 3)(x − 2)/(x + 1) ≥ 0", "−3 ≤ x < −1 or x ≥ 2" is right; "−3 ≤ x ≤ −1 or x ≥ 2" keeps −1, where a denominator is zero');
    await newTypedPage(page);
    for (const [at, line] of ['(x+3)(x-2)/(x+1)>=0', '-3<=x<-1 or x>=2'].entries()) await typeLine(page, line, at + 2);
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-right').waitFor();
    await newTypedPage(page);
    await typeLine(page, '(x+3)(x-2)/(x+1)>=0', 2);
    await forgetShownTexts(page);
    await page.keyboard.type('-3<=x<=-1 or x>=2');
    await expectShown(page, 'as a solution, but it makes a denominator zero.');
    await page.keyboard.press('Enter');
    await page.getByLabel('Line 3 · writing').waitFor();
    await page.locator('.cx-sheet-line').nth(1).locator('.cx-mark-wrong').waitFor();

    step('of the account only its status left the page');
    const absent = sent.filter((name) => ABSENT_COMMANDS.test(name));
    if (absent.length > 0) throw new Error(`sent ${JSON.stringify([...new Set(absent)])}`);
    if (!sent.includes('mark_lines') || !sent.includes('mark_page')) throw new Error(`sent ${JSON.stringify([...new Set(sent)])}`);
  } finally {
    reader.close();
  }
});
