// What Kelvra is told with every turn: the tabs on the desk, the one in
// front of the student, and, while she may remember, what the pages show.
import type { LiveTurn } from '../../bridge/command-map';
import words from '../../texts/corrector-words';
import { recentSlips } from '../home/summaries';
import type { PageSummary } from '../page-index';
import type { Desk, DeskTab } from './desk';
import { EMPTY_TAB_STATE, viewOfTab, type TabState } from './tab-states';
import { CARD_TITLE_MAX_CHARACTERS, type Card } from './turns';

export const VIEW_TITLE_MAX_CHARACTERS = 120;
// What she remembers of the pages: the slips of this many days.
export const KNOWN_DAYS = 30;
// The pages offered as cards, latest first.
export const OFFERED_PAGES_MAX = 6;

const cut = (text: string, most: number) => [...text].slice(0, most).join('');

// A tab's title: sheets are numbered in the order they stand on the desk.
export function tabTitle(tab: DeskTab, desk: Desk): string {
  const t = words.liveWords.titles;
  const screen = tab.place.screen;
  let title: string;
  if (screen === 'notebook') title = t.myPages;
  else if (screen === 'biblioteca') title = t.library;
  else if (screen === 'learn') title = t.courses;
  else if (screen === 'ideia' || screen === 'mapa') title = t.idea;
  else if (screen === 'scene') title = t.scene;
  else if (tab.kind === 'problem') title = t.problem;
  else if (tab.kind === 'book') title = t.book;
  else if (tab.kind === 'lesson') title = t.lesson;
  else {
    const sheets = desk.tabs.filter((other) => other.kind === 'sheet' && other.place.screen !== 'notebook');
    title = t.sheet(sheets.findIndex((other) => other.id === tab.id) + 1);
  }
  return cut(title, VIEW_TITLE_MAX_CHARACTERS);
}

// The slips the student's pages show, with how many pages and the latest.
export function knownOfPages(pages: readonly PageSummary[], now: Date) {
  return {
    slips: recentSlips(pages, now, KNOWN_DAYS).map((entry) => ({
      slip: entry.slip,
      pages: entry.pages,
      latest: new Date(entry.latest).toISOString().slice(0, 10),
    })),
  };
}

// The cards this interface can offer: only what it has a screen to show.
// Lessons and book passages join once their screens exist.
export function offeredCards(pages: readonly PageSummary[]): Card[] {
  return [...pages]
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
    .slice(0, OFFERED_PAGES_MAX)
    .map((page) => ({ ref: `page:${page.notebookId}`, title: cut(page.firstLine, CARD_TITLE_MAX_CHARACTERS) }));
}

export interface TurnExtras {
  event?: string;
  // What each tab reported, by tab id.
  tabs?: ReadonlyMap<string, TabState>;
  // The card shown over the conversation.
  card?: string;
}

export function turnContext(said: string, desk: Desk, pages: readonly PageSummary[], now: Date, extras: TurnExtras = {}): LiveTurn {
  const active = desk.tabs.find((tab) => tab.id === desk.active) ?? null;
  const turn: LiveTurn = {
    said,
    desk: desk.tabs.map((tab) => ({ id: tab.id, kind: tab.kind, title: tabTitle(tab, desk) })),
    view: active
      ? { tab: active.id, kind: active.kind, title: tabTitle(active, desk), ...viewOfTab(active, extras.tabs?.get(active.id) ?? EMPTY_TAB_STATE) }
      : null,
    offered: offeredCards(pages),
  };
  const { event, card } = extras;
  if (event !== undefined) turn.event = event;
  if (card !== undefined) turn.card = card;
  if (desk.remembers) turn.known = knownOfPages(pages, now);
  else turn.remembers = false;
  return turn;
}
