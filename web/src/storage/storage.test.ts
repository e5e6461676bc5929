// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  KEYS,
  SYNCED_KEYS,
  browserKey,
  installAccountValuesBridge,
  pendingAccountWrites,
  readLessonPages,
  readLiveShare,
  readPathWidth,
  readPen,
  readSideWidth,
  readEntryWidth,
  readToolsWidth,
  readTabHistory,
  setAppearance,
  switchAccountValues,
  tidyNotices,
  writeLocalValue,
  type AccountValuesBridge,
} from './disk';
import { readLocal, writeLocal } from './guarded';
import { paintInitialColorMode } from '../startup/prepaint';

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  installAccountValuesBridge(null);
  vi.restoreAllMocks();
});

describe('stored preferences', () => {
  it.each([
    [KEYS.sideWidth, '500', readSideWidth, 360],
    [KEYS.sideWidth, 'abc', readSideWidth, 248],
    [KEYS.sideWidth, null, readSideWidth, 248],
    [KEYS.sideWidth, '210.6', readSideWidth, 211],
    [KEYS.pathWidth, null, readPathWidth, 340],
    [KEYS.pathWidth, 'abc', readPathWidth, 248],
    [KEYS.pathWidth, '100', readPathWidth, 200],
    [KEYS.toolsWidth, '600', readToolsWidth, 420],
    [KEYS.toolsWidth, '500', readToolsWidth, 500],
    [KEYS.entryWidth, '400', readEntryWidth, 400],
    [KEYS.entryWidth, '441', readEntryWidth, 420],
    [KEYS.liveShare, '0.9', readLiveShare, 0.66],
    [KEYS.liveShare, '0', readLiveShare, 0.42],
    [KEYS.liveShare, '-1', readLiveShare, 0.42],
    [KEYS.liveShare, '0.1', readLiveShare, 0.25],
    [KEYS.pen, 'bv', readPen, 'bv'],
    [KEYS.pen, 'xx', readPen, 'mi'],
  ])('%s stored as %j reads as %j', (key, stored, read, expected) => {
    writeLocal(key, stored);
    expect((read as () => unknown)()).toBe(expected);
  });

  it('reads storage that refuses as absent and skips refused writes', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(readSideWidth()).toBe(248);
    expect(() => writeLocal(KEYS.pen, 'bv')).not.toThrow();
    expect(() => paintInitialColorMode()).not.toThrow();
  });

  it('reads lesson pages, old plain texts included', () => {
    writeLocal(KEYS.lessonPages, JSON.stringify({ a: 'fracoes', b: { theme: 't', lesson: 'l' }, c: 3 }));
    expect(readLessonPages()).toEqual({ a: { theme: 'fracoes' }, b: { theme: 't', lesson: 'l' } });
  });

  it('uses a tab history only when its place is inside its stack', () => {
    sessionStorage.setItem('kelvra-tab-1', JSON.stringify({ stack: ['a', 'b'], at: 1 }));
    sessionStorage.setItem('kelvra-tab-2', JSON.stringify({ stack: ['a'], at: 1 }));
    sessionStorage.setItem('kelvra-tab-3', JSON.stringify({ stack: [], at: 0 }));
    expect(readTabHistory('1')).toEqual({ stack: ['a', 'b'], at: 1 });
    expect([readTabHistory('2'), readTabHistory('3'), readTabHistory('4')]).toEqual([null, null, null]);
  });

  it('keeps the thirty newest notices of the last sixty days', () => {
    const now = Date.UTC(2024, 5, 1);
    const day = 86_400_000;
    const notice = (i: number, age: number) => ({
      id: `n${i}`, kind: 'update', title: 't', text: 'x', action: { label: 'l', to: '/' }, at: now - age, read: false,
    });
    const list = [...Array.from({ length: 35 }, (_, i) => notice(i, i * 1000)), notice(99, 61 * day), { id: 'bad' }];
    const kept = tidyNotices(list, now);
    expect(kept).toHaveLength(30);
    expect(kept[0].id).toBe('n0');
    expect(kept.map((n) => n.id)).not.toContain('n99');
  });

  it('moves the older browser key and otherwise makes one', () => {
    const older = 'A'.repeat(43);
    writeLocal(KEYS.olderBrowserKey, older);
    expect(browserKey()).toBe(older);
    expect(readLocal(KEYS.olderBrowserKey)).toBeNull();
    localStorage.clear();
    const made = browserKey();
    expect(made).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(browserKey()).toBe(made);
  });
});

describe('the pre-paint colour mode', () => {
  it.each([
    ['dark', 'light', 'dark'],
    [null, 'dark', 'dark'],
    [null, null, 'light'],
  ])('appearance %j and colour mode %j paint %s', (appearance, colorMode, painted) => {
    writeLocal(KEYS.appearance, appearance);
    writeLocal(KEYS.colorMode, colorMode);
    paintInitialColorMode();
    expect(document.documentElement.getAttribute('data-color-mode')).toBe(painted);
    expect(document.documentElement.style.colorScheme).toBe(painted);
  });

  it('setting the appearance to system removes the key, so the notebook mode shows', () => {
    writeLocal(KEYS.colorMode, 'dark');
    setAppearance('light');
    expect(readLocal(KEYS.appearance)).toBe('light');
    setAppearance('system');
    expect(readLocal(KEYS.appearance)).toBeNull();
    paintInitialColorMode();
    expect(document.documentElement.getAttribute('data-color-mode')).toBe('dark');
  });
});

