// End-to-end walk of the account, against the real program served on
// loopback, the product service's fake and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/account.e2e.mjs
//
// A page typed on a device without a service goes into the first account
// that enters; a second account starts empty; the first is chosen again from
// the accounts on this device, the second removed from it (the service sees
// the device's proof) and the first deleted.
import { ipc, pagesListed, places, runWalk, step, typePage, until } from './harness.mjs';
import { ServiceFake, settleAccount as settle } from './service_fake.mjs';

const FIRST = 'ana@example.com';
const SECOND = 'bruno@example.com';

const status = (page, token) => ipc(page, token, 'account_status', {});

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
  await page.getByText('We sent a code to').waitFor();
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

  const fake = await ServiceFake.start();
  try {
    step('restarted with the service: "Enter or create an account"');
    Object.assign(folders.environment, fake.environment);
    await page.goto(await restart());
    await signInScreen(page);

    step('a wrong code: "You can try 4 more times"');
    await askCode(page, FIRST);
    const right = await fake.code(FIRST);
    await enterCode(page, right === '000000' ? '111111' : '000000');
    await page.getByRole('alert').getByText('That is not the code. You can try 4 more times.').waitFor();

    step('the right code: the page is there, and "Your pages are in your account"');
    await enterMailed(page, folders.token, fake, FIRST, savePagesOfThisDevice);
    await until('the page in the account', async () => (await pagesListed(page, folders.token)) === 1 || 'not yet');
    await page.locator('.cx-bell').click();
    await page.getByText('Your pages are in your account').waitFor();
    await page.keyboard.press('Escape');
    const first = await answered('the first status', () => status(page, folders.token));

    step('Me shows "This device" and the masked address');
    await places(page).getByRole('button', { name: 'Me' }).click();
    const account = page.getByRole('region', { name: 'Account' });
    await account.getByText('This device', { exact: true }).waitFor();
    await account.getByText(`You entered with ${first.shown}`).waitFor();
    if (!first.shown.includes('•') || first.shown === FIRST) throw new Error(`shown ${first.shown}`);

    step('"Switch account" to a second address starts empty');
    await leaveAccount(page, folders.token);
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
    await until('its page', async () => (await pagesListed(page, folders.token)) === 1 || 'not yet');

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
  } finally {
    fake.stop();
  }
}

await runWalk('account', 'kelvra-e2e-account-', 'release', walkAccounts);
