// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { Navigation, WindowHistory, type PlaceHistory } from './history';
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

  it('starts from the history state as read_place reads it', () => {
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
