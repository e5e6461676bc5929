// One utterance streamed to the service while the student speaks: the
// stream opens at the start of speech, the 100 ms packets go in order, one
// send at a time (those made before the stream opened wait for it), and at
// the end `done` is sent and the words are taken every 150 ms until the
// stream says it has ended. An error, a closed stream or a failed send ends
// it as failed, and the caller sends the recording instead.
import type { CommandAnswer } from '../../bridge';
import type { Invoke } from '../shell';
import { base64Of } from '../../notebook/pages/bytes';

export const TAKE_EVERY_MS = 150;
export const TAKE_FOR_MS = 3000;

export type Heard = { kind: 'words'; words: string } | { kind: 'end'; words: string } | { kind: 'failed' };

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// What the items of one answer say, in order: words so far, the end with
// the final words, or a failure (an error or a closed stream).
export function readHeard(items: unknown): Heard[] {
  const heard: Heard[] = [];
  for (const item of Array.isArray(items) ? items : []) {
    if (!isObject(item)) continue;
    const words = typeof item.words === 'string' ? item.words : '';
    if (item.error !== undefined || item.closed !== undefined) heard.push({ kind: 'failed' });
    else if (item.end === true) heard.push({ kind: 'end', words });
    else if (typeof item.words === 'string') heard.push({ kind: 'words', words });
  }
  return heard;
}

export interface ListenOptions {
  invoke: Invoke;
  // The session the stream belongs to, once it has begun.
  session: Promise<string | null>;
  onWords?(words: string): void;
  sleep?(ms: number): Promise<void>;
  now?(): number;
}

const defaultSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

type Item = { audio: string } | { done: true };

export class ListenStream {
  private readonly queue: Item[] = [];
  private stream: string | null = null;
  private failed = false;
  private closed = false;
  private ended: string | null = null;
  private pumping: Promise<void> | null = null;
  private readonly opened: Promise<void>;
  private settleFinal: ((words: string | null) => void) | null = null;
  private readonly sleep: (ms: number) => Promise<void>;
  private readonly now: () => number;

  constructor(private readonly options: ListenOptions) {
    this.sleep = options.sleep ?? defaultSleep;
    this.now = options.now ?? Date.now;
    this.opened = this.open();
  }

  // Queues one packet of 16-bit samples.
  send(packet: Int16Array): void {
    if (this.failed || this.closed || this.ended !== null) return;
    this.queue.push({ audio: base64Of(new Uint8Array(packet.buffer, packet.byteOffset, packet.byteLength)) });
    this.pump();
  }

  // The end of the utterance: answers the final words, or null when the
  // stream failed or gave no end in time.
  finish(): Promise<string | null> {
    if (this.ended !== null) return Promise.resolve(this.ended);
    if (this.failed || this.closed) return Promise.resolve(null);
    const final = new Promise<string | null>((resolve) => (this.settleFinal = resolve));
    this.queue.push({ done: true });
    this.pump();
    return final;
  }

  // Closes the stream at the service; nothing more is sent.
  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.queue.length = 0;
    this.end(null);
    const stream = this.stream;
    if (stream !== null) void this.options.invoke('account_live_listen_close', { stream }).catch(() => undefined);
  }

  private async open(): Promise<void> {
    const session = await this.options.session.catch(() => null);
    if (session === null) return this.fail();
    try {
      const answer = await this.options.invoke('account_live_listen_open', { session });
      const fields: Partial<CommandAnswer<'account_live_listen_open'>> = isObject(answer) ? answer : {};
      if (fields.ok === true && typeof fields.stream === 'string') {
        this.stream = fields.stream;
        if (this.closed) this.closeOpened();
        return;
      }
    } catch {
      // Counted as a failed stream below.
    }
    this.fail();
  }

  private closeOpened(): void {
    const stream = this.stream;
    if (stream !== null) void this.options.invoke('account_live_listen_close', { stream }).catch(() => undefined);
  }

  private pump(): void {
    if (this.pumping) return;
    this.pumping = (async () => {
      await this.opened;
      while (this.queue.length > 0 && !this.failed && !this.closed && this.ended === null && this.stream !== null) {
        const item = this.queue.shift()!;
        if ('done' in item) {
          await this.takeUntilEnd();
          return;
        }
        if (!(await this.exchange({ stream: this.stream, audio: item.audio }))) return;
      }
    })().finally(() => {
      this.pumping = null;
      if (this.queue.length > 0 && !this.failed && !this.closed && this.ended === null) this.pump();
    });
  }

  // One send; answers whether the stream goes on.
  private async exchange(args: { stream: string; audio?: string; done?: true; take?: true }): Promise<boolean> {
    let answer: unknown;
    try {
      answer = await this.options.invoke('account_live_listen_send', args);
    } catch {
      this.fail();
      return false;
    }
    const fields = isObject(answer) ? answer : {};
    if (fields.ok !== true) {
      this.fail();
      return false;
    }
    for (const heard of readHeard(fields.heard)) {
      if (heard.kind === 'failed') {
        this.fail();
        return false;
      }
      if (heard.kind === 'end') {
        this.end(heard.words);
        return false;
      }
      this.options.onWords?.(heard.words);
    }
    return true;
  }

  private async takeUntilEnd(): Promise<void> {
    const stream = this.stream!;
    if (!(await this.exchange({ stream, done: true }))) return;
    const until = this.now() + TAKE_FOR_MS;
    while (this.now() < until) {
      await this.sleep(TAKE_EVERY_MS);
      if (this.closed || this.failed) return;
      if (!(await this.exchange({ stream, take: true }))) return;
    }
    this.fail();
  }

  private end(words: string | null): void {
    if (words !== null) {
      this.ended = words;
      // The service heard the end: what is still queued is not needed.
      this.queue.length = 0;
    }
    const settle = this.settleFinal;
    this.settleFinal = null;
    settle?.(words);
  }

  private fail(): void {
    if (this.failed) return;
    this.failed = true;
    this.queue.length = 0;
    this.end(null);
  }

}
