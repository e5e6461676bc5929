// The map of ideas of the interface's edition: the map module, each idea and
// the search index, each loaded once and kept while the interface runs; and
// the pure rules of the map's drawing (which tiles a view needs, where the
// neighbours of the centre stand).
import { useEffect, useState, useSyncExternalStore } from 'react';
import { edition } from '../library/catalogue';
import { TILE_SIZE, type Idea, type IdeaLink, type MapModule, type MapTile, type SearchRow } from './model';

export { TILE_SIZE };

const EDITIONS: Record<'pt' | 'en', () => Promise<MapModule>> = {
  pt: () => import('../../content/map/pt/index'),
  en: () => import('../../content/map/en/index'),
};

export const DEFAULT_IDEA = 'fazer-o-mesmo-aos-dois-lados';

let pendingMap: Promise<MapModule> | null = null;
let loadedMapModule: MapModule | null = null;
const ideas = new Map<string, Promise<Idea | null>>();
const readIdeas = new Map<string, Idea | null>();
let pendingIndex: Promise<SearchRow[]> | null = null;
let loadedIndex: SearchRow[] | null = null;
const listeners = new Set<() => void>();
let version = 0;

function changed(): void {
  version += 1;
  for (const listener of [...listeners]) listener();
}

// The map module once loaded, else null.
export const loadedMap = (): MapModule | null => loadedMapModule;

export function loadMap(): Promise<MapModule> {
  if (pendingMap === null) {
    pendingMap = EDITIONS[edition()]().then((module) => {
      loadedMapModule = module;
      changed();
      return module;
    });
  }
  return pendingMap;
}

// The idea, or null when the edition has no such idea or its module fails.
export function loadIdea(id: string): Promise<Idea | null> {
  let load = ideas.get(id);
  if (load === undefined) {
    load = loadMap()
      .then((module) => (Object.hasOwn(module.ideias, id) ? module.ideias[id]() : null))
      .catch(() => null)
      .then((idea) => {
        readIdeas.set(id, idea);
        changed();
        return idea;
      });
    ideas.set(id, load);
  }
  return load;
}

export function loadSearchIndex(): Promise<SearchRow[]> {
  if (pendingIndex === null) {
    pendingIndex = loadMap()
      .then((module) => module.busca())
      .catch(() => [] as SearchRow[])
      .then((rows) => {
        loadedIndex = rows;
        changed();
        return rows;
      });
  }
  return pendingIndex;
}

// A missing tile, or one whose module fails, is skipped (null).
export async function loadTile(key: string): Promise<MapTile | null> {
  const module = await loadMap();
  if (!Object.hasOwn(module.mosaicos, key)) return null;
  return module.mosaicos[key]().catch(() => null);
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};
const useVersion = () => useSyncExternalStore(subscribe, () => version);

export function useMap(): MapModule | undefined {
  useVersion();
  useEffect(() => {
    loadMap().catch(() => {});
  }, []);
  return loadedMapModule ?? undefined;
}

// Undefined while loading, null for an unknown idea.
export function useIdea(id: string | null | undefined): Idea | null | undefined {
  useVersion();
  useEffect(() => {
    if (id) void loadIdea(id);
  }, [id]);
  if (!id) return undefined;
  return readIdeas.has(id) ? readIdeas.get(id) : undefined;
}

export function useSearchIndex(enabled = true): SearchRow[] | undefined {
  useVersion();
  useEffect(() => {
    if (enabled) void loadSearchIndex();
  }, [enabled]);
  return loadedIndex ?? undefined;
}

export function useTiles(keys: readonly string[]): MapTile[] {
  const [tiles, setTiles] = useState<Record<string, MapTile | null>>({});
  const wanted = keys.join(' ');
  useEffect(() => {
    let live = true;
    for (const key of wanted.split(' ').filter((one) => one !== '')) {
      void loadTile(key).then((tile) => live && setTiles((now) => (key in now ? now : { ...now, [key]: tile })));
    }
    return () => {
      live = false;
    };
  }, [wanted]);
  return keys.map((key) => tiles[key]).filter((tile): tile is MapTile => tile != null);
}

