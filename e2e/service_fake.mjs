// The product service's fake for the walks: the program named by
// KELVRA_SERVICE_FAKE, started on loopback. It prints its origin and public
// key on one line and serves until its standard input closes. The walk reads
// the codes it mailed and the devices let go through its control endpoints.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { ipc, until } from './harness.mjs';

const FAKE = process.env.KELVRA_SERVICE_FAKE;
const START_TIMEOUT_MS = 30_000;

export class ServiceFake {
  // `args` go to the fake program (`--updates FOLDER` offers the update
  // packages of a folder).
  static async start(args = []) {
    if (!FAKE) {
      console.error('Set KELVRA_SERVICE_FAKE to the kelvra_service_fake program.');
      process.exit(2);
    }
    const child = spawn(FAKE, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    const line = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('The service fake printed nothing.')), START_TIMEOUT_MS);
      createInterface({ input: child.stdout }).once('line', (text) => {
        clearTimeout(timer);
        resolve(text);
      });
      child.once('exit', (code) => reject(new Error(`The service fake ended (${code}).`)));
    });
    const { origin, publicKey } = JSON.parse(line);
    return new ServiceFake(child, origin, publicKey);
  }

  constructor(child, origin, publicKey) {
    this.child = child;
    this.origin = origin;
    this.publicKey = publicKey;
  }

  // What the program needs to use this service.
  get environment() {
    return { KELVRA_SERVICE_URL: this.origin, KELVRA_SERVICE_PUBLIC_KEY: this.publicKey };
  }

  // The last code mailed to the address, or null.
  async code(to) {
    const answer = await fetch(`${this.origin}/fake/code?to=${encodeURIComponent(to)}`);
    return answer.ok ? (await answer.json()).code : null;
  }

  // The devices let go: [{account, accepted}].
  async gone() {
    return (await fetch(`${this.origin}/fake/gone`)).json();
  }

  // Moves the service's clock on, as if the student had waited.
  async advance(seconds) {
    const answer = await fetch(`${this.origin}/fake/advance?seconds=${seconds}`, { method: 'POST' });
    if (!answer.ok) throw new Error(`advance: ${answer.status}`);
  }

  // Whether the service is out of reach: every /v1/ request then finds no
  // service, as on a lost connection.
  async offline(on) {
    const answer = await fetch(`${this.origin}/fake/offline?on=${on ? 1 : 0}`, { method: 'POST' });
    if (!answer.ok) throw new Error(`offline: ${answer.status}`);
  }

  stop() {
    this.child.stdin.end();
  }
}

// Waits until the window holds the values of the current account (none when
// signed out) and the reload that taking them brings, if any, is over. The
// window decides on the reload once the values are in and their writes to
// the account have answered (the keys still on their way are listed under
// "kelvra-local-a-caminho"), and asks for it at once; the walk's pages mark
// that ask (harness.mjs), so no reload is missed and none is waited for in vain.
export async function settleAccount(page, token) {
  await until('the values of the current account', async () => {
    const { signedIn, account } = await ipc(page, token, 'account_status', {});
    const state = await page.evaluate(() => ({
      local: localStorage.getItem('kelvra-local-account') ?? '',
      writing: JSON.parse(localStorage.getItem('kelvra-local-a-caminho') ?? '{}'),
      reloading: window.kelvraE2eReloadAsked === true,
    }));
    const wanted = signedIn ? account : '';
    if (state.local !== wanted) return `values of ${state.local}`;
    return state.reloading || (state.writing[wanted] ?? []).length === 0 || `writes of ${wanted} on their way`;
  });
  await until('the reload over', async () => (await page.evaluate(() => window.kelvraE2eReloadAsked !== true)) || 'reloading');
  await page.waitForLoadState('load');
}

// From "Enter or create an account", enters with the code the fake mailed.
export async function signInByMail(page, token, fake, to) {
  await page.getByRole('heading', { name: 'Enter or create an account', level: 1 }).waitFor();
  await page.getByLabel('Email').fill(to);
  await page.getByRole('button', { name: 'Send the code' }).click();
  await page.locator('.cx-lead', { hasText: 'We sent a code to' }).waitFor();
  let code = null;
  await until(`a code mailed to ${to}`, async () => {
    code = await fake.code(to);
    return code !== null || 'none yet';
  });
  await page.getByLabel('6-digit code').fill(code);
  await page.getByRole('button', { name: 'Enter', exact: true }).click();
  await until('signed in', async () => (await ipc(page, token, 'account_status', {})).signedIn === true || 'not yet');
  await settleAccount(page, token);
}

// Signs in by mail, then makes the account's language Portuguese (a
// signed-in account's language is the account's own) and reloads on "Hoje".
export async function signInInPortuguese(page, token, fake, to) {
  await signInByMail(page, token, fake, to);
  await ipc(page, token, 'account_locale', { locale: 'pt-BR' });
  await page.evaluate(() => localStorage.setItem('kelvra-locale', 'pt-BR'));
  await page.reload();
  await page.getByRole('heading', { name: 'Hoje', level: 1 }).waitFor();
}
