// What the desk knows of each tab from its reports: the rows on its page,
// what the student points at, the line Kelvra lit and the block in view.
// Reports come from frames, so each is read again here before it is kept.
import type { DeskTab } from './desk';
import { POINTED_TEXT_MAX_CHARACTERS, TAB_ROWS_MAX, type PointedBy, type TabRow } from './tab-reports';

// What the tutor sees of a book chapter, a lesson or an idea.
export const VIEW_TEXT_MAX_CHARACTERS = 12_000;
// A row's text, mark and note are kept to this many characters each.
export const ROW_TEXT_MAX_CHARACTERS = 2_000;
export const BLOCK_ID_MAX_CHARACTERS = 120;

export interface TabState {
  rows: TabRow[];
  pointed: { by: PointedBy; text: string } | null;
  lit: number | null;
  block: string | null;
}

export const EMPTY_TAB_STATE: TabState = { rows: [], pointed: null, lit: null, block: null };

const cut = (text: string, most: number) => [...text].slice(0, most).join('');
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function readRows(value: unknown): TabRow[] {
  const rows: TabRow[] = [];
  for (const entry of Array.isArray(value) ? value.slice(0, TAB_ROWS_MAX) : []) {
    if (!isObject(entry) || (entry.state !== 'read' && entry.state !== 'unread')) continue;
    const row: TabRow = { state: entry.state, text: typeof entry.text === 'string' ? cut(entry.text, ROW_TEXT_MAX_CHARACTERS) : '' };
    if (typeof entry.mark === 'string') row.mark = cut(entry.mark, ROW_TEXT_MAX_CHARACTERS);
    if (typeof entry.note === 'string') row.note = cut(entry.note, ROW_TEXT_MAX_CHARACTERS);
    rows.push(row);
  }
  return rows;
}

export function readPointed(data: Record<string, unknown>): TabState['pointed'] {
  if ((data.by !== 'ring' && data.by !== 'selection') || typeof data.text !== 'string') return null;
  const text = cut(data.text.trim(), POINTED_TEXT_MAX_CHARACTERS);
  return text === '' ? null : { by: data.by, text };
}

export function readBlock(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? cut(value, BLOCK_ID_MAX_CHARACTERS) : null;
}

// A tab's text as the tutor sees it: the rows' texts, cut to the limit
// around the lit row when there is one, else from the start.
function viewText(rows: readonly TabRow[], around: number | null): string {
  const texts = rows.map((row) => row.text);
  const whole = texts.join('\n');
  const characters = [...whole];
  if (characters.length <= VIEW_TEXT_MAX_CHARACTERS) return whole;
  let start = 0;
  if (around !== null && around >= 0 && around < texts.length) {
    const before = [...texts.slice(0, around).join('\n')].length;
    start = Math.max(0, Math.min(characters.length - VIEW_TEXT_MAX_CHARACTERS, before - VIEW_TEXT_MAX_CHARACTERS / 2));
  }
  return characters.slice(start, start + VIEW_TEXT_MAX_CHARACTERS).join('');
}

// What a turn shows of the active tab, beside its id, kind and title: a
// sheet's lines with their marks and notes, the text of anything else, and
// what the student points at.
export function viewOfTab(tab: DeskTab, state: TabState): Record<string, unknown> {
  const view: Record<string, unknown> = {};
  if (tab.kind === 'sheet' || tab.kind === 'problem') {
    // Only the lines the student has seen marked, each with its place on the page.
    const lines = state.rows.flatMap(({ state: read, ...line }, at) => (read === 'read' ? [{ line: at, ...line }] : []));
    if (lines.length > 0) view.lines = lines;
  } else if (state.rows.length > 0) view.text = viewText(state.rows, state.lit);
  if (state.pointed !== null) view.pointed = state.pointed;
  return view;
}
