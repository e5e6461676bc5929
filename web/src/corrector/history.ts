// The history behind the corrector's places, and the three ways screens move
// through it: go_to, go_back and go_home.
import { readTabHistory, writeTabHistory, type TabHistory as StoredTabHistory } from '../storage/disk';
import { EMPTY_CATALOGUE, readPlace, type Destination, type Place, type PlaceCatalogue } from './place';

export interface PlaceHistory {
  // The state of the current entry as stored (nothing when none was stored).
  state(): unknown;
  push(place: Place): void;
  replace(place: Place): void;
  back(): void;
  go(delta: number): void;
  // The callback receives the state of every entry the history moves to.
  listen(callback: (state: unknown) => void): () => void;
}

// The browser's own history, for a corrector running in its own window.
export class WindowHistory implements PlaceHistory {
  constructor(private readonly view: Window = window) {}

  state(): unknown {
    return this.view.history.state;
  }

  push(place: Place): void {
    this.view.history.pushState(place, '');
  }

  replace(place: Place): void {
    this.view.history.replaceState(place, '');
  }

  back(): void {
    this.view.history.back();
  }

  go(delta: number): void {
    this.view.history.go(delta);
  }

  listen(callback: (state: unknown) => void): () => void {
    const onPop = (event: PopStateEvent) => callback(event.state);
    this.view.addEventListener('popstate', onPop);
    return () => this.view.removeEventListener('popstate', onPop);
  }
}

// A desk tab's id, as its address names it.
export const DESK_TAB_ID = /^[\w-]{1,80}$/;

export interface DeskTabAddress {
  tab: string;
  // The place the desk opened the tab on, when it named one.
  place: unknown;
}

// The corrector runs as a tab of the live session's desk when its address
// carries a `tab` key with a tab id; `place` holds where to start, as JSON.
export function deskTabOf(search: string): DeskTabAddress | null {
  const query = new URLSearchParams(search);
  const tab = query.get('tab');
  if (tab === null || !DESK_TAB_ID.test(tab)) return null;
  let place: unknown = null;
  const text = query.get('place');
  if (text !== null) {
    try {
      const value: unknown = JSON.parse(text);
      place = typeof value === 'object' && value !== null && !Array.isArray(value) ? { ...value, depth: 0 } : null;
    } catch {
      place = null;
    }
  }
  return { tab, place };
}

// The history of a desk tab: its own list of places, kept in the session's
// storage under the tab's id so that a reloaded tab is where it was. The
// window's history belongs to the desk around it.
export class TabHistory implements PlaceHistory {
  private stored: StoredTabHistory;
  private readonly listeners = new Set<(state: unknown) => void>();

  constructor(
    private readonly tab: string,
    start: unknown = null,
  ) {
    this.stored = readTabHistory(tab) ?? { stack: [start], at: 0 };
  }

  state(): unknown {
    return this.stored.stack[this.stored.at];
  }

  push(place: Place): void {
    const { stack, at } = this.stored;
    this.keep({ stack: [...stack.slice(0, at + 1), place], at: at + 1 });
  }

  replace(place: Place): void {
    const stack = [...this.stored.stack];
    stack[this.stored.at] = place;
    this.keep({ stack, at: this.stored.at });
  }

  back(): void {
    this.go(-1);
  }

  // Moves within the list; a move that changes nothing is not reported.
  go(delta: number): void {
    const { stack, at } = this.stored;
    const next = Math.min(stack.length - 1, Math.max(0, at + Math.trunc(delta)));
    if (next === at) return;
    this.keep({ stack, at: next });
    const state = this.state();
    queueMicrotask(() => {
      for (const listener of [...this.listeners]) listener(state);
    });
  }

  listen(callback: (state: unknown) => void): () => void {
    this.listeners.add(callback);
    return () => this.listeners.delete(callback);
  }

  private keep(next: StoredTabHistory): void {
    this.stored = next;
    writeTabHistory(this.tab, next);
  }
}
// The entry an overlay holds over the current place while it is shown.
export interface HeldEntry {
  // Pushes the entry again after going back took it away (the overlay
  // stays, only part of it closed).
  restore(): void;
  // Takes the entry away (the history's back) and stops holding it; settles
  // once the history has reported the move, whose report changes no place.
  remove(): Promise<void>;
}

// One overlay's hold on its entry, as the navigation sees it.
interface Holder {
  // Whether the entry is still in the history.
  present(): boolean;
  // The history moved off the entry.
  report(state: unknown): void;
}

