// The name a screen reader gives a listed page. Typeset mathematics has no
// name of its own, and a row named only by its state sounds like every
// other page in the same state; so a row is named by its first line as it
// is typed, in the notation it is shown in, then by the words the row shows.
import { convertTypedNotation, currentNotation, notationById } from '../../notation';
import { rowState, type PageSummary, type RowWords } from './summaries';

export interface RowNameWords {
  row: RowWords;
  typed: string;
  byHand: string;
  photographed: string;
  read: string;
}

// A typed line as text, in the page's notation (the page's locale's when
// the page names none).
// Whole powers are written as the superscripts the typeset line shows, so
// that the name holds the visible text and is spoken as the line reads
// ("x²" is "x squared", not "x caret 2").
export function typedLineText(line: string, notation: string | null): string {
  const converted = convertTypedNotation(line, notation ? notationById(notation) : currentNotation());
  return converted.replace(/\^(?:\{(\d+)\}|(\d+))/g, (_, braced: string | undefined, bare: string | undefined) =>
    [...(braced ?? bare ?? '')].map((digit) => SUPERSCRIPT_DIGITS[Number(digit)]).join(''),
  );
}

const SUPERSCRIPT_DIGITS = '⁰¹²³⁴⁵⁶⁷⁸⁹';

// `day` is the row's day as the row shows it ("today").
export function pageRowName(summary: PageSummary, words: RowNameWords, day: string): string {
  // The sign of a written page comes first, where the row draws it, so that
  // the name holds the row's visible words in their order.
  const parts: string[] = [];
  if (summary.thumbnailAssetId === null) parts.push(summary.byHand ? words.byHand : words.typed);
  if (summary.firstLine === '') parts.push(`${words.photographed} · ${day}`);
  else parts.push(typedLineText(summary.firstLine, summary.notation || null));
  const state = rowState(summary, words.row);
  parts.push(state.detail !== null ? `${state.text} · ${state.detail}` : state.text);
  parts.push(summary.verdict === null ? words.read : day);
  return parts.join(', ');
}
