// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { KEYS } from '../storage/disk';
import { NoticeStore, type Notice } from './notices';

const DAY = 86_400_000;
const NOW = 1_800_000_000_000;

function notice(id: string, age: number, read = false): Notice {
  return { id, kind: 'lessons', title: id, text: '', action: { label: 'Open', to: 'notebook' }, at: NOW - age, read };
}

const stored = () => (JSON.parse(localStorage.getItem(KEYS.notices) ?? '[]') as Notice[]).map((n) => n.id);

afterEach(() => localStorage.clear());

describe('NoticeStore', () => {
  it('keeps the newest 30 of 40 stored notices', () => {
    const forty = Array.from({ length: 40 }, (_, i) => notice(`n${i}`, i * 1000));
    localStorage.setItem(KEYS.notices, JSON.stringify(forty));
    const store = new NoticeStore(() => NOW);
    expect(store.notices.map((n) => n.id)).toEqual(forty.slice(0, 30).map((n) => n.id));
  });

  it('drops a notice grown 61 days old at the next change, and stores the result', () => {
    let now = NOW;
    localStorage.setItem(KEYS.notices, JSON.stringify([notice('old', 59 * DAY), notice('recent', DAY)]));
    const store = new NoticeStore(() => now);
    expect(store.notices).toHaveLength(2);
    now += 2 * DAY;
    store.add([{ ...notice('new', 0), at: now }]);
    expect(store.notices.map((n) => n.id)).toEqual(['new', 'recent']);
    expect(stored()).toEqual(['new', 'recent']);
  });

  it('ignores ids already present, counts the unread and marks them read', () => {
    const store = new NoticeStore(() => NOW);
    const told = vi.fn();
    store.subscribe(told);
    store.add([notice('a', 2000), notice('b', 1000, true)]);
    store.add([{ ...notice('a', 0), title: 'again' }, notice('c', 0), notice('c', 0)]);
    expect(store.notices.map((n) => [n.id, n.title])).toEqual([
      ['c', 'c'],
      ['b', 'b'],
      ['a', 'a'],
    ]);
    expect(store.unread).toBe(2);

    store.markRead('a');
    expect(store.unread).toBe(1);
    store.markAllRead();
    expect(store.unread).toBe(0);
    expect(new NoticeStore(() => NOW).unread).toBe(0);
    expect(told).toHaveBeenCalledTimes(4);
  });
});
