// The live session's desk: the tabs open beside the conversation, which is
// active, how the window is shared, and the two choices the student can turn
// off. The desk is kept with the account; what comes back is read through
// readDesk, which drops whatever does not hold.
import { DESK_TAB_ID } from '../history';

export const DESK_TABS_MAX = 50;
// A tab's place names its screen in at most this many characters.
export const TAB_SCREEN_MAX_CHARACTERS = 40;
export const TAB_SCROLL_MAX = 10_000_000;
// Tabs kept loaded besides the active one, and how many recently active ids
// are remembered to choose them.
export const TABS_KEPT_LOADED = 2;
export const RECENT_TABS_KEPT = 8;

export type TabKind = 'sheet' | 'book' | 'lesson' | 'problem';
export type DeskLayout = 'mine' | 'both' | 'hers';

// Where a tab stands: a corrector place without its depth.
export interface TabPlace {
  screen: string;
  [field: string]: unknown;
}

export interface DeskTab {
  id: string;
  kind: TabKind;
  place: TabPlace;
  // Pixels scrolled; absent when at the top.
  scroll?: number;
}

export interface Desk {
  tabs: DeskTab[];
  active: string | null;
  layout: DeskLayout;
  // "Kelvra speaks first" and "Kelvra remembers"; both on unless stored false.
  stepsIn: boolean;
  remembers: boolean;
}

export const EMPTY_DESK: Desk = { tabs: [], active: null, layout: 'both', stepsIn: true, remembers: true };

const KINDS: Record<string, TabKind> = {
  write: 'sheet',
  page: 'sheet',
  reading: 'sheet',
  photo: 'sheet',
  explanation: 'sheet',
  step: 'sheet',
  line: 'sheet',
  notebook: 'sheet',
  biblioteca: 'book',
  livro: 'book',
  leitor: 'book',
  diario: 'book',
  ideia: 'book',
  mapa: 'book',
  'tres-livros': 'book',
  learn: 'lesson',
  theme: 'lesson',
  licao: 'lesson',
  discover: 'lesson',
  steps: 'lesson',
  scene: 'lesson',
  exercise: 'problem',
  practice: 'problem',
};

// A tab's kind follows its screen; a screen not listed is a sheet.
export const tabKindOf = (screen: string): TabKind => (Object.hasOwn(KINDS, screen) ? KINDS[screen] : 'sheet');

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// A place as a tab keeps it, or null when it is none. The tab's own corrector
// reads it again when it opens, field by field.
export function readTabPlace(value: unknown): TabPlace | null {
  if (!isObject(value)) return null;
  const { screen } = value;
  if (typeof screen !== 'string' || screen === '' || screen.length > TAB_SCREEN_MAX_CHARACTERS) return null;
  const { depth: _depth, ...place } = value;
  return place as TabPlace;
}

function readTab(value: unknown): DeskTab | null {
  if (!isObject(value) || typeof value.id !== 'string' || !DESK_TAB_ID.test(value.id)) return null;
  const place = readTabPlace(value.place);
  if (place === null) return null;
  const tab: DeskTab = { id: value.id, kind: tabKindOf(place.screen), place };
  const { scroll } = value;
  if (typeof scroll === 'number' && Number.isInteger(scroll) && scroll > 0 && scroll <= TAB_SCROLL_MAX) tab.scroll = scroll;
  return tab;
}

// A stored desk: tabs with bad ids, repeated ids or bad places are dropped,
// at most DESK_TABS_MAX kept; an active id that is not a tab falls back to the
// first tab; an unknown layout is "both".
export function readDesk(value: unknown): Desk {
  if (!isObject(value)) return EMPTY_DESK;
  const tabs: DeskTab[] = [];
  const seen = new Set<string>();
  for (const entry of Array.isArray(value.tabs) ? value.tabs : []) {
    if (tabs.length === DESK_TABS_MAX) break;
    const tab = readTab(entry);
    if (tab === null || seen.has(tab.id)) continue;
    seen.add(tab.id);
    tabs.push(tab);
  }
  const active = typeof value.active === 'string' && seen.has(value.active) ? value.active : (tabs[0]?.id ?? null);
  const layout = value.layout === 'mine' || value.layout === 'hers' ? value.layout : 'both';
  return { tabs, active, layout, stepsIn: value.stepsIn !== false, remembers: value.remembers !== false };
}

// The desk as it is kept: the tab records and only the choices turned off.
export function deskToKeep(desk: Desk): Record<string, unknown> {
  const kept: Record<string, unknown> = {
    tabs: desk.tabs.map((tab) => (tab.scroll ? { ...tab } : { id: tab.id, kind: tab.kind, place: tab.place })),
    active: desk.active,
    layout: desk.layout,
  };
  if (!desk.stepsIn) kept.stepsIn = false;
  if (!desk.remembers) kept.remembers = false;
  return kept;
}

