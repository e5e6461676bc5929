// End-to-end walk of the account, against the real program served on
// loopback, the product service's fake and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/account.e2e.mjs
//
// A page typed on a device without a service is said to be kept while
// nobody has entered, and goes into the first account that enters; a second account starts empty; the first is chosen again from
// the accounts on this device, the second removed from it (the service sees
// the device's proof) and the first deleted. Signed in, a chosen photograph
// is read by the account's service, whose page reader a loopback fake plays.
// A later page of this device is not saved to a third account: the device's
// store is set aside under a dated name and purged once its keeping time is
// up, the program's clock moved on by the test build's own setting.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { drawnJpeg, ipc, pagesListed, places, runWalk, step, typePage, until } from './harness.mjs';
import { mathLinesAnswer, PageReaderFake, TEXT_PATH } from './page_reader_fake.mjs';
import { ServiceFake, settleAccount as settle } from './service_fake.mjs';

const FIRST = 'ana@example.com';
const SECOND = 'bruno@example.com';
const THIRD = 'clara@example.com';
// How long a store set aside is kept: sixty days.
const KEPT_SECONDS = 5_184_000;

const status = (page, token) => ipc(page, token, 'account_status', {});

// The photographed page, as the reader reads it: its second line moves the 1
// without changing its sign.
const PHOTOGRAPHED_LINES = ['2x + 1 = 5', '2x = 5 + 1', 'x = 3'];
// This device's own page-reading keys; the account's service reads with its own.
const DEVICE_MATHPIX = { MATHPIX_APP_ID_KELVRA: 'e2e-mathpix-account', MATHPIX_APP_KEY_KELVRA: 'e2e-mathpix-key-ACCOUNT-5521' };

async function answered(what, ask) {
  let value;
  await until(what, async () => {
    value = await ask();
    return true;
  });
  return value;
}

async function signInScreen(page) {
  await page.getByRole('heading', { name: 'Enter or create an account', level: 1 }).waitFor();
}

async function askCode(page, to) {
  await page.getByLabel('Email').fill(to);
  await page.getByRole('button', { name: 'Send the code' }).click();
  await page.locator('.cx-lead', { hasText: 'We sent a code to' }).waitFor();
}

async function enterCode(page, code) {
  await page.getByLabel('6-digit code').fill(code);
  await page.getByRole('button', { name: 'Enter', exact: true }).click();
}

// Another code may be asked for a minute after the last one.
const RESEND_SECONDS = 61;

// The pages made before the account are asked about over home, and saved
// to the account, whose service lists them from then on.
async function savePagesOfThisDevice(page) {
  const question = page.getByRole('alertdialog', { name: 'Pages on this device' });
  await question.getByRole('button', { name: 'Save to my account' }).click();
  await question.waitFor({ state: 'hidden' });
}

// The pages made before the account are not saved to it.
async function declineSavingPages(page) {
  const question = page.getByRole('alertdialog', { name: 'Pages on this device' });
  await question.getByRole('button', { name: "Don't save" }).click();
  await question.waitFor({ state: 'hidden' });
}

// Enters with the code the fake mailed, and waits for home; `asked` answers
// what the window asks on entering.
async function enterMailed(page, token, fake, to, asked = async () => {}) {
  // Choosing a known account sends its code as the next screen opens.
  let code = null;
  await until(`a code mailed to ${to}`, async () => {
    code = await fake.code(to);
    return code !== null || 'none yet';
  });
  await enterCode(page, code);
  await settle(page, token);
  await asked(page);
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
}

async function leaveAccount(page, token) {
  await page.getByRole('button', { name: 'Switch account' }).click();
  await signInScreen(page);
  await settle(page, token);
  await signInScreen(page);
}

async function switchAccount(page, token, fake) {
  await fake.advance(RESEND_SECONDS);
  await places(page).getByRole('button', { name: 'Me' }).click();
  await leaveAccount(page, token);
}

