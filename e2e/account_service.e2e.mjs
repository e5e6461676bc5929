// End-to-end walk of the account's service, against the real program served
// on loopback, the product service's fake and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/account_service.e2e.mjs
//
// Two pages typed on a device without a service are saved to the first
// account that enters; from then on the page list comes through the
// service, and still shows while it is out of reach; a page question is
// answered and typeset, the help opens an article offline, a message goes
// to the team, and a voice clip whose name holds dots plays from the media
// folder.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ipc, pagesListed, places, recordShownTexts, runWalk, shownAt, step, typePage, until } from './harness.mjs';
import { ServiceFake, signInByMail } from './service_fake.mjs';

const STUDENT = 'carla@example.com';
const CLIP = 'voice/eve/viii.1.mp3';

// An MPEG-1 layer III stream of silence: 128 kbit/s, 44.1 kHz, stereo, no
// padding, so each frame is 417 bytes; a frame whose side information is
// all zero decodes to silence. Forty frames last about a second.
function silentMp3(frames = 40) {
  const frameBytes = 417;
  const stream = Buffer.alloc(frameBytes * frames);
  for (let at = 0; at < frames; at += 1) stream.set([0xff, 0xfb, 0x90, 0x00], at * frameBytes);
  return stream;
}

async function walkService({ page, folders, address, restart }) {
  step('two pages typed without a service');
  await page.goto(address);
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
  await typePage(page, folders.token, ['2x+1=5', '2x=4']);
  await typePage(page, folders.token, ['3y=9', 'y=3']);

  const media = join(folders.folder, 'media');
  mkdirSync(join(media, 'voice', 'eve'), { recursive: true });
  writeFileSync(join(media, CLIP), silentMp3());

  const fake = await ServiceFake.start();
  try {
    step('signed in: "Pages on this device" → "Save to my account"');
    Object.assign(folders.environment, fake.environment, { KELVRA_MEDIA_DIR: media });
    await recordShownTexts(page);
    // From the fresh window until the saved pages are shown, the window asks
    // nothing that is refused (each refusal is an error in the page's
    // console): not before the sign-in, not while the account's store is
    // being entered, not while the pages are carried up.
    const refused = [];
    const onResponse = (response) => {
      const path = new URL(response.url()).pathname;
      if (!path.startsWith('/ipc/') || response.status() < 400) return;
      refused.push(response.text().then((body) => `${path} ${response.status()} ${body}`, () => `${path} ${response.status()}`));
    };
    const restarted = await restart();
    page.on('response', onResponse);
    await page.goto(restarted);
    await signInByMail(page, folders.token, fake, STUDENT);
    const question = page.getByRole('alertdialog', { name: 'Pages on this device' });
    await question.getByRole('button', { name: 'Save to my account' }).click();
    await question.waitFor({ state: 'hidden' });

    step('"Saving your pages…", then "Your pages are saved…"');
    await page.getByText('Your pages are saved in your account.', { exact: false }).waitFor();
    if ((await shownAt(page, 'Saving your pages to your account…')) === null) throw new Error('the saving was never shown');
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    page.off('response', onResponse);
    if (refused.length > 0) throw new Error(`the window asked what was refused: ${(await Promise.all(refused)).join(', ')}`);

    step('the page list now comes through the service');
    await until('both pages in the account', async () => (await pagesListed(page, folders.token)) === 2 || 'not yet');
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    const rows = page.locator('.cx-row');
    await until('two rows', async () => (await rows.count()) === 2 || `${await rows.count()} rows`);

    // Each change of reach is told once, to the window open then: the walk
    // goes out of reach and back without reloading.
    step('the service out of reach: "Offline…", and the list still shows');
    await fake.offline(true);
    await places(page).getByRole('button', { name: 'Today' }).click();
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    await page.getByText('Offline: you can see what you have already opened.', { exact: false }).waitFor();
    await until('two rows offline', async () => (await rows.count()) === 2 || `${await rows.count()} rows`);

    step('online again');
    await fake.offline(false);
    await places(page).getByRole('button', { name: 'Today' }).click();
    await places(page).getByRole('button', { name: /^Notebook/ }).click();
    await until('two rows online', async () => (await rows.count()) === 2 || `${await rows.count()} rows`);
    await until('the strip gone', async () => (await page.getByText('Offline: you can see').count()) === 0 || 'still offline');

    step('a question about a page is answered and typeset');
    await rows.first().click();
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Ask a question about this page' }).click();
    const panel = page.locator('.cx-qp');
    await panel.locator('textarea').fill('What is a half?');
    await panel.getByRole('button', { name: 'Ask', exact: true }).click();
    const answer = panel.locator('.cx-qp-asked .cx-qp-answer');
    await answer.getByText('is one of two equal parts.', { exact: false }).waitFor();
    if ((await answer.locator('.katex').count()) === 0) throw new Error('the answer was not typeset');
    await page.keyboard.press('Escape');

    step('the help opens an article, offline too');
    await fake.offline(true);
    await places(page).getByRole('button', { name: 'Help' }).click();
    await page.getByRole('button', { name: 'What does Kelvra do with my page?' }).first().click();
    await page.getByRole('heading', { name: 'What does Kelvra do with my page?' }).waitFor();
    if ((await page.locator('.katex').count()) === 0) throw new Error('the article was not typeset');
    await fake.offline(false);

    step('the article did not help: "Write what was missing" sends a message to the team');
    await page.getByRole('button', { name: 'No', exact: true }).click();
    await page.getByRole('button', { name: 'Write what was missing' }).click();
    await page.getByRole('heading', { name: 'Talk to us', level: 1 }).waitFor();
    await page.getByLabel('Your message').fill('The second page does not open.');
    await page.getByRole('button', { name: 'Send', exact: true }).click();
    await page.getByRole('status').filter({ hasText: 'Message sent' }).waitFor();

    step('a voice clip named "viii.1.mp3" plays from the media folder');
    const clip = await ipc(page, folders.token, 'voice_clip', { file: CLIP });
    if (typeof clip?.base64 !== 'string' || clip.base64.length === 0) throw new Error(`clip ${JSON.stringify(clip)}`);
    const played = await page.evaluate(async ({ base64, type }) => {
      // As the window plays what it fetched: from a blob, the one kind of
      // media address beside its own that its policy lets in.
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const audio = new Audio(URL.createObjectURL(new Blob([bytes], { type: type ?? 'audio/mpeg' })));
      audio.muted = true;
      const ended = new Promise((resolve, reject) => {
        audio.addEventListener('ended', () => resolve(audio.duration));
        audio.addEventListener('error', () => reject(new Error(`media error ${audio.error?.code}`)));
      });
      await audio.play();
      return ended;
    }, clip);
    if (!(played > 0.5)) throw new Error(`the clip lasted ${played} s`);
  } finally {
    fake.stop();
  }
}

await runWalk('account service', 'kelvra-e2e-service-', 'release', walkService);
