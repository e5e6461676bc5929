// How `kelvra --serve` ends when it is told to, run as the real program:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/serve_stop.e2e.mjs
//
// - with no page listening (opened once, browser closed), SIGTERM ends it
//   at once;
// - with a page listening, SIGTERM asks the page to finish
//   (`kelvra-close-requested`, null payload) and `finish_close` ends it;
// - a second SIGTERM ends it even while the page holds the exit.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { identityEnvironment } from './harness.mjs';

const BIN = process.env.KELVRA_BIN;
// The sanitizer build starts slowly; stopping must not. A stop takes tens
// of milliseconds; the bound leaves room for a machine loaded by the other
// tests (the unit test of the shell holds the stop to one second).
const START_TIMEOUT_MS = 60_000;
const STOP_WITHIN_MS = 5_000;
const STEP_TIMEOUT_MS = 10_000;
// Long enough for a program that ignores the request to show it.
const STILL_RUNNING_MS = 300;

if (!BIN) {
  console.error('Set KELVRA_BIN to the kelvra program to test.');
  process.exit(2);
}

const folder = mkdtempSync(join(tmpdir(), 'kelvra-stop-'));
const token = randomBytes(16).toString('hex');
// The notebook build holds its exits until the page finishes its work; the
// release build never does.
const environment = {
  ...identityEnvironment('notebook'),
  XDG_DATA_HOME: join(folder, 'data'),
  XDG_CACHE_HOME: join(folder, 'cache'),
  KELVRA_SERVE_TOKEN: token,
  ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
};

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`Timed out after ${ms} ms waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function startProgram() {
  const child = spawn(BIN, ['--serve', '--port', '0'], { env: environment, stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const address = await withTimeout(
    new Promise((resolve, reject) => {
      createInterface({ input: child.stdout }).once('line', (line) => resolve(new URL(line.trim())));
      exited.then(({ code, signal }) => reject(new Error(`The program ended before its address (${code ?? signal}).`)));
    }),
    START_TIMEOUT_MS,
    'the address',
  );
  return { child, exited, port: Number(address.port) };
}

function request(port, method, path, body) {
  return new Promise((resolve, reject) => {
    const call = http.request({ host: '127.0.0.1', port, method, path, headers: { 'X-Kelvra-Token': token } }, resolve);
    call.once('error', reject);
    call.end(body);
  });
}

async function text(response) {
  let out = '';
  for await (const chunk of response) out += chunk;
  return out;
}

// A page's event stream; `next()` answers the next event's text.
async function openEvents(port) {
  const response = await request(port, 'GET', '/events');
  if (response.statusCode !== 200) throw new Error(`/events answered ${response.statusCode}`);
  response.setEncoding('utf8');
  let buffer = '';
  const received = [];
  const waiting = [];
  response.on('data', (chunk) => {
    buffer += chunk;
    for (let end = buffer.indexOf('\n\n'); end >= 0; end = buffer.indexOf('\n\n')) {
      const event = buffer.slice(0, end + 2);
      buffer = buffer.slice(end + 2);
      if (event.startsWith(':')) continue;
      const waiter = waiting.shift();
      if (waiter) waiter(event);
      else received.push(event);
    }
  });
  return {
    next: () =>
      received.length > 0
        ? Promise.resolve(received.shift())
        : withTimeout(new Promise((resolve) => waiting.push(resolve)), STEP_TIMEOUT_MS, 'an event'),
    close: () => response.destroy(),
  };
}

async function expectStopsWithin(program, ms, what) {
  const { code, signal } = await withTimeout(program.exited, ms, what);
  if (code !== 0) throw new Error(`${what}: the program ended with ${code ?? signal}, not 0`);
}

async function expectStillRunning(program, what) {
  const outcome = await Promise.race([program.exited, delay(STILL_RUNNING_MS).then(() => 'running')]);
  if (outcome !== 'running') throw new Error(`${what}: the program ended (${outcome.code ?? outcome.signal})`);
}

const scenarios = {
  async 'with no page listening, SIGTERM ends it at once'() {
    const program = await startProgram();
    try {
      const page = await request(program.port, 'GET', `/?token=${token}`);
      await text(page);
      const events = await openEvents(program.port);
      events.close();
      // The closed stream reaches the program well before anyone signals it.
      await delay(STILL_RUNNING_MS);
      program.child.kill('SIGTERM');
      await expectStopsWithin(program, STOP_WITHIN_MS, 'the stop with no page');
    } finally {
      program.child.kill('SIGKILL');
    }
  },

  async 'with a page listening, SIGTERM asks it to finish and finish_close ends it'() {
    const program = await startProgram();
    try {
      const events = await openEvents(program.port);
      program.child.kill('SIGTERM');
      const event = await events.next();
      if (event !== 'event: kelvra-close-requested\ndata: null\n\n') throw new Error(`unexpected event ${JSON.stringify(event)}`);
      await expectStillRunning(program, 'the held exit');
      // The program may end before its answer is written: the page is
      // closing anyway. An answer that does arrive must be the success.
      const answer = request(program.port, 'POST', '/ipc/finish_close', '{"args":{}}').then(
        async (response) => `${response.statusCode} ${await text(response)}`,
        () => 'no answer',
      );
      await expectStopsWithin(program, STOP_WITHIN_MS, 'the stop after finish_close');
      const answered = await answer;
      if (answered !== '200 null' && answered !== 'no answer') throw new Error(`finish_close answered ${answered}`);
    } finally {
      program.child.kill('SIGKILL');
    }
  },

  async 'a second SIGTERM ends it while the page holds the exit'() {
    const program = await startProgram();
    try {
      const events = await openEvents(program.port);
      program.child.kill('SIGTERM');
      await events.next();
      await expectStillRunning(program, 'the held exit');
      program.child.kill('SIGTERM');
      await expectStopsWithin(program, STOP_WITHIN_MS, 'the second SIGTERM');
    } finally {
      program.child.kill('SIGKILL');
    }
  },
};

async function main() {
  try {
    for (const [name, run] of Object.entries(scenarios)) {
      console.log(`• ${name}`);
      await run();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  console.log('serve stop end-to-end: passed');
}

main().catch((failure) => {
  console.error(`serve stop end-to-end: FAILED\n${failure?.stack ?? failure}`);
  process.exit(1);
});
