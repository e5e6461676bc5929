// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { Navigation, TabHistory, WindowHistory, deskTabOf, type PlaceHistory } from './history';
import type { Destination, Place } from './place';

// A history in memory that reports moves at once, as the browser reports
// them later.
class MemoryHistory implements PlaceHistory {
  entries: unknown[];
  at = 0;
  private callback: ((state: unknown) => void) | null = null;

  constructor(...entries: unknown[]) {
    this.entries = entries.length > 0 ? entries : [null];
    this.at = this.entries.length - 1;
  }
  state() {
    return this.entries[this.at];
  }
  push(place: Place) {
    this.entries.splice(this.at + 1, Infinity, place);
    this.at++;
  }
  replace(place: Place) {
    this.entries[this.at] = place;
  }
  back() {
    this.go(-1);
  }
  go(delta: number) {
    this.at = Math.min(Math.max(this.at + delta, 0), this.entries.length - 1);
    this.callback?.(this.state());
  }
  listen(callback: (state: unknown) => void) {
    this.callback = callback;
    return () => (this.callback = null);
  }
}

const notebook: Destination = { screen: 'notebook' };
const page: Destination = { screen: 'page', notebookId: 'n1' };
const reading: Destination = { screen: 'reading', notebookId: 'n1' };

describe('navigation', () => {
  it('gives a push one more depth than the current place and a replace the same', () => {
    const history = new MemoryHistory();
    const navigation = new Navigation(history);
    const seen: Place[] = [];
    navigation.subscribe((place) => seen.push(place));

    navigation.go_to(notebook);
    navigation.go_to(page);
    navigation.go_to(reading, true);
    navigation.go_to(page);

    expect(seen.map((place) => [place.screen, place.depth])).toEqual([
      ['notebook', 1],
      ['page', 2],
      ['reading', 2],
      ['page', 3],
    ]);
    expect(history.entries).toEqual([
      null,
      { screen: 'notebook', depth: 1 },
      { screen: 'reading', depth: 2, notebookId: 'n1' },
      { screen: 'page', depth: 3, notebookId: 'n1' },
    ]);
  });

  it('reads every reported state back into a place', () => {
    const history = new MemoryHistory();
    const navigation = new Navigation(history);
    navigation.go_to(notebook);
    navigation.go_to(page);
    navigation.go_back();
    expect(navigation.place).toEqual({ screen: 'notebook', depth: 1 });
    history.go(1);
    expect(navigation.place).toEqual({ screen: 'page', depth: 2, notebookId: 'n1' });
    navigation.go_home();
    expect(history.at).toBe(0);
    expect(navigation.place).toEqual({ screen: 'home', depth: 0 });
  });

  it.each([
    ['go_back at depth 0 on notebook replaces it by home', 'go_back', false, { screen: 'home', depth: 0 }],
    ['go_home at depth 0 on notebook replaces it by home', 'go_home', false, { screen: 'home', depth: 0 }],
    ['go_back at depth 0 in a desk tab stays', 'go_back', true, { screen: 'notebook', depth: 0 }],
    ['go_home at depth 0 in a desk tab stays', 'go_home', true, { screen: 'notebook', depth: 0 }],
  ] as const)('%s', (_name, move, inDeskTab, expected) => {
    const history = new MemoryHistory({ screen: 'notebook', depth: 0 });
    const navigation = new Navigation(history, { inDeskTab });
    navigation[move]();
    expect(navigation.place).toEqual(expected);
    expect(history.entries).toEqual([expected]);
  });

  it('starts from the history state as readPlace reads it', () => {
    const navigation = new Navigation(new MemoryHistory({ screen: 'page', depth: 4 }));
    expect(navigation.place).toEqual({ screen: 'home', depth: 0 });
  });
});

describe('WindowHistory', () => {
  it('keeps places in the browser history and hands popped states on', () => {
    const history = new WindowHistory();
    const place: Place = { screen: 'notebook', depth: 1, filter: 'clean' };
    history.push(place);
    expect(window.history.state).toEqual(place);
    history.replace({ screen: 'home', depth: 1 });
    expect(history.state()).toEqual({ screen: 'home', depth: 1 });

    const popped: unknown[] = [];
    const stop = history.listen((state) => popped.push(state));
    window.dispatchEvent(new PopStateEvent('popstate', { state: place }));
    stop();
    window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
    expect(popped).toEqual([place]);
  });
});

