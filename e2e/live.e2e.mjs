// End-to-end walk of a live session, against the real program served on
// loopback, the product service's fake and Debian's headless chromium with
// its synthetic microphone:
//
//   KELVRA_BIN=/path/to/kelvra KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/live.e2e.mjs
//
// A signed-in student opens "Kelvra Live", types a turn and sees the answer
// typeset, speaks (the fake receives the recording's packets) and hears the
// spoken parts of the next answer, opens a sheet on the desk that is there
// again after a reload, types on that sheet a wrong line that Kelvra lights
// there while she offers the lesson of the slip the student's page shows,
// ends the talk while a turn is on its way (the turn is kept in it, and the
// focus comes back to the field of the next line, not to the lesson tab
// drawing beside it), reads it again and forgets it.
import { focusOn, places, recordShownTexts, runWalk, shownAt, step, typePage, until } from './harness.mjs';
import { ServiceFake, signInByMail } from './service_fake.mjs';

const STUDENT = 'dora@example.com';

// The answer of the next command of that name the page sends.
function answerOf(page, name) {
  return page.waitForResponse((response) => new URL(response.url()).pathname === `/ipc/${name}`);
}

async function heardPackets(fake) {
  const answer = await fetch(`${fake.origin}/fake/live/heard-packets`);
  return (await answer.json()).count;
}

async function openLive(page) {
  await places(page).getByRole('button', { name: 'Kelvra Live' }).click();
  await page.getByRole('heading', { name: 'Kelvra Live', level: 1 }).waitFor();
}

async function say(page, text) {
  await page.getByLabel('Write to Kelvra').fill(text);
  await page.getByRole('button', { name: 'Send', exact: true }).click();
}

