// How the reader's panels stand for each book: which are shown, their widths
// and text-only mode. All books' layouts live under one key, written
// directly (a layout belongs to the device, not the account).
import { BOOK_PANEL_DEFAULTS, KEYS, readBookPanels, readLocalJson, writeLocal, type BookPanels } from '../../storage/disk';

export type { BookPanels };
export type PanelName = keyof BookPanels['larguras'];

export const PANEL_WIDTH = { min: 180, max: 560 } as const;
// One arrow key press moves a column border this far.
export const PANEL_KEY_STEP = 16;

export const clampPanelWidth = (width: number): number =>
  Math.min(PANEL_WIDTH.max, Math.max(PANEL_WIDTH.min, Math.round(width)));

export function readPanels(bookId: string): BookPanels {
  const panels = readBookPanels(bookId);
  const larguras = { ...panels.larguras };
  for (const name of Object.keys(larguras) as PanelName[]) {
    const width = Number(larguras[name]);
    larguras[name] = Number.isFinite(width) ? clampPanelWidth(width) : BOOK_PANEL_DEFAULTS.larguras[name];
  }
  return { ...panels, larguras };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function storePanels(bookId: string, panels: BookPanels): void {
  const all = readLocalJson(KEYS.bookPanels, isRecord, {});
  try {
    writeLocal(KEYS.bookPanels, JSON.stringify({ ...all, [bookId]: panels }));
  } catch {
    // The layout stays as it is for this visit.
  }
}