describe('TabHistory', () => {
  afterEach(() => sessionStorage.clear());
  const notebook: Place = { screen: 'notebook', depth: 1 };
  const page: Place = { screen: 'page', depth: 2, notebookId: 'n1' };
  const microtask = () => new Promise<void>((resolve) => queueMicrotask(resolve));

  it('starts from the place in the address, at depth 0', () => {
    expect(deskTabOf('?tab=t1&place=%7B%22screen%22%3A%22write%22%2C%22depth%22%3A3%7D')).toEqual({
      tab: 't1',
      place: { screen: 'write', depth: 0 },
    });
    expect(deskTabOf('?tab=t1&place=nonsense')).toEqual({ tab: 't1', place: null });
    expect(deskTabOf(`?tab=${'t'.repeat(81)}`)).toBeNull();
    expect(deskTabOf('?place=%7B%7D')).toBeNull();
  });

  it('goes back and forward, telling its listeners after the move, and keeps where it is', async () => {
    const history = new TabHistory('t1', { screen: 'home', depth: 0 });
    const told: unknown[] = [];
    history.listen((state) => told.push(state));
    history.push(notebook);
    history.push(page);
    history.back();
    expect(told).toEqual([]);
    await microtask();
    expect(told).toEqual([notebook]);
    history.go(1);
    await microtask();
    expect(told).toEqual([notebook, page]);
    // Past the end nothing moves and nothing is told.
    history.go(5);
    await microtask();
    expect(told).toHaveLength(2);

    // A push after going back drops what lay ahead; a reloaded tab is there.
    history.go(-2);
    history.push(page);
    const reloaded = new TabHistory('t1', { screen: 'write', depth: 0 });
    expect(reloaded.state()).toEqual(page);
    reloaded.back();
    expect(reloaded.state()).toEqual({ screen: 'home', depth: 0 });
    reloaded.go(1);
    reloaded.go(1);
    expect(reloaded.state()).toEqual(page);
  });

  it.each([
    ['an empty stack', { stack: [], at: 0 }],
    ['a position outside it', { stack: [notebook], at: 1 }],
    ['a fractional position', { stack: [notebook, page], at: 0.5 }],
    ['no stack at all', [notebook]],
  ])('reads a stored value with %s as none', (_name, stored) => {
    sessionStorage.setItem('kelvra-tab-t2', JSON.stringify(stored));
    const history = new TabHistory('t2', { screen: 'write', depth: 0 });
    expect(history.state()).toEqual({ screen: 'write', depth: 0 });
  });

  it('moves a desk tab through its own history with the navigation', async () => {
    const history = new TabHistory('t3', null);
    const navigation = new Navigation(history, { inDeskTab: true });
    navigation.go_to({ screen: 'notebook' });
    navigation.go_back();
    await microtask();
    expect(navigation.place).toEqual({ screen: 'home', depth: 0 });
    // At the bottom of a desk tab there is no home to replace it by.
    navigation.go_back();
    expect(JSON.parse(sessionStorage.getItem('kelvra-tab-t3')!)).toEqual({ stack: [null, notebook], at: 0 });
  });
});

describe('an entry held by an overlay', () => {
  it('is pushed over the place; going back is the overlay\'s, and restoring pushes it again', () => {
    const history = new MemoryHistory({ screen: 'notebook', depth: 1 });
    const navigation = new Navigation(history);
    const seen: Place[] = [];
    navigation.subscribe((place) => seen.push(place));
    let backs = 0;
    const entry = navigation.holdEntry('intro', () => (backs += 1));
    expect(history.state()).toEqual({ screen: 'notebook', depth: 1, overlay: 'intro' });
    history.back();
    expect([backs, seen, navigation.place]).toEqual([1, [], { screen: 'notebook', depth: 1 }]);
    entry.restore();
    expect(history.entries).toHaveLength(2);
  });

  it('is removed by going back, whose report moves no place; afterwards reports move places again', async () => {
    const history = new MemoryHistory(null, { screen: 'me', depth: 1 });
    const navigation = new Navigation(history);
    const seen: Place[] = [];
    navigation.subscribe((place) => seen.push(place));
    let backs = 0;
    const entry = navigation.holdEntry('intro', () => (backs += 1));
    await entry.remove();
    expect([history.at, backs, seen]).toEqual([1, 0, []]);
    history.back();
    expect(seen).toEqual([{ screen: 'home', depth: 0 }]);
  });

  it('is left by the screen\'s home and back, which move the place past it and close the overlay', async () => {
    const history = new MemoryHistory(null, { screen: 'me', depth: 1 }, { screen: 'notebook', depth: 2 });
    const navigation = new Navigation(history);
    const seen: Place[] = [];
    navigation.subscribe((place) => seen.push(place));
    let backs = 0;
    // The panel's own way: going back took the entry, so it stops holding it.
    const entry = navigation.holdEntry('entry', () => {
      backs += 1;
      void entry.remove();
    });
    navigation.go_home();
    expect([history.at, backs, navigation.place]).toEqual([0, 1, { screen: 'home', depth: 0 }]);
    // Nothing is held any longer: every later move is the screens' again.
    navigation.go_to(notebook);
    navigation.go_to(page);
    const again = navigation.holdEntry('entry', () => {
      backs += 1;
      void again.remove();
    });
    navigation.go_back();
    expect([backs, navigation.place]).toEqual([2, { screen: 'notebook', depth: 1 }]);
    navigation.go_back();
    expect(navigation.place).toEqual({ screen: 'home', depth: 0 });
    expect(seen.map((place) => place.screen)).toEqual(['home', 'notebook', 'page', 'notebook', 'home']);
  });

  it('once gone by going back, is not removed a second time', async () => {
    const history = new MemoryHistory(null, { screen: 'me', depth: 1 });
    const navigation = new Navigation(history);
    const entry = navigation.holdEntry('intro', () => {});
    history.back();
    await entry.remove();
    expect(history.at).toBe(1);
  });
});
