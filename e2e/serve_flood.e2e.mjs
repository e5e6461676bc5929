// How `kelvra --serve` stays open to its page under load, run as the real
// program over plain HTTP, no browser:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/serve_flood.e2e.mjs
//
// - a flood of idle connections, more than the host holds, that never
//   finish their headers, while the page's own calls are answered;
// - 300 event streams held open beside 300 idle connections: the host
//   keeps its streams' bound, closing the oldest, and answers the page;
// - a fast flood of idle connections while the page calls: every call is
//   answered, or refused with a status and the reason;
// - callers that never read their answers, more than the host holds, take
//   no place for good: a cancel whose long request id the answer would give
//   back, and the page's largest script; the page is answered beside them;
// - heavy markings whose connections close free their permits: a later
//   marking that needs one is answered long before it would be behind the
//   same markings whose pages stayed;
// - a copy interrupted by kill -9 leaves its working folder behind, and the
//   restarted program removes it.
import { existsSync, readdirSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { join } from 'node:path';
import { ProgramFolders, step, STEP_TIMEOUT_MS, stopProgram } from './harness.mjs';

// More than the host holds open at once (kMaxOpenConnections, 256).
const FLOOD = 256 + 16;
// Event streams and idle connections held at once, each more than the host
// holds; of the streams it keeps kMaxEventStreams.
const HELD = 300;
const MAX_EVENT_STREAMS = 32;
// Streams opened at once, fewer than the host keeps: the last of them all
// stay open.
const STREAM_BATCH = 20;
// The fast flood: connections opened while the page makes its calls, each
// let go after a while as a client that gives up would; the page calls
// until the flood ends, and at least this many times.
const FAST_FLOOD = 3000;
const FAST_FLOOD_CALLS = 60;
const FAST_FLOOD_HELD = 400;
// Connections being opened at once by the flood.
const FAST_FLOOD_OPENERS = 16;
// The refusal of a call that finds no place (kNoPlaceCode).
const NO_PLACE_CODE = 'server_busy';
// Heavy markings sent at once: with two computation permits, the ones that
// wait keep a later marking waiting for several of them.
const HEAVY_CALLS = 12;
// A heavy marking judges this many lines, the most a marking judges.
const HEAVY_LINES = 100;
// Copies made and killed at most, until one is killed before it ends.
const KILL_ROUNDS = 5;
// Callers that never read, more than the host holds, and the request id
// each cancel sends: far longer than an id, and than a socket takes.
const NEVER_READING = 256 + 4;
const LONG_REQUEST_ID_BYTES = 6 << 20;

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`Timed out after ${ms} ms waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function startProgram(folders) {
  const program = folders.start();
  const port = Number(new URL(await program.address).port);
  return { ...program, port };
}

// A call as the page makes it, on a connection of its own (an idle one the
// host let go to make room is not used again) unless `agent` keeps its
// connections as a browser does; `sent` is told the request that carries it.
function call(folders, port, name, args, sent = () => {}, agent = false) {
  return new Promise((resolve, reject) => {
    const request = http.request(
      {
        host: '127.0.0.1',
        port,
        method: 'POST',
        path: `/ipc/${name}`,
        headers: { 'X-Kelvra-Token': folders.token },
        agent,
      },
      async (response) => {
        let text = '';
        for await (const chunk of response) text += chunk;
        resolve({ status: response.statusCode, text });
      },
    );
    request.once('error', reject);
    request.end(JSON.stringify({ args }));
    sent(request);
  });
}

async function answered(folders, port, name, args) {
  const { status, text } = await withTimeout(call(folders, port, name, args), STEP_TIMEOUT_MS, name);
  if (status !== 200) throw new Error(`${name} answered ${status} ${text.slice(0, 300)}`);
  return JSON.parse(text);
}

// A working of `count` lines no other marking of the run has: no kept
// marking or judged prefix answers it.
let workings = 0;
function working(count) {
  const base = ++workings * 1000;
  return Array.from({ length: count }, (_, k) => ({
    text: `x^3 + ${base + k} x^2 - ${base + k + 1} x = ${base + k}`,
    joined: k > 0,
  }));
}

// The later marking: a long one (more lines than short work), sent now,
// which answers its own name.
async function laterMarking(folders, port) {
  const marked = await answered(folders, port, 'mark_lines', { lines: working(4), notation: 'en' });
  if (marked.lines?.length !== 4) throw new Error(`the marking answered ${JSON.stringify(marked).slice(0, 300)}`);
  return 'the later marking';
}

// Opens an idle connection; `half` is written once it is open.
function idleConnection(port, half) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      if (half) socket.write(half);
      resolve(socket);
    });
    socket.on('error', () => {});
    socket.once('error', reject);
  });
}

// Opens a connection that sends `text` and never reads what comes back;
// resolves once the text is sent.
function neverReading(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.pause();
      socket.write(text, () => resolve(socket));
    });
    socket.on('error', () => {});
    socket.once('error', reject);
  });
}

// Opens an event stream as a page's EventSource would (the token as its
// cookie); resolves once its head has come or the host has closed it.
function eventStream(folders, port, streams) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.write(
        `GET /events HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nCookie: kelvra-token=${folders.token}\r\n` +
          'Accept: text/event-stream\r\n\r\n',
      );
    });
    const stream = { socket, open: true, head: '' };
    streams.push(stream);
    socket.on('data', (chunk) => {
      if (stream.head.length < 12) stream.head += chunk.toString('latin1');
      resolve(stream);
    });
    socket.on('close', () => {
      stream.open = false;
      stream.closed?.();
      resolve(stream);
    });
    socket.on('error', () => {});
    socket.once('error', (error) => (stream.head ? null : reject(error)));
  });
}

// Resolves once at most `count` of the streams are still open.
function streamsOpenAtMost(streams, count) {
  return new Promise((resolve) => {
    const look = () => {
      if (streams.filter((stream) => stream.open).length <= count) resolve();
    };
    for (const stream of streams) stream.closed = look;
    look();
  });
}

const scenarios = {
  async 'held event streams and idle connections leave the page answered'(folders) {
    const program = await startProgram(folders);
    const streams = [];
    const idle = [];
    try {
      await answered(folders, program.port, 'list_page_markings', {});
      step(`${HELD} event streams held open`);
      for (let i = 0; i < HELD; i += STREAM_BATCH) {
        const batch = Array.from({ length: Math.min(STREAM_BATCH, HELD - i) }, () =>
          eventStream(folders, program.port, streams),
        );
        for (const stream of await withTimeout(Promise.all(batch), STEP_TIMEOUT_MS, 'the streams')) {
          if (!stream.head.startsWith('HTTP/1.1 200')) throw new Error(`a stream answered ${stream.head}`);
        }
      }
      step(`${HELD} idle connections beside them`);
      const half = `POST /ipc/list_page_markings HTTP/1.1\r\nHost: 127.0.0.1:${program.port}\r\n`;
      for (let i = 0; i < HELD; ++i) idle.push(await idleConnection(program.port, i % 2 === 1 ? half : null));
      step('the page is answered, and the host keeps its streams\' bound');
      for (let i = 0; i < 3; ++i) {
        const listed = await answered(folders, program.port, 'list_page_markings', {});
        if (!Array.isArray(listed)) throw new Error(`list_page_markings answered ${JSON.stringify(listed)}`);
      }
      await withTimeout(streamsOpenAtMost(streams, MAX_EVENT_STREAMS), STEP_TIMEOUT_MS, 'the oldest streams to close');
      if (streams.slice(-STREAM_BATCH).some((stream) => !stream.open)) throw new Error('a newest stream was closed');
    } finally {
      for (const { socket } of streams) socket.destroy();
      for (const socket of idle) socket.destroy();
      await stopProgram(program.child);
    }
  },

  async 'a fast flood of idle connections leaves every call answered or refused'(folders) {
    const program = await startProgram(folders);
    const flood = [];
    let flooding = true;
    try {
      await answered(folders, program.port, 'list_page_markings', {});
      step(`${FAST_FLOOD} idle connections while the page calls`);
      let made = 0;
      const opener = async () => {
        while (made < FAST_FLOOD && flooding) {
          made += 1;
          flood.push(await idleConnection(program.port, null).catch(() => null));
          // The flooder lets its oldest go, as the host would.
          if (flood.length > FAST_FLOOD_HELD) flood.shift()?.destroy();
        }
      };
      const opened = Promise.all(Array.from({ length: FAST_FLOOD_OPENERS }, opener)).then(() => {
        flooding = false;
      });
      const outcomes = { answered: 0, refused: 0 };
      // The page calls for as long as the flood goes on, on a connection it
      // keeps between calls, which the flood may take from it at any moment.
      const kept = new http.Agent({ keepAlive: true, maxSockets: 1 });
      for (let i = 0; flooding || i < FAST_FLOOD_CALLS; ++i) {
        const { status, text } = await withTimeout(
          call(folders, program.port, 'list_page_markings', {}, () => {}, kept),
          STEP_TIMEOUT_MS,
          `call ${i} during the flood`,
        );
        if (status === 200) {
          outcomes.answered += 1;
        } else if (status === 503 && JSON.parse(text).code === NO_PLACE_CODE) {
          outcomes.refused += 1;
        } else {
          throw new Error(`call ${i} during the flood answered ${status} ${text.slice(0, 300)}`);
        }
      }
      await opened;
      kept.destroy();
      step(`${outcomes.answered} calls answered, ${outcomes.refused} refused with the reason, beside ${made} idle`);
      await answered(folders, program.port, 'list_page_markings', {});
    } finally {
      flooding = false;
      for (const socket of flood) socket?.destroy();
      await stopProgram(program.child);
    }
  },

  async 'a flood of idle connections leaves the page answered'(folders) {
    const program = await startProgram(folders);
    const flood = [];
    try {
      await answered(folders, program.port, 'list_page_markings', {});
      const half = `POST /ipc/list_page_markings HTTP/1.1\r\nHost: 127.0.0.1:${program.port}\r\n`;
      await Promise.all(
        Array.from(
          { length: FLOOD },
          (_, i) =>
            new Promise((resolve, reject) => {
              const socket = net.connect(program.port, '127.0.0.1', () => {
                // Every other one starts a request it never finishes.
                if (i % 2 === 1) socket.write(half);
                resolve();
              });
              socket.on('error', () => {});
              socket.once('error', reject);
              flood.push(socket);
            }),
        ),
      );
      step('the page is answered while the flood waits');
      for (let i = 0; i < 3; ++i) {
        const listed = await answered(folders, program.port, 'list_page_markings', {});
        if (!Array.isArray(listed)) throw new Error(`list_page_markings answered ${JSON.stringify(listed)}`);
      }
    } finally {
      for (const socket of flood) socket.destroy();
      await stopProgram(program.child);
    }
  },

  async 'callers that never read their answers leave the page answered'(folders) {
    const program = await startProgram(folders);
    const held = [];
    const pageAnswered = async () => {
      for (let i = 0; i < 3; ++i) {
        const listed = await answered(folders, program.port, 'list_page_markings', {});
        if (!Array.isArray(listed)) throw new Error(`list_page_markings answered ${JSON.stringify(listed)}`);
      }
    };
    try {
      await answered(folders, program.port, 'list_page_markings', {});
      const head = (verb, path, length) =>
        `${verb} ${path} HTTP/1.1\r\nHost: 127.0.0.1:${program.port}\r\nX-Kelvra-Token: ${folders.token}\r\n` +
        (length === undefined ? '\r\n' : `Content-Type: application/json\r\nContent-Length: ${length}\r\n\r\n`);
      const body = JSON.stringify({ args: { notebookId: 'nb', requestId: 'r'.repeat(LONG_REQUEST_ID_BYTES) } });
      const cancel = head('POST', '/ipc/cancel_math_operation', Buffer.byteLength(body)) + body;
      step(`${NEVER_READING} callers that never read the answer to a cancel of a long request id`);
      for (let i = 0; i < NEVER_READING; ++i) held.push(await withTimeout(neverReading(program.port, cancel), STEP_TIMEOUT_MS, 'a cancel sent'));
      await pageAnswered();
      // The page's largest script, which the host must write whole: of the
      // entry script and the scripts it names.
      const read = async (path) => {
        const got = await fetch(`http://127.0.0.1:${program.port}${path}`, { headers: { 'X-Kelvra-Token': folders.token } });
        return got.text();
      };
      const entry = /src="\.?(\/[^"]+\.js)"/.exec(await read('/'))?.[1];
      if (!entry) throw new Error('the entry page names no script');
      const folder = entry.slice(0, entry.lastIndexOf('/') + 1);
      const named = [...(await read(entry)).matchAll(/"\.\/([\w.-]+\.js)"/g)].map((match) => folder + match[1]);
      let largest = { path: null, size: -1 };
      for (const path of new Set([entry, ...named])) {
        const size = Buffer.byteLength(await read(path));
        if (size > largest.size) largest = { path, size };
      }
      step(`${NEVER_READING} callers that never read ${largest.path} (${largest.size} bytes)`);
      for (const socket of held.splice(0)) socket.destroy();
      const get = head('GET', largest.path);
      for (let i = 0; i < NEVER_READING; ++i) held.push(await withTimeout(neverReading(program.port, get), STEP_TIMEOUT_MS, 'a script asked for'));
      await pageAnswered();
    } finally {
      for (const socket of held) socket.destroy();
      await stopProgram(program.child);
    }
  },

  async 'markings whose pages have gone free their permits'(folders) {
    const program = await startProgram(folders);
    try {
      await answered(folders, program.port, 'list_page_markings', {});
      step('a heavy marking whose page stays holds one permit');
      // Each list is answered once the host has read the calls sent before it.
      const staying = answered(folders, program.port, 'mark_lines', { lines: working(HEAVY_LINES), notation: 'en' }).then(
        () => 'the heavy marking whose page stayed',
      );
      await answered(folders, program.port, 'list_page_markings', {});
      step('heavy markings whose pages go, and a later marking behind them');
      const requests = [];
      const gone = Array.from({ length: HEAVY_CALLS }, () =>
        call(folders, program.port, 'mark_lines', { lines: working(HEAVY_LINES), notation: 'en' }, (request) =>
          requests.push(request),
        ).catch(() => null),
      );
      await answered(folders, program.port, 'list_page_markings', {});
      for (const request of requests) request.destroy();
      // The gone markings stop, so the later one takes the permit they
      // held and is answered while the staying one still judges its lines;
      // had they held their permits, it would wait behind all of them.
      const later = laterMarking(folders, program.port);
      const first = await withTimeout(Promise.race([later, staying]), STEP_TIMEOUT_MS * 4, 'a marking');
      if (first !== 'the later marking') throw new Error(`${first} was answered before the later marking`);
      await withTimeout(Promise.all([later, staying, ...gone]), STEP_TIMEOUT_MS * 4, 'the heavy markings');
    } finally {
      await stopProgram(program.child);
    }
  },

  async 'a copy killed while it is made leaves nothing after the restart'(folders) {
    const copies = join(folders.folder, 'cache', 'com.kelvra.app', 'kelvra-copias');
    // The per-copy folders that still hold a copy's working folder.
    const unfinished = () =>
      existsSync(copies)
        ? readdirSync(copies).filter((one) => {
            const inside = join(copies, one);
            try {
              return readdirSync(inside).some((entry) => entry.startsWith('kelvra-copia-'));
            } catch {
              return false;
            }
          })
        : [];
    let program = await startProgram(folders);
    try {
      // A copy may end between its working folder's appearing and the kill;
      // it is made again until one is cut short.
      let left = [];
      for (let round = 0; left.length === 0; ++round) {
        if (round === KILL_ROUNDS) throw new Error(`every one of ${KILL_ROUNDS} copies ended before it was killed`);
        if (round > 0) program = await startProgram(folders);
        await answered(folders, program.port, 'list_page_markings', {});
        step('kill -9 once the copy has its working folder');
        const exited = new Promise((resolve) => program.child.once('exit', resolve));
        call(folders, program.port, 'copy_make', { withPhotographs: true, day: '2027-01-04', id: `killed-${round}` }).catch(
          () => null,
        );
        const deadline = Date.now() + STEP_TIMEOUT_MS;
        while (unfinished().length === 0) {
          if (Date.now() > deadline) throw new Error('the copy never had a working folder');
          await new Promise((resolve) => setImmediate(resolve));
        }
        program.child.kill('SIGKILL');
        await exited;
        left = unfinished();
      }

      step('the restarted program removes what the killed copy left');
      program = await startProgram(folders);
      await answered(folders, program.port, 'list_page_markings', {});
      const held = existsSync(copies) ? readdirSync(copies) : [];
      if (unfinished().length > 0 || left.some((one) => held.includes(one))) {
        throw new Error(`the copies folder still holds ${JSON.stringify(held)}`);
      }
    } finally {
      await stopProgram(program.child);
    }
  },
};

async function main() {
  for (const [name, run] of Object.entries(scenarios)) {
    console.log(`• ${name}`);
    const folders = new ProgramFolders('kelvra-e2e-flood-', 'release');
    try {
      await run(folders);
    } finally {
      folders.remove();
    }
  }
  console.log('serve flood end-to-end: passed');
}

main().catch((failure) => {
  console.error(`serve flood end-to-end: FAILED\n${failure?.stack ?? failure}`);
  process.exit(1);
});