// Tests hand in a map module (or none) and start afresh.
export function setMapForTests(module: MapModule | null): void {
  pendingMap = module ? Promise.resolve(module) : null;
  loadedMapModule = module;
  ideas.clear();
  readIdeas.clear();
  pendingIndex = null;
  loadedIndex = null;
  changed();
}

// ---- Tiles ------------------------------------------------------------------

export interface View {
  x: number;
  y: number;
  w: number;
  h: number;
}

// The keys of every tile touching the view: coordinates divided by the tile
// size and rounded down, "tx_ty".
export function tilesOfView(view: View): string[] {
  const keys: string[] = [];
  const [tx0, tx1] = [Math.floor(view.x / TILE_SIZE), Math.floor((view.x + view.w) / TILE_SIZE)];
  const [ty0, ty1] = [Math.floor(view.y / TILE_SIZE), Math.floor((view.y + view.h) / TILE_SIZE)];
  for (let ty = ty0; ty <= ty1; ty += 1) {
    for (let tx = tx0; tx <= tx1; tx += 1) keys.push(`${tx}_${ty}`);
  }
  return keys;
}

// ---- The idea level ---------------------------------------------------------

// At most this many neighbours stand around the centre.
export const NEIGHBOURS_SHOWN = 6;

// Where the neighbours stand, as fractions of the drawing from its centre:
// the four corners, then top and bottom.
export const NEIGHBOUR_PLACES: readonly MapPointFraction[] = [
  { dx: -0.28, dy: -0.33 },
  { dx: 0.28, dy: -0.33 },
  { dx: -0.28, dy: 0.33 },
  { dx: 0.28, dy: 0.33 },
  { dx: 0, dy: -0.42 },
  { dx: 0, dy: 0.42 },
];
export interface MapPointFraction {
  dx: number;
  dy: number;
}

export interface Neighbour {
  link: IdeaLink;
  place: MapPointFraction;
  // "+n" on the neighbour: its other links, when it has more than one.
  badge: string | null;
}

// The distinct linked ideas of the centre, the first six at their places,
// and "+n" for those left out (null when none is).
export function neighboursOf(idea: Pick<Idea, 'ligacoes'>): { shown: Neighbour[]; more: string | null } {
  const seen = new Set<string>();
  const distinct = idea.ligacoes.filter((link) => !seen.has(link.outra.id) && seen.add(link.outra.id));
  const shown = distinct.slice(0, NEIGHBOURS_SHOWN).map((link, at) => ({
    link,
    place: NEIGHBOUR_PLACES[at],
    badge: link.outra.grau > 1 ? `+${link.outra.grau - 1}` : null,
  }));
  const left = distinct.length - shown.length;
  return { shown, more: left > 0 ? `+${left}` : null };
}

// A name in at most `lines` lines of about `width` characters, broken at
// blanks; what does not fit ends the last line with "…".
export function wrapName(name: string, width: number, lines = 2): string[] {
  const rows: string[] = [];
  let line = '';
  for (const word of name.split(/\s+/).filter((one) => one !== '')) {
    if (line !== '' && `${line} ${word}`.length > width) {
      rows.push(line);
      line = word;
    } else line = line === '' ? word : `${line} ${word}`;
  }
  if (line !== '') rows.push(line);
  if (rows.length <= lines) return rows;
  const last = rows.slice(lines - 1).join(' ');
  return [...rows.slice(0, lines - 1), last.length > width ? `${last.slice(0, width - 1).trimEnd()}…` : last];
}

// The path of visited centres: revisiting an idea cuts the path back to it.
export function visit(path: readonly string[], id: string): string[] {
  const at = path.indexOf(id);
  return at >= 0 ? path.slice(0, at + 1) : [...path, id];
}

// Links ordered by the other idea's course: these first, in this order.
export const LINK_COURSE_ORDER = ['pre-algebra', 'algebra', 'geometria', 'trigonometria', 'algebra-linear', 'logica'];

export function linksInCourseOrder(links: readonly IdeaLink[]): IdeaLink[] {
  const rank = (course: string) => {
    const at = LINK_COURSE_ORDER.indexOf(course);
    return at < 0 ? LINK_COURSE_ORDER.length : at;
  };
  return links.map((link, at) => ({ link, at })).sort((a, b) => rank(a.link.outra.curso) - rank(b.link.outra.curso) || a.at - b.at).map(({ link }) => link);
}
