import { describe, expect, it } from 'vitest';
import { deferred, settle } from '../testing/promises';
import { inkLimits } from './ink-limits';
import { INK_HEAD_MISMATCH, PendingInkQueue } from './pending-ink-queue';
import type { InkPatch, Stroke } from './strokes';

const stroke = (id: string, points = 1): Stroke => ({
  id,
  surface: { width: 300, height: 280 },
  pointerType: 'pen',
  samples: Array.from({ length: points }, (_, at) => ({ x: at % 300, y: 1, elapsedMs: at, pressure: 0.5 })),
});
const adding = (editId: string, points = 1): InkPatch => ({ clientEditId: editId, addStroke: stroke(`s-${editId}`, points) });

// A sender whose answers are settled by the test, one per send, in order.
function heldSender() {
  const sends: { patch: InkPatch; answer: ReturnType<typeof deferred<unknown>> }[] = [];
  const send = (patch: InkPatch) => {
    const answer = deferred<unknown>();
    sends.push({ patch, answer });
    return answer.promise;
  };
  return { sends, send, ids: () => sends.map((entry) => entry.patch.clientEditId) };
}

describe('PendingInkQueue', () => {
  it('has room only below every limit', () => {
    const queue = new PendingInkQueue(() => new Promise(() => {}));
    const cases: [string, number, number, boolean][] = [
      ['a small stroke', 10, 600, true],
      ['one point short of the stroke limit', inkLimits.strokePoints - 1, 600, true],
      ['a stroke at the stroke limit', inkLimits.strokePoints, 600, false],
      ['one byte short of the byte limit', 1, inkLimits.bytes - 1, true],
      ['the byte limit', 1, inkLimits.bytes, false],
    ];
    for (const [what, points, bytes, room] of cases) expect(queue.hasRoom(points, bytes), what).toBe(room);

    // Waiting edits count: 99,999 + 99,999 + 50,000 points leave none below 250,000.
    queue.enqueue(adding('a', inkLimits.strokePoints - 1));
    queue.enqueue(adding('b', inkLimits.strokePoints - 1));
    expect(queue.hasRoom(50_001, 600)).toBe(true);
    expect(queue.hasRoom(50_002, 600)).toBe(false);

    const full = new PendingInkQueue(() => new Promise(() => {}));
    for (let at = 0; at < inkLimits.entries - 1; at += 1) full.enqueue(adding(`e${at}`));
    expect(full.hasRoom(1, 600)).toBe(true);
    full.enqueue(adding('last'));
    expect(full.size).toBe(inkLimits.entries);
    expect(full.hasRoom(0, 600)).toBe(false);
  });

  it('sends each edit at once, ignores one already queued, and lets entries go in order', async () => {
    const sender = heldSender();
    const queue = new PendingInkQueue(sender.send);
    queue.enqueue(adding('a'));
    queue.enqueue(adding('a'));
    queue.enqueue({ clientEditId: 'b', removeStrokeIds: ['s-a'] });
    expect(sender.ids()).toEqual(['a', 'b']);
    expect(queue.size).toBe(2);
    const flushed = queue.flush();
    sender.sends[0].answer.resolve(null);
    await settle();
    expect(queue.entries.map((entry) => entry.patch.clientEditId)).toEqual(['b']);
    sender.sends[1].answer.resolve(null);
    await expect(flushed).resolves.toBeUndefined();
    expect(queue.size).toBe(0);
  });

  it('fails when an answer comes for an edit that is not the head', async () => {
    const sender = heldSender();
    const queue = new PendingInkQueue(sender.send);
    queue.enqueue(adding('a'));
    queue.enqueue(adding('b'));
    sender.sends[1].answer.resolve(null);
    await settle();
    expect(queue.failed).toBe(true);
    expect((queue.failure as Error).message).toBe(INK_HEAD_MISMATCH);
    expect(queue.size).toBe(2);
  });

  it('keeps a failure and every entry; retry sends the same edits again with the same ids', async () => {
    const sender = heldSender();
    const queue = new PendingInkQueue(sender.send);
    const locked = { code: 'storage_locked', message: 'The store is busy.' };
    queue.enqueue(adding('a'));
    queue.enqueue(adding('b'));
    sender.sends[0].answer.reject(locked);
    // The later edit's answer does not let it go past the failed head.
    sender.sends[1].answer.resolve(null);
    await expect(queue.flush()).rejects.toBe(locked);
    expect(queue.entries.map((entry) => entry.patch.clientEditId)).toEqual(['a', 'b']);

    const retried = queue.retry();
    expect(queue.failed).toBe(false);
    expect(sender.ids()).toEqual(['a', 'b', 'a', 'b']);
    expect(sender.sends[2].patch).toBe(sender.sends[0].patch);
    sender.sends[2].answer.resolve(null);
    sender.sends[3].answer.resolve(null);
    await expect(retried).resolves.toBeUndefined();
    expect(queue.size).toBe(0);
  });
});
