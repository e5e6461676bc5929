// Passages of page readings: ranges of a saved reading counted in code
// points (what the service counts), taken from a text field whose selection
// is counted in UTF-16 units, and the review's list of them.
import { pageReadingWords as words } from '../../texts/notebook-words';
import { isRecord, listOf } from '../service-values';

export interface PagePassage {
  pageVersionId: string;
  readingVersionId: string;
  start: number;
  end: number;
}

// How many passages one review holds.
export const MAX_PASSAGES = 20;
// The longest reading the service keeps, in code points.
export const MAX_READING_CODE_POINTS = 128_000;

export function codePointLength(text: string): number {
  let count = 0;
  for (const _ of text) count += 1;
  return count;
}

// The code points before a UTF-16 offset.
export function codePointOffset(text: string, utf16: number): number {
  return codePointLength(text.slice(0, utf16));
}

// The characters from `start` to `end`, counted in code points.
export function codePointSlice(text: string, start: number, end: number): string {
  return Array.from(text).slice(start, end).join('');
}

const isHigh = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLow = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

// Whether a UTF-16 offset falls between the two halves of one character.
export function splitsCharacter(text: string, utf16: number): boolean {
  return utf16 > 0 && utf16 < text.length && isHigh(text.charCodeAt(utf16 - 1)) && isLow(text.charCodeAt(utf16));
}

export type RangeReading = { ok: true; start: number; end: number } | { ok: false; error: string };

// A text field's selection as a passage range of its text.
export function selectedRange(text: string, selectionStart: number, selectionEnd: number): RangeReading {
  const inside = (at: number) => Number.isInteger(at) && at >= 0 && at <= text.length;
  if (!inside(selectionStart) || !inside(selectionEnd) || selectionStart >= selectionEnd) return { ok: false, error: words.selectNonempty };
  if (splitsCharacter(text, selectionStart) || splitsCharacter(text, selectionEnd)) return { ok: false, error: words.selectCompleteCharacters };
  return { ok: true, start: codePointOffset(text, selectionStart), end: codePointOffset(text, selectionEnd) };
}

const isOffset = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;

export function readPassages(value: unknown): PagePassage[] {
  return listOf(value).flatMap((entry) =>
    isRecord(entry) &&
    typeof entry.pageVersionId === 'string' &&
    typeof entry.readingVersionId === 'string' &&
    isOffset(entry.start) &&
    isOffset(entry.end)
      ? [{ pageVersionId: entry.pageVersionId, readingVersionId: entry.readingVersionId, start: entry.start, end: entry.end }]
      : [],
  );
}

export const samePassage = (a: PagePassage, b: PagePassage) =>
  a.pageVersionId === b.pageVersionId && a.readingVersionId === b.readingVersionId && a.start === b.start && a.end === b.end;

// Passages in the order of their pages (pages no longer shown last), then by
// where they start.
export function orderPassages(passages: readonly PagePassage[], pageVersionIds: readonly string[]): PagePassage[] {
  const place = (passage: PagePassage) => {
    const at = pageVersionIds.indexOf(passage.pageVersionId);
    return at < 0 ? pageVersionIds.length : at;
  };
  return [...passages].sort((a, b) => place(a) - place(b) || a.start - b.start);
}

export type PassagesChange = { ok: true; passages: PagePassage[] } | { ok: false; error: string };

// The list with one passage more, in order; a passage already there is not
// added twice.
export function withPassage(passages: readonly PagePassage[], passage: PagePassage, pageVersionIds: readonly string[]): PassagesChange {
  if (passages.some((known) => samePassage(known, passage))) return { ok: true, passages: [...passages] };
  if (passages.length >= MAX_PASSAGES) return { ok: false, error: words.upToTwentyPassages };
  return { ok: true, passages: orderPassages([...passages, passage], pageVersionIds) };
}

// The list with the passage at `index` swapped with its neighbour; null
// when there is no neighbour that way.
export function swappedPassages(passages: readonly PagePassage[], index: number, by: -1 | 1): PagePassage[] | null {
  const other = index + by;
  if (index < 0 || index >= passages.length || other < 0 || other >= passages.length) return null;
  const moved = [...passages];
  [moved[index], moved[other]] = [moved[other], moved[index]];
  return moved;
}
