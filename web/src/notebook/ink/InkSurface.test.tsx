import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { mount } from '../testing/page';
import { settle } from '../testing/promises';
import { inkLimits } from './ink-limits';
import { InkSurface, type InkSurfaceProps } from './InkSurface';
import { pendingInkQueueFor } from './pending-ink-queue';
import type { InkPatch } from './strokes';

interface Point {
  clientX: number;
  clientY: number;
  timeStamp?: number;
}

// jsdom has no PointerEvent: a mouse event carrying the pointer's fields.
function pointer(target: Element, type: string, point: Point, coalesced?: Point[]): void {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: point.clientX, clientY: point.clientY, button: 0 });
  const fields: Record<string, unknown> = { pointerId: 1, pointerType: 'pen', isPrimary: true, pressure: 0.5 };
  if (point.timeStamp !== undefined) fields.timeStamp = point.timeStamp;
  if (coalesced) fields.getCoalescedEvents = () => coalesced.map((entry) => ({ ...fields, pressure: 0.5, ...entry }));
  for (const [key, value] of Object.entries(fields)) Object.defineProperty(event, key, { value });
  act(() => void target.dispatchEvent(event));
}

const never = () => new Promise<unknown>(() => {});

async function surface(notebookId: string, given: Partial<InkSurfaceProps> = {}) {
  const onEdit = vi.fn<(patch: InkPatch) => Promise<unknown>>(never);
  const onInput = vi.fn();
  let id = 0;
  const props: InkSurfaceProps = {
    notebookId,
    paperExtent: { width: 300, height: 280 },
    strokes: [],
    activeStrokeIds: [],
    onEdit,
    onInterpret: () => {},
    recognitionRunning: false,
    recognitionAvailable: true,
    registerFlush: () => () => {},
    onInput,
    undo: null,
    redo: null,
    newId: () => `${notebookId}-id-${++id}`,
    ...given,
  };
  const container = await mount(<InkSurface {...props} />);
  const paper = container.querySelector('svg') as SVGSVGElement;
  const status = () => container.querySelector('[role="status"]')?.textContent;
  return { container, paper, onEdit, onInput, status };
}

