// What Kelvra is told with every turn: the tabs on the desk, the one in
// front of the student, and, while she may remember, what the pages show.
import type { LiveTurn } from '../../bridge/command-map';
import words from '../../texts/corrector-words';
import { recentSlips } from '../home/summaries';
import type { PageSummary } from '../page-index';
import type { Desk, DeskTab } from './desk';

export const VIEW_TITLE_MAX_CHARACTERS = 120;
// What she remembers of the pages: the slips of this many days.
export const KNOWN_DAYS = 30;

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

export function turnContext(said: string, desk: Desk, pages: readonly PageSummary[], now: Date, event?: string): LiveTurn {
  const active = desk.tabs.find((tab) => tab.id === desk.active) ?? null;
  const turn: LiveTurn = {
    said,
    desk: desk.tabs.map((tab) => ({ id: tab.id, kind: tab.kind, title: tabTitle(tab, desk) })),
    view: active ? { tab: active.id, kind: active.kind, title: tabTitle(active, desk) } : null,
    offered: [],
  };
  if (event !== undefined) turn.event = event;
  if (desk.remembers) turn.known = knownOfPages(pages, now);
  else turn.remembers = false;
  return turn;
}
