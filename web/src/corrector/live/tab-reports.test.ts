import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TabLink, TabMessageType } from './desk-messages';
import {
  FINISH_WAIT_MS,
  POINTED_TEXT_MAX_CHARACTERS,
  SELECTION_TOLD_AFTER_MS,
  SETTLE_WAIT_MS,
  TAB_ROWS_MAX,
  TabReporter,
  WORKING_TOLD_EVERY_MS,
} from './tab-reports';

function recordingLink() {
  const told: Array<{ type: TabMessageType; fields: Record<string, unknown> }> = [];
  const link: TabLink = { tell: (type, fields = {}) => void told.push({ type, fields }), hear: () => () => {} };
  return { link, told, types: () => told.map((message) => message.type) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('what a desk tab reports', () => {
  it('cuts its rows at 600 and what is pointed at at 400 characters', () => {
    const { link, told } = recordingLink();
    const reports = new TabReporter(link);
    reports.rows(Array.from({ length: TAB_ROWS_MAX + 5 }, (_, i) => ({ state: 'read' as const, text: `x=${i}` })));
    reports.pointed('ring', 'é'.repeat(POINTED_TEXT_MAX_CHARACTERS + 1));
    expect((told[0].fields.rows as unknown[]).length).toBe(TAB_ROWS_MAX);
    expect(told[1]).toEqual({ type: 'pointed', fields: { by: 'ring', text: 'é'.repeat(POINTED_TEXT_MAX_CHARACTERS) } });
  });

  it('tells a selection once it has been still for 250 ms, and an empty one never', () => {
    const { link, told } = recordingLink();
    const reports = new TabReporter(link);
    reports.pointed('selection', 'x');
    vi.advanceTimersByTime(SELECTION_TOLD_AFTER_MS - 1);
    reports.pointed('selection', 'x + 1');
    vi.advanceTimersByTime(SELECTION_TOLD_AFTER_MS - 1);
    expect(told).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(told).toEqual([{ type: 'pointed', fields: { by: 'selection', text: 'x + 1' } }]);
    reports.pointed('selection', '  ');
    vi.advanceTimersByTime(SELECTION_TOLD_AFTER_MS);
    expect(told).toHaveLength(1);
    // The desk took what was pointed at: a selection still settling is dropped.
    reports.pointed('selection', 'y');
    reports.hear('unpoint', {});
    vi.advanceTimersByTime(SELECTION_TOLD_AFTER_MS);
    expect(told).toHaveLength(1);
  });

  it('tells that the student is writing at most every 5 seconds', () => {
    let now = 0;
    const { link, types } = recordingLink();
    const reports = new TabReporter(link, () => now);
    for (const at of [0, 1000, WORKING_TOLD_EVERY_MS - 1, WORKING_TOLD_EVERY_MS, WORKING_TOLD_EVERY_MS + 10, 2 * WORKING_TOLD_EVERY_MS]) {
      now = at;
      reports.working();
    }
    expect(types()).toEqual(['working', 'working', 'working']);
  });
});

describe('finishing and settling when the desk asks', () => {
  it.each([
    ['finish', FINISH_WAIT_MS, 'finished'],
    ['settle', SETTLE_WAIT_MS, 'settled'],
  ] as const)('%s waits for pending work at most %i ms', async (ask, most, answer) => {
    const { link, types } = recordingLink();
    const reports = new TabReporter(link);
    void reports.hold(new Promise(() => {}));
    reports.hear(ask, {});
    await vi.advanceTimersByTimeAsync(most - 1);
    expect(types()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(types()).toEqual([answer]);
  });

  it('answers as soon as the pending work is done, failed work included', async () => {
    const { link, types } = recordingLink();
    const reports = new TabReporter(link);
    let fail: (reason: unknown) => void = () => {};
    const saving = reports.hold(new Promise((_, reject) => (fail = reject)));
    saving.catch(() => undefined);
    reports.hear('settle', {});
    await vi.advanceTimersByTimeAsync(100);
    expect(types()).toEqual([]);
    fail(new Error('store_failed'));
    await vi.advanceTimersByTimeAsync(0);
    expect(types()).toEqual(['settled']);
    // Nothing pending: the answer comes at once.
    reports.hear('finish', {});
    await vi.advanceTimersByTimeAsync(0);
    expect(types()).toEqual(['settled', 'finished']);
  });

  it('passes the desk’s lit line and block to the screens, and tells unlit once', () => {
    const { link, types } = recordingLink();
    const reports = new TabReporter(link);
    const lit: Array<number | null> = [];
    const blocks: string[] = [];
    reports.listen({ lit: (line) => lit.push(line), block: (block) => blocks.push(block) });
    reports.hear('lit', { line: 3 });
    reports.hear('lit', { line: 'three' });
    reports.hear('block', { block: 'b7' });
    expect(lit).toEqual([3, null]);
    expect(blocks).toEqual(['b7']);
    reports.hear('lit', { line: 2 });
    reports.unlit();
    reports.unlit();
    expect(types()).toEqual(['unlit']);
    expect(lit).toEqual([3, null, 2, null]);
    expect(reports.lit).toBeNull();
  });
});