// New ids: "t", the time and a counter, in base 36.
let idCounter = 0;
export function newTabId(now: number = Date.now()): string {
  idCounter = (idCounter + 1) % 36 ** 4;
  return `t${now.toString(36)}${idCounter.toString(36)}`;
}

// Opens a tab at the end and makes it active; nothing when the desk is full.
// A new tab while only Kelvra's side shows brings the student's side back.
export function openTab(desk: Desk, place: TabPlace, id: string = newTabId()): Desk {
  if (desk.tabs.length >= DESK_TABS_MAX || desk.tabs.some((tab) => tab.id === id)) return desk;
  const tab: DeskTab = { id, kind: tabKindOf(place.screen), place };
  return { ...desk, tabs: [...desk.tabs, tab], active: id, layout: desk.layout === 'hers' ? 'both' : desk.layout };
}

// Closing the active tab activates its right neighbour, else its left one.
export function closeTab(desk: Desk, id: string): Desk {
  const at = desk.tabs.findIndex((tab) => tab.id === id);
  if (at < 0) return desk;
  const tabs = desk.tabs.filter((tab) => tab.id !== id);
  if (desk.active !== id) return { ...desk, tabs };
  const next = tabs[at] ?? tabs[at - 1] ?? null;
  return { ...desk, tabs, active: next?.id ?? null };
}

export function activateTab(desk: Desk, id: string): Desk {
  return desk.tabs.some((tab) => tab.id === id) && desk.active !== id ? { ...desk, active: id } : desk;
}

// Moves a tab to another position among the tabs.
export function moveTab(desk: Desk, id: string, to: number): Desk {
  const at = desk.tabs.findIndex((tab) => tab.id === id);
  if (at < 0) return desk;
  const target = Math.max(0, Math.min(desk.tabs.length - 1, to));
  if (target === at) return desk;
  const tabs = [...desk.tabs];
  const [tab] = tabs.splice(at, 1);
  tabs.splice(target, 0, tab);
  return { ...desk, tabs };
}

// A tab reports where it moved; the desk keeps that place without depth.
export function placeTab(desk: Desk, id: string, value: unknown): Desk {
  const place = readTabPlace(value);
  if (place === null) return desk;
  let changed = false;
  const tabs = desk.tabs.map((tab) => {
    if (tab.id !== id || JSON.stringify(tab.place) === JSON.stringify(place)) return tab;
    changed = true;
    return { ...tab, place, kind: tabKindOf(place.screen) };
  });
  return changed ? { ...desk, tabs } : desk;
}

export function scrollTab(desk: Desk, id: string, value: unknown): Desk {
  if (typeof value !== 'number' || !Number.isFinite(value)) return desk;
  const scroll = Math.min(TAB_SCROLL_MAX, Math.max(0, Math.round(value)));
  let changed = false;
  const tabs = desk.tabs.map((tab) => {
    if (tab.id !== id || (tab.scroll ?? 0) === scroll) return tab;
    changed = true;
    const { scroll: _old, ...rest } = tab;
    return scroll > 0 ? { ...rest, scroll } : rest;
  });
  return changed ? { ...desk, tabs } : desk;
}

// The recently active ids, newest first, with `id` put in front.
export function recentWith(recent: readonly string[], id: string | null): string[] {
  if (id === null) return [...recent];
  return [id, ...recent.filter((other) => other !== id)].slice(0, RECENT_TABS_KEPT);
}

// The tabs kept loaded: the active one and the two most recently active
// others that are still open.
export function loadedTabs(desk: Desk, recent: readonly string[]): Set<string> {
  const open = new Set(desk.tabs.map((tab) => tab.id));
  const loaded = new Set<string>();
  if (desk.active !== null) loaded.add(desk.active);
  for (const id of recent) {
    if (loaded.size > TABS_KEPT_LOADED) break;
    if (open.has(id)) loaded.add(id);
  }
  return loaded;
}

// The next tab to load before it is wanted: the first not loaded to the
// right of the active one, else to its left.
export function nextToPreload(desk: Desk, loaded: ReadonlySet<string>): string | null {
  const at = Math.max(0, desk.tabs.findIndex((tab) => tab.id === desk.active));
  const order = [...desk.tabs.slice(at + 1), ...desk.tabs.slice(0, at).reverse()];
  return order.find((tab) => !loaded.has(tab.id))?.id ?? null;
}
