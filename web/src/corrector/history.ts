// The history behind the corrector's places, and the three ways screens move
// through it: go_to, go_back and go_home.
import { EMPTY_CATALOGUE, read_place, type Destination, type Place, type PlaceCatalogue } from './place';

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

export interface NavigationOptions {
  catalogue?: PlaceCatalogue;
  // A desk tab has no home of its own to fall back to at the bottom of its history.
  inDeskTab?: boolean;
}

// Holds the current place and keeps it in step with the history: a move made
// here is written to the history at once, a move the history reports (back,
// forward) is read back through read_place.
export class Navigation {
  private current: Place;
  private readonly catalogue: PlaceCatalogue;
  private readonly inDeskTab: boolean;
  private readonly listeners = new Set<(place: Place) => void>();
  private readonly stopListening: () => void;

  constructor(
    private readonly history: PlaceHistory,
    options: NavigationOptions = {},
  ) {
    this.catalogue = options.catalogue ?? EMPTY_CATALOGUE;
    this.inDeskTab = options.inDeskTab ?? false;
    this.current = read_place(history.state(), this.catalogue);
    this.stopListening = history.listen((state) => this.settle(read_place(state, this.catalogue)));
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

  go_back(): void {
    if (this.current.depth > 0) this.history.back();
    else if (!this.inDeskTab) this.go_to({ screen: 'home' }, true);
  }

  go_home(): void {
    if (this.current.depth > 0) this.history.go(-this.current.depth);
    else if (this.current.screen !== 'home' && !this.inDeskTab) this.go_to({ screen: 'home' }, true);
  }

  private settle(place: Place): void {
    this.current = place;
    for (const listener of [...this.listeners]) listener(place);
  }
}