async function walkAccounts({ page, folders, address, restart }) {
  step('a page typed without a service');
  await page.goto(address);
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
  await typePage(page, folders.token, ['2x+1=5', '2x=4']);

  const reader = new PageReaderFake({ [TEXT_PATH]: (count) => mathLinesAnswer(PHOTOGRAPHED_LINES, `fake-account-${count}`) });
  const readerOrigin = await reader.listen();
  const fake = await ServiceFake.start(['--page-reader', readerOrigin]);
  try {
    step('restarted with the service: "Enter or create an account", which says the page on this device is kept');
    // The device's keys aim at the same reader: were the page read here, the
    // reader would see them.
    Object.assign(folders.environment, fake.environment, DEVICE_MATHPIX, { KELVRA_TEST_PROVIDER_ORIGIN: readerOrigin });
    await page.goto(await restart());
    await signInScreen(page);
    await page.getByText('The page already on this device is kept here. Enter an account and you can save it to that account.').waitFor();

    step('a wrong code: "You can try 4 more times"');
    await askCode(page, FIRST);
    const right = await fake.code(FIRST);
    await enterCode(page, right === '000000' ? '111111' : '000000');
    await page.getByRole('alert').getByText('That is not the code. You can try 4 more times.').waitFor();
    // The refusal is the code field's: marked invalid, and described by it.
    const codeField = page.getByLabel('6-digit code');
    if ((await codeField.getAttribute('aria-invalid')) !== 'true') throw new Error('a wrong code leaves its field valid');
    const described = await codeField.evaluate((field) => document.getElementById(field.getAttribute('aria-describedby') ?? '')?.textContent ?? null);
    if (described !== 'That is not the code. You can try 4 more times.') throw new Error(`the code field is described by ${JSON.stringify(described)}`);

    step('the right code: the page is there, and "Your pages are in your account"');
    await enterMailed(page, folders.token, fake, FIRST, savePagesOfThisDevice);
    await until('the page in the account', async () => (await pagesListed(page, folders.token)) === 1 || 'not yet');
    await page.locator('.cx-bell').click();
    await page.getByText('Your pages are in your account').waitFor();
    await page.keyboard.press('Escape');
    const first = await answered('the first status', () => status(page, folders.token));

    step('signed in, a chosen photograph is read by the account\'s service and marked');
    await places(page).getByRole('button', { name: 'Today' }).click();
    const photograph = await drawnJpeg(page, 1600, 1200, 5);
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Choose a photograph' }).click();
    await (await chooser).setFiles({ name: 'signed-in.jpg', mimeType: 'image/jpeg', buffer: photograph });
    await page.getByRole('heading', { name: 'The mistake is on line 2' }).waitFor();
    const asked = reader.requestsTo(TEXT_PATH);
    if (asked.length !== 1) throw new Error(`${asked.length} requests at the reader`);
    if (asked[0].headers.app_id === DEVICE_MATHPIX.MATHPIX_APP_ID_KELVRA) throw new Error("The device's keys went to the service's reader.");
    await until('two pages in the account', async () => (await pagesListed(page, folders.token)) === 2 || 'not yet');

    step('Me shows "This device" and the masked address');
    await places(page).getByRole('button', { name: 'Me' }).click();
    const account = page.getByRole('region', { name: 'Account' });
    await account.getByText('This device', { exact: true }).waitFor();
    await account.getByText(`You entered with ${first.shown}`).waitFor();
    if (!first.shown.includes('•') || first.shown === FIRST) throw new Error(`shown ${first.shown}`);

    step('"Switch account" to a second address starts empty');
    await leaveAccount(page, folders.token);
    // The page went into the first account: none waits on this device now.
    await page.getByRole('heading', { name: 'Accounts on this device' }).waitFor();
    if ((await page.locator('.cx-device-pages').count()) !== 0) throw new Error('a page is still said to wait on this device');
    await page.getByRole('button', { name: 'Enter with another account' }).click();
    await askCode(page, SECOND);
    await enterMailed(page, folders.token, fake, SECOND);
    const second = await answered('the second status', () => status(page, folders.token));
    if (second.account === first.account) throw new Error('the second address entered the first account');
    const pages = await answered('the pages of the second account', () => pagesListed(page, folders.token));
    if (pages !== 0) throw new Error('the second account does not start empty');

    step('the first is chosen from "Accounts on this device"');
    await switchAccount(page, folders.token, fake);
    await page.getByRole('heading', { name: 'Accounts on this device' }).waitFor();
    await page.locator('.cx-account-row', { hasText: first.shown }).click();
    await enterMailed(page, folders.token, fake, FIRST);
    await until('the first account again', async () => (await status(page, folders.token)).account === first.account || 'not yet');
    await until('its pages', async () => (await pagesListed(page, folders.token)) === 2 || 'not yet');

    step('the second is removed from this device, and the service saw a valid proof');
    await switchAccount(page, folders.token, fake);
    await page.getByRole('button', { name: 'Remove an account from this device' }).click();
    await page.locator('.cx-account-row', { hasText: second.shown }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove', exact: true }).click();
    await until('one account left', async () => (await page.locator('.cx-account-row').count()) === 1 || 'not yet');
    await until('the proof accepted', async () => {
      const gone = await fake.gone();
      return gone.some((notice) => notice.account === second.account && notice.accepted) || JSON.stringify(gone);
    });

    step('"Delete everything" signs out');
    await fake.advance(RESEND_SECONDS);
    await page.locator('.cx-account-row', { hasText: first.shown }).click();
    await enterMailed(page, folders.token, fake, FIRST);
    await places(page).getByRole('button', { name: 'Me' }).click();
    await page.getByRole('button', { name: 'Delete the account' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete everything' }).click();
    await signInScreen(page);
    const after = await answered('the status after deleting', () => status(page, folders.token));
    if (after.signedIn !== false) throw new Error(`still signed in: ${JSON.stringify(after)}`);

    step('a page typed without a service again, then "Don\'t save" for a third account');
    const withService = { ...folders.environment };
    delete folders.environment.KELVRA_SERVICE_URL;
    delete folders.environment.KELVRA_SERVICE_PUBLIC_KEY;
    await page.goto(await restart());
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    await typePage(page, folders.token, ['3y=9', 'y=3']);
    Object.assign(folders.environment, withService);
    await page.goto(await restart());
    await signInScreen(page);
    await askCode(page, THIRD);
    await enterMailed(page, folders.token, fake, THIRD, declineSavingPages);
    const third = await answered('the third status', () => status(page, folders.token));
    const accountFolder = join(folders.folder, 'data', 'com.kelvra.app', 'accounts', third.account);
    const markFile = join(accountFolder, 'carried.json');
    await until('the declined mark', async () => existsSync(markFile) || 'not written');
    const mark = JSON.parse(readFileSync(markFile, 'utf8'));
    if (mark.declined !== true || mark.keptUntil !== mark.at + KEPT_SECONDS) throw new Error(`mark ${JSON.stringify(mark)}`);
    const kept = join(accountFolder, mark.keptAs);
    if (!/^notebooks\.carried-\d{8}\.sqlite3$/.test(mark.keptAs) || !existsSync(kept)) throw new Error(`nothing set aside as ${mark.keptAs}`);
    if (existsSync(join(accountFolder, 'notebooks.sqlite3'))) throw new Error('the declined store stayed under its live name');

    step('kept while its time runs, purged by the first start once it is up');
    // Each start purges at its first command, which the window sends as it
    // opens.
    await page.goto(await restart());
    await settle(page, folders.token);
    await status(page, folders.token);
    if (!existsSync(kept)) throw new Error('the store set aside went before its time');
    folders.environment.KELVRA_TEST_CLOCK_AHEAD = String(KEPT_SECONDS);
    await page.goto(await restart());
    await settle(page, folders.token);
    await until('the store set aside purged', async () => {
      await status(page, folders.token);
      return !existsSync(kept) || 'still kept';
    });
  } finally {
    fake.stop();
    reader.close();
  }
}

await runWalk('account', 'kelvra-e2e-account-', 'release', walkAccounts);