async function walkLive({ page, folders, restart }) {
  const fake = await ServiceFake.start();
  try {
    step('signed in: "Kelvra Live" in the side column');
    Object.assign(folders.environment, fake.environment);
    await recordShownTexts(page);
    await page.goto(await restart());
    await signInByMail(page, folders.token, fake, STUDENT);
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    // A page whose second line moves the 1 without changing its sign.
    await typePage(page, folders.token, ['2x+1=5', '2x=5+1']);
    await openLive(page);

    step('a typed turn begins the session and is answered, typeset');
    await say(page, 'What is x squared when x is 3?');
    const answers = page.locator('.lv-turn-kelvra');
    await answers.first().locator('.katex').first().waitFor();

    step('"Speak to Kelvra": the recording streams to the service');
    const speak = page.getByRole('button', { name: 'Speak to Kelvra' });
    await speak.click();
    await until('the microphone on', async () => (await speak.getAttribute('aria-pressed')) === 'true' || 'off');
    await until('packets at the service', async () => (await heardPackets(fake)) > 0 || 'none yet');

    step('with the microphone on, the answer is spoken part by part');
    await say(page, 'And when x is 4?');
    await until('a second answer', async () => (await answers.count()) >= 2 || `${await answers.count()} answers`);
    await until('Kelvra speaking', async () => (await shownAt(page, 'Kelvra is speaking…')) !== null || 'silent');
    await speak.click();
    await until('the microphone off', async () => (await speak.getAttribute('aria-pressed')) === 'false' || 'on');

    step('a sheet opened on the desk is there after a reload');
    const deskKept = answerOf(page, 'account_live_desk_keep');
    await page.getByRole('button', { name: 'A sheet' }).click();
    const tabs = page.getByRole('tablist', { name: 'Open tabs' });
    await tabs.getByRole('tab', { name: 'Sheet 1' }).waitFor();
    await deskKept;
    await page.reload();
    await page.getByRole('heading', { name: 'Kelvra Live', level: 1 }).waitFor();
    await tabs.getByRole('tab', { name: 'Sheet 1' }).waitFor();

    step('the sheet typed in its tab: Kelvra lights its wrong line and offers the lesson of the slip');
    const sheet = page.frameLocator('iframe[title="Sheet 1"]');
    const typeOnSheet = 'Type on the sheet: Enter keeps the line';
    // The row's field closes when it loses the focus, and the tab around the
    // sheet may take the focus while it settles after the reload (later on a
    // loaded machine): a row is typed again until the sheet shows it kept.
    const typedRows = sheet.locator('.cx-ruled-typed');
    for (const [index, line] of ['3x+2=8', '3x=8+2'].entries()) {
      await until(`the sheet's row ${line} kept`, async () => {
        if ((await typedRows.count()) > index) return true;
        const field = sheet.getByRole('textbox', { name: typeOnSheet });
        if ((await field.count()) === 0) await sheet.getByRole('button', { name: typeOnSheet }).click();
        await field.fill(line, { timeout: 2_000 });
        await field.press('Enter', { timeout: 2_000 });
        return (await typedRows.count()) > index || `${await typedRows.count()} rows kept`;
      });
    }
    await sheet.locator('.cx-ruled-note.cx-line-wrong').waitFor();
    // Her own turn on the new wrong line may come first: the walk reads the
    // student's.
    const asked = 'Which line is wrong?';
    const turnSent = page.waitForRequest(
      (request) => new URL(request.url()).pathname === '/ipc/account_live_turn' && JSON.parse(request.postData() ?? '{}').args?.turn?.said === asked,
    );
    await say(page, asked);
    const { turn } = JSON.parse((await turnSent).postData()).args;
    const wrong = turn.view?.lines?.find((line) => line.mark === 'wrong');
    if (wrong?.text !== '3x=8+2') throw new Error(`the sheet's lines were not told: ${JSON.stringify(turn.view)}`);
    const lesson = turn.offered.find((card) => card.ref.startsWith('lesson:'));
    if (!lesson) throw new Error(`no lesson offered: ${JSON.stringify(turn.offered)}`);
    await sheet.locator('.cx-ruled-note.cx-line-wrong.lv-lit').waitFor();
    const offeredCard = page.locator('.lv-card', { hasText: lesson.title });
    await offeredCard.last().getByRole('button', { name: 'Open in a tab' }).click();
    await tabs.getByRole('tab', { name: 'Lesson' }).waitFor();

    step('a turn still on its way when the talk is ended is part of the talk');
    // The turn is held back until ending has begun, so the end always meets
    // a turn in flight, whatever the machine's speed.
    let releaseTurn = () => {};
    const turnHeld = new Promise((resolve) => (releaseTurn = resolve));
    await page.route(
      '**/ipc/account_live_turn',
      async (route) => {
        await turnHeld;
        await route.continue();
      },
      { times: 1 },
    );
    await say(page, 'Thank you.');
    await page.getByRole('button', { name: 'End the talk' }).click();
    const waitingEnd = page.locator('button[aria-disabled="true"]', { hasText: 'End the talk' });
    await until('the end waiting for the turn', async () => (await waitingEnd.count()) === 1 || 'not waiting');
    releaseTurn();

    step('once ended, the focus is where the next line is written, and the lesson drawing beside it leaves it there');
    await page.frameLocator('iframe[title="Lesson"]').getByRole('heading', { level: 1 }).waitFor();
    await until('the end done', async () => (await waitingEnd.count()) === 0 || 'still waiting');
    await focusOn(page, 'the line to Kelvra', 'TEXTAREA Write to Kelvra');

    step('the talk is listed, read again and forgotten');
    // The reload began a second session: the newest comes first.
    const past = page.getByRole('region', { name: 'Past talks' });
    const talks = past.getByRole('listitem');
    await until('both talks listed', async () => (await talks.count()) === 2 || `${await talks.count()} listed`);
    const talk = talks.first();
    await talk.getByRole('button', { name: 'Read' }).click();
    const read = page.getByRole('article').first();
    await read.getByText('Thank you.').waitFor();
    await page.getByRole('button', { name: 'Close the talk' }).click();
    await talk.getByRole('button', { name: 'Remove this talk' }).click();
    await until('the talk forgotten', async () => (await talks.count()) === 1 || 'still listed');
  } finally {
    fake.stop();
  }
}

await runWalk('live', 'kelvra-e2e-live-', 'release', walkLive);
