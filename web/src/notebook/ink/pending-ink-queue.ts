// Ink edits drawn but not yet saved, per notebook. Every finished stroke and
// every erasure is sent at once (the controller's command queue keeps them in
// order); the entries stay here, shown as pending, until each is answered in
// turn. A failure is kept and stops the queue with every entry still in it,
// so nothing drawn is lost: `retry` sends the same edits with the same ids.
import { useNotebookWords } from '../../texts/notebook-words';
import { hasRoomFor, jsonBytes } from './ink-limits';
import type { InkEntry, InkPatch } from './strokes';

export const INK_HEAD_MISMATCH = 'Ink acknowledgment did not match the queue head.';

export type SendInkEdit = (patch: InkPatch) => Promise<unknown>;

export class PendingInkQueue {
  private list: InkEntry[] = [];
  private retained: { value: unknown } | null = null;
  // Sends not yet answered, by edit id: flushing waits for them.
  private readonly inFlight = new Map<string, Promise<void>>();
  private readonly listeners = new Set<() => void>();
  private totalPoints = 0;
  private totalBytes = 0;
  // Raised by every change, for the surface's subscription.
  version = 0;

  constructor(public send: SendInkEdit) {}

  get entries(): readonly InkEntry[] {
    return this.list;
  }

  get size(): number {
    return this.list.length;
  }

  get failure(): unknown {
    return this.retained?.value;
  }

  get failed(): boolean {
    return this.retained !== null;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private changed(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }

  hasRoom(points: number, bytes: number): boolean {
    return hasRoomFor({ entries: this.list.length, points: this.totalPoints, bytes: this.totalBytes }, points, bytes);
  }

  // Queues an edit and sends it; an edit already queued is ignored.
  enqueue(patch: InkPatch): void {
    if (this.list.some((entry) => entry.patch.clientEditId === patch.clientEditId)) return;
    const entry: InkEntry = {
      patch,
      points: 'addStroke' in patch ? patch.addStroke.samples.length : 0,
      bytes: jsonBytes(patch),
    };
    this.list.push(entry);
    this.totalPoints += entry.points;
    this.totalBytes += entry.bytes;
    this.changed();
    this.dispatch(entry);
  }

  private dispatch(entry: InkEntry): void {
    const id = entry.patch.clientEditId;
    const settled = this.send(entry.patch).then(
      () => this.acknowledge(entry),
      (failure) => this.fail(entry, failure),
    );
    const tracked = settled.finally(() => {
      if (this.inFlight.get(id) === tracked) this.inFlight.delete(id);
    });
    this.inFlight.set(id, tracked);
  }

  // Answers arrive in the order the edits were sent; one that does not
  // answer the head means the two queues disagree, and nothing more is
  // taken as saved.
  private acknowledge(entry: InkEntry): void {
    if (this.retained || !this.list.includes(entry)) return;
    if (this.list[0] !== entry) {
      this.retained = { value: new Error(INK_HEAD_MISMATCH) };
    } else {
      this.list.shift();
      this.totalPoints -= entry.points;
      this.totalBytes -= entry.bytes;
    }
    this.changed();
  }

  private fail(entry: InkEntry, failure: unknown): void {
    if (this.retained || !this.list.includes(entry)) return;
    this.retained = { value: failure };
    this.changed();
  }

  // Sends every waiting edit again, with the same ids.
  retry(): Promise<void> {
    this.retained = null;
    this.changed();
    for (const entry of [...this.list]) this.dispatch(entry);
    return this.flush();
  }

  // Waits for the sends under way; rejects with the kept failure, or when
  // edits are still waiting.
  async flush(): Promise<void> {
    while (this.inFlight.size > 0 && !this.retained) await Promise.all(this.inFlight.values());
    if (this.retained) throw this.retained.value;
    if (this.list.length > 0) throw useNotebookWords.inkWaitingToSave;
  }
}

// One queue per notebook for the life of the page: a rebuilt surface finds
// the edits its notebook still has waiting, and sends through its own sender.
const queues = new Map<string, PendingInkQueue>();

export function pendingInkQueueFor(notebookId: string, send: SendInkEdit): PendingInkQueue {
  let queue = queues.get(notebookId);
  if (!queue) {
    queue = new PendingInkQueue(send);
    queues.set(notebookId, queue);
  }
  queue.send = send;
  return queue;
}

// The queue of a notebook, if its surface was ever shown.
export function waitingInkOf(notebookId: string): PendingInkQueue | undefined {
  return queues.get(notebookId);
}