describe('copying synced keys to the account', () => {
  let writes: { account: string; values: Record<string, string | null>; first: boolean }[];
  let answer: unknown;
  let readAnswer: unknown;

  beforeEach(() => {
    writes = [];
    answer = { ok: true };
    readAnswer = undefined;
    const bridge: AccountValuesBridge = {
      read: async () => readAnswer as never,
      write: async (account, values, first) => {
        writes.push({ account, values, first });
        if (answer instanceof Error) throw answer;
        return answer;
      },
    };
    installAccountValuesBridge(bridge);
  });

  it('sends changed synced values only, and an unchanged one only while it is pending', async () => {
    writeLocal(KEYS.localAccount, 'acc');
    writeLocalValue(KEYS.voice, 'rex');
    writeLocalValue(KEYS.pen, 'bv');
    await pendingAccountWrites();
    writeLocalValue(KEYS.voice, 'rex');
    await pendingAccountWrites();
    expect(writes).toEqual([{ account: 'acc', values: { [KEYS.voice]: 'rex' }, first: false }]);

    answer = { ok: false };
    writeLocalValue(KEYS.voice, 'eve');
    await pendingAccountWrites();
    expect(JSON.parse(readLocal(KEYS.accountPending)!)).toEqual({ acc: [KEYS.voice] });
    writeLocalValue(KEYS.voice, 'eve');
    answer = { ok: true };
    expect(await switchAccountValues('acc')).toBe('same');
    await pendingAccountWrites();
    expect(writes.slice(2)).toEqual([
      { account: 'acc', values: { [KEYS.voice]: 'eve' }, first: false },
      { account: 'acc', values: { [KEYS.voice]: 'eve' }, first: false },
    ]);
    expect(readLocal(KEYS.accountPending)).toBeNull();
  });

  it('keeps a rejected write pending', async () => {
    writeLocal(KEYS.localAccount, 'acc');
    answer = new Error('offline');
    writeLocalValue(KEYS.map, '[]');
    await pendingAccountWrites();
    expect(JSON.parse(readLocal(KEYS.accountPending)!)).toEqual({ acc: [KEYS.map] });
  });

  it('clears synced keys on signing out and keeps the others', async () => {
    writeLocal(KEYS.localAccount, 'acc');
    for (const key of SYNCED_KEYS) writeLocal(key, 'v');
    writeLocal(KEYS.locale, 'pt-BR');
    writeLocal(KEYS.sideWidth, '300');
    expect(await switchAccountValues('')).toBe('cleared');
    expect(SYNCED_KEYS.map(readLocal).every((value) => value === null)).toBe(true);
    expect([readLocal(KEYS.localAccount), readLocal(KEYS.locale), readLocal(KEYS.sideWidth)]).toEqual([null, 'pt-BR', '300']);
  });

  it('moves values made while signed out to the account', async () => {
    writeLocal(KEYS.voice, 'rex');
    readAnswer = { account: 'acc', moved: true, values: {} };
    expect(await switchAccountValues('acc')).toBe('moved');
    await pendingAccountWrites();
    expect(writes).toHaveLength(1);
    expect(writes[0].first).toBe(true);
    expect(writes[0].values[KEYS.voice]).toBe('rex');
    expect(writes[0].values[KEYS.map]).toBeNull();
    expect(Object.keys(writes[0].values)).toEqual([...SYNCED_KEYS]);
    expect(readLocal(KEYS.localAccount)).toBe('acc');
  });

  it.each([
    [{ account: 'acc', values: { 'kelvra-voz': 'rex' } }, 'loaded', 0],
    [{ account: 'acc', moved: true, values: { 'kelvra-voz': 'rex' } }, 'moved_loaded', 1],
  ])('loads the values of another account from %j', async (read, outcome, firstWrites) => {
    writeLocal(KEYS.localAccount, 'old');
    writeLocal(KEYS.map, '[1]');
    readAnswer = read;
    expect(await switchAccountValues('acc')).toBe(outcome);
    await pendingAccountWrites();
    expect([readLocal(KEYS.voice), readLocal(KEYS.map), readLocal(KEYS.localAccount)]).toEqual(['rex', null, 'acc']);
    expect(writes.filter((w) => w.first && Object.keys(w.values).length === 0)).toHaveLength(firstWrites);
  });

  it.each([
    [{ none: true, account: 'acc' }],
    [{ account: 'other' }],
  ])('answers unknown and changes nothing for %j', async (read) => {
    writeLocal(KEYS.voice, 'rex');
    readAnswer = read;
    expect(await switchAccountValues('acc')).toBe('unknown');
    expect(readLocal(KEYS.voice)).toBe('rex');
    installAccountValuesBridge(null);
    expect(await switchAccountValues('acc')).toBe('unknown');
  });
});