describe('InkSurface', () => {
  afterEach(() => {
    delete (document as { elementFromPoint?: unknown }).elementFromPoint;
  });

  it('draws a stroke from the pen and queues it when lifted', async () => {
    const { paper, onEdit, onInput, status } = await surface('n-draw');
    pointer(paper, 'pointerdown', { clientX: 10.123, clientY: 20, timeStamp: 1000 });
    pointer(paper, 'pointermove', { clientX: 12, clientY: 22, timeStamp: 1016 }, [
      { clientX: 11, clientY: 21, timeStamp: 1008.4 },
      { clientX: 12, clientY: 22, timeStamp: 1016 },
    ]);
    // An event older than the last sample is dropped.
    pointer(paper, 'pointermove', { clientX: 13, clientY: 23, timeStamp: 1004 });
    expect(onEdit).not.toHaveBeenCalled();
    pointer(paper, 'pointerup', { clientX: 14, clientY: 24, timeStamp: 1030 });
    expect(onInput).toHaveBeenCalledTimes(1);
    expect(onEdit).toHaveBeenCalledTimes(1);
    const patch = onEdit.mock.calls[0][0] as InkPatch & { addStroke: { samples: unknown[] } };
    expect(patch).toMatchObject({ clientEditId: 'n-draw-id-2', addStroke: { id: 'n-draw-id-1', pointerType: 'pen', surface: { width: 300, height: 280 } } });
    expect(patch.addStroke.samples).toEqual([
      { x: 10.12, y: 20, elapsedMs: 0, pressure: 0.5 },
      { x: 11, y: 21, elapsedMs: 8, pressure: 0.5 },
      { x: 12, y: 22, elapsedMs: 16, pressure: 0.5 },
      { x: 14, y: 24, elapsedMs: 30, pressure: 0.5 },
    ]);
    expect(status()).toBe('Saving 1 ink edit…');
    expect(paper.querySelector('.pending-stroke')?.getAttribute('data-stroke-id')).toBe('n-draw-id-1');
  });

  it('keeps a stroke that failed to save, refuses to be flushed, and retries it with the same id', async () => {
    let flush: (() => Promise<void>) | null = null;
    const locked = { code: 'storage_locked', message: 'The store is busy.' };
    const answers = [() => Promise.reject(locked), () => Promise.resolve(null)];
    const { container, paper, onEdit, status } = await surface('n-retry', {
      registerFlush: (given) => {
        flush = given;
        return () => {};
      },
    });
    onEdit.mockImplementation(() => (answers.shift() as () => Promise<unknown>)());
    pointer(paper, 'pointerdown', { clientX: 10, clientY: 10, timeStamp: 0 });
    pointer(paper, 'pointerup', { clientX: 20, clientY: 10, timeStamp: 10 });
    await act(settle);
    expect(status()).toBe('Ink waiting to save');
    expect(paper.querySelectorAll('.pending-stroke')).toHaveLength(1);
    await expect((flush as unknown as () => Promise<void>)()).rejects.toBe('Your ink is waiting to save.');

    await act(async () => [...container.querySelectorAll('button')].find((entry) => entry.textContent === 'Retry save')?.click());
    await act(settle);
    expect(onEdit.mock.calls.map(([patch]) => patch.clientEditId)).toEqual(['n-retry-id-2', 'n-retry-id-2']);
    expect(status()).toBe('0 strokes preserved');
  });

  it('ends a stroke of 100,000 samples by itself until the pen is lifted', async () => {
    const { paper, onEdit, status } = await surface('n-long');
    pointer(paper, 'pointerdown', { clientX: 0, clientY: 0, timeStamp: 0 });
    const moves = Array.from({ length: inkLimits.strokePoints }, (_, at) => ({ clientX: at % 300, clientY: 5, timeStamp: at + 1 }));
    pointer(paper, 'pointermove', moves[moves.length - 1], moves);
    expect(status()).toBe('Lift the pen to continue');
    expect(onEdit).toHaveBeenCalledTimes(1);
    const patch = onEdit.mock.calls[0][0] as { addStroke: { samples: unknown[] } };
    expect(patch.addStroke.samples).toHaveLength(inkLimits.strokePoints - 1);
    pointer(paper, 'pointermove', { clientX: 3, clientY: 3, timeStamp: 200_000 });
    pointer(paper, 'pointerup', { clientX: 3, clientY: 3, timeStamp: 200_001 });
    expect(onEdit).toHaveBeenCalledTimes(1);
    expect(status()).toBe('Saving 1 ink edit…');
  });

  it('starts no gesture while 256 edits wait to be saved', async () => {
    const waiting = pendingInkQueueFor('n-full', never);
    for (let at = 0; at < inkLimits.entries; at += 1) waiting.enqueue({ clientEditId: `w${at}`, removeStrokeIds: [] });
    const { paper, onEdit, onInput, status } = await surface('n-full');
    pointer(paper, 'pointerdown', { clientX: 5, clientY: 5, timeStamp: 0 });
    pointer(paper, 'pointerup', { clientX: 6, clientY: 6, timeStamp: 10 });
    expect(onInput).not.toHaveBeenCalled();
    expect(onEdit).not.toHaveBeenCalled();
    expect(waiting.size).toBe(inkLimits.entries);
    expect(status()).toBe('Writing paused — waiting to save');
  });

  it('erases the strokes under the eraser, and sends nothing over bare paper', async () => {
    const stroke = { id: 'old', surface: { width: 300, height: 280 }, pointerType: 'pen', samples: [{ x: 5, y: 5, elapsedMs: 0, pressure: 0.5 }] };
    const cases: [string, boolean, string[][]][] = [
      ['over a stroke', true, [['old']]],
      ['over bare paper', false, []],
    ];
    for (const [what, overStroke, sent] of cases) {
      const { container, paper, onEdit, status } = await surface(`n-erase-${overStroke}`, { strokes: [stroke], activeStrokeIds: ['old'] });
      expect(status(), what).toBe('1 stroke preserved');
      const path = paper.querySelector('[data-stroke-id="old"]');
      document.elementFromPoint = () => (overStroke ? path : paper);
      await act(async () => [...container.querySelectorAll('button')].find((entry) => entry.textContent === 'Use eraser')?.click());
      pointer(paper, 'pointerdown', { clientX: 5, clientY: 5 });
      pointer(paper, 'pointermove', { clientX: 6, clientY: 5 });
      pointer(paper, 'pointerup', { clientX: 6, clientY: 5 });
      await settle();
      expect(onEdit.mock.calls.map(([patch]) => (patch as { removeStrokeIds: string[] }).removeStrokeIds), what).toEqual(sent);
    }
  });
});
