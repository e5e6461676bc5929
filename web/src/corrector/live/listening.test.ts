import { describe, expect, it } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { ListenStream, TAKE_EVERY_MS, readHeard } from './listening';

const tick = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// A clock the stream's waits move forward.
function clock() {
  let now = 0;
  return { now: () => now, sleep: async (ms: number) => void (now += ms) };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

describe('a listening stream', () => {
  it('queues packets until the stream opens, sends one at a time, then done and takes until the end', async () => {
    const opened = deferred<unknown>();
    let inFlight = 0;
    let mostInFlight = 0;
    let takes = 0;
    const commands = scriptedCommands({
      account_live_listen_open: () => opened.promise,
      account_live_listen_send: async (args: Record<string, unknown>) => {
        inFlight += 1;
        mostInFlight = Math.max(mostInFlight, inFlight);
        await tick();
        inFlight -= 1;
        if (args.take === true) {
          takes += 1;
          return { ok: true, heard: takes < 3 ? [] : [{ end: true, words: 'two and two' }] };
        }
        return { ok: true, heard: args.done === true ? [{ words: 'two and' }] : [] };
      },
      account_live_listen_close: { ok: true, heard: [] },
    });
    const words: string[] = [];
    const stream = new ListenStream({ invoke: commands.invoke, session: Promise.resolve('s'.repeat(32)), onWords: (w) => words.push(w), ...clock() });
    stream.send(new Int16Array([1, 2]));
    stream.send(new Int16Array([3]));
    const final = stream.finish();
    await tick();
    expect(commands.callsOf('account_live_listen_send')).toEqual([]);
    opened.resolve({ ok: true, stream: 'st1' });

    expect(await final).toBe('two and two');
    expect(mostInFlight).toBe(1);
    expect(commands.callsOf('account_live_listen_open')).toEqual([{ session: 's'.repeat(32) }]);
    expect(commands.callsOf('account_live_listen_send')).toEqual([
      { stream: 'st1', audio: 'AQACAA==' },
      { stream: 'st1', audio: 'AwA=' },
      { stream: 'st1', done: true },
      { stream: 'st1', take: true },
      { stream: 'st1', take: true },
      { stream: 'st1', take: true },
    ]);
    expect(words).toEqual(['two and']);
    stream.close();
    expect(commands.callsOf('account_live_listen_close')).toEqual([{ stream: 'st1' }]);
  });

  it.each([
    ['a refused open', { account_live_listen_open: { ok: false, refused: 'offline' } }],
    ['a refused send', { account_live_listen_open: { ok: true, stream: 'st' }, account_live_listen_send: { ok: false, refused: 'stream' } }],
    ['a closed stream', { account_live_listen_open: { ok: true, stream: 'st' }, account_live_listen_send: { ok: true, heard: [{ words: 'a' }, { closed: true }] } }],
    ['an error heard', { account_live_listen_open: { ok: true, stream: 'st' }, account_live_listen_send: { ok: true, heard: [{ error: 'audio' }] } }],
    ['no end within three seconds', { account_live_listen_open: { ok: true, stream: 'st' }, account_live_listen_send: { ok: true, heard: [] } }],
  ])('ends as failed after %s', async (_name, script) => {
    const commands = scriptedCommands(script);
    const stream = new ListenStream({ invoke: commands.invoke, session: Promise.resolve('s'.repeat(32)), ...clock() });
    stream.send(new Int16Array([1]));
    expect(await stream.finish()).toBeNull();
    // Polling stops by its bound: 3,000 ms of takes at most.
    expect(commands.callsOf('account_live_listen_send').filter((args) => args.take).length).toBeLessThanOrEqual(3000 / TAKE_EVERY_MS);
  });

  it('reads the heard items in order', () => {
    expect(readHeard([{ words: 'a' }, 'x', { end: true, words: 'a b' }, { error: 'e' }, { closed: true }])).toEqual([
      { kind: 'words', words: 'a' },
      { kind: 'end', words: 'a b' },
      { kind: 'failed' },
      { kind: 'failed' },
    ]);
  });
});