// Two places are the same place when they hold the same keys and values.
function same_place(a: Place, b: Place): boolean {
  const sorted = (place: Place) => JSON.stringify(Object.entries(place).sort(([x], [y]) => (x < y ? -1 : x > y ? 1 : 0)));
  return sorted(a) === sorted(b);
}

// A removal whose report never comes (a history that did not move) stops
// waiting after this long.
const REMOVAL_WAIT_MS = 1000;

export interface NavigationOptions {
  catalogue?: PlaceCatalogue;
  // A desk tab has no home of its own to fall back to at the bottom of its history.
  inDeskTab?: boolean;
}

// Holds the current place and keeps it in step with the history: a move made
// here is written to the history at once, a move the history reports (back,
// forward) is read back through readPlace.
export class Navigation {
  private current: Place;
  private readonly catalogue: PlaceCatalogue;
  private readonly inDeskTab: boolean;
  private readonly listeners = new Set<(place: Place) => void>();
  private readonly holders = new Set<Holder>();
  private readonly stopListening: () => void;

  constructor(
    private readonly history: PlaceHistory,
    options: NavigationOptions = {},
  ) {
    this.catalogue = options.catalogue ?? EMPTY_CATALOGUE;
    this.inDeskTab = options.inDeskTab ?? false;
    this.current = readPlace(history.state(), this.catalogue);
    this.stopListening = history.listen((state) => {
      // A report made while an overlay holds an entry is the overlay's, unless
      // the move went past it (home from under an entry): then every held
      // entry is gone and the place moves too.
      const holder = [...this.holders].at(-1);
      if (!holder) {
        this.settle(readPlace(state, this.catalogue));
        return;
      }
      holder.report(state);
      const place = readPlace(state, this.catalogue);
      if (same_place(place, this.current)) return;
      for (const other of [...this.holders].reverse()) if (other.present()) other.report(state);
      this.settle(place);
    });
  }

  get place(): Place {
    return this.current;
  }

  subscribe(listener: (place: Place) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  dispose(): void {
    this.stopListening();
    this.listeners.clear();
  }

  go_to(destination: Destination, replace = false): void {
    const depth = replace ? this.current.depth : this.current.depth + 1;
    const place = { ...destination, depth } as Place;
    if (replace) this.history.replace(place);
    else this.history.push(place);
    this.settle(place);
  }

  // The screen's own back and home leave the place, past any entry an
  // overlay holds over it (the overlay closes with it); the system's back
  // takes only the overlay's entry.
  go_back(): void {
    if (this.current.depth > 0) this.history.go(-1 - this.heldEntries());
    else if (!this.inDeskTab) this.go_to({ screen: 'home' }, true);
  }

  go_home(): void {
    if (this.current.depth > 0) this.history.go(-this.current.depth - this.heldEntries());
    else if (this.current.screen !== 'home' && !this.inDeskTab) this.go_to({ screen: 'home' }, true);
  }

  private heldEntries(): number {
    return [...this.holders].filter((holder) => holder.present()).length;
  }

  // An overlay that holds a history entry of its own (the introduction): the
  // entry, marked with `mark`, is pushed over the current place, and every
  // report of the history while it is held goes to the overlay instead of
  // moving the place. Going back calls `onBack`; the entry is gone then.
  holdEntry(mark: string, onBack: () => void): HeldEntry {
    let present = true;
    let removal: (() => void) | null = null;
    const push = () => {
      this.history.push({ ...this.current, overlay: mark } as unknown as Place);
      present = true;
    };
    const release = () => {
      this.holders.delete(holder);
      const settled = removal;
      removal = null;
      settled?.();
    };
    const holder: Holder = {
      present: () => present,
      report: () => {
        present = false;
        if (removal) release();
        else onBack();
      },
    };
    this.holders.add(holder);
    push();
    return {
      restore: () => {
        if (!present && this.holders.has(holder)) push();
      },
      remove: () =>
        new Promise<void>((resolve) => {
          if (!present || !this.holders.has(holder)) {
            this.holders.delete(holder);
            resolve();
            return;
          }
          removal = resolve;
          setTimeout(() => removal === resolve && release(), REMOVAL_WAIT_MS);
          this.history.back();
        }),
    };
  }

  private settle(place: Place): void {
    this.current = place;
    for (const listener of [...this.listeners]) listener(place);
  }
}
