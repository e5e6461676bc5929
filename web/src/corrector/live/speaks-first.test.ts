import { describe, expect, it } from 'vitest';
import { SPEAKS_FIRST_GAP_MS, SpeaksFirst, WORKING_TURN_DUE_MS } from './speaks-first';
import type { TabRow } from './tab-reports';

const row = (mark: string, text = `x=${mark}`, state: TabRow['state'] = 'read'): TabRow => ({ state, text, mark });

describe('Kelvra speaking first', () => {
  it('speaks of a wrong line she has not seen, once, and only when neither side is busy', () => {
    const first = new SpeaksFirst();
    first.rows('t1', [row('given')]);
    expect(first.next(0, false)).toBe('given');
    first.rows('t1', [row('given'), row('wrong', 'x=3', 'unread')]);
    expect(first.next(0, false)).toBeNull();
    first.rows('t1', [row('given'), row('wrong', 'x=3')]);
    expect(first.next(0, true)).toBeNull();
    expect(first.next(0, false)).toBe('wrong');
    // The same line reported again is not new.
    first.rows('t1', [row('given'), row('wrong', 'x=3')]);
    expect(first.next(0, false)).toBeNull();
  });

  it('takes what a tab shows when it first reports as seen, unless it is a first line', () => {
    const first = new SpeaksFirst();
    first.rows('old', [row('given'), row('wrong')]);
    expect(first.next(0, false)).toBeNull();
    first.rows('new', [row('wrong')]);
    expect(first.next(0, false)).toBe('wrong');
  });

  it('leaves 20 seconds after she last spoke', () => {
    const first = new SpeaksFirst();
    first.spoke(1000);
    first.rows('t1', [row('given')]);
    expect(first.next(1000 + SPEAKS_FIRST_GAP_MS - 1, false)).toBeNull();
    expect(first.next(1000 + SPEAKS_FIRST_GAP_MS, false)).toBe('given');
  });

  it('is due after a minute of work since the last exchange, which takes what was waiting', () => {
    const first = new SpeaksFirst();
    first.working(5000);
    first.working(30_000);
    expect(first.next(5000 + WORKING_TURN_DUE_MS - 1, false)).toBeNull();
    expect(first.next(5000 + WORKING_TURN_DUE_MS, false)).toBe('working');
    expect(first.next(5000 + 2 * WORKING_TURN_DUE_MS, false)).toBeNull();

    first.working(200_000);
    first.rows('t1', [row('given')]);
    first.exchanged();
    expect(first.next(200_000 + WORKING_TURN_DUE_MS, false)).toBeNull();
  });
});
