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
// Powers are written as the superscripts the typeset line shows (a fraction
// with a fraction slash, as the line's row writes it), and the relations
// by their signs, so that the name holds the visible text and is spoken as
// the line reads ("x²" is "x squared", not "x caret 2"). A power with a
// part that has no superscript is left as typed.
export function typedLineText(line: string, notation: string | null): string {
  const converted = convertTypedNotation(line, notation ? notationById(notation) : currentNotation());
  return converted
    .replace(POWER, (whole, braced: string | undefined, round: string | undefined, bare: string | undefined) => {
      const raised = superscript(braced ?? round ?? bare ?? '');
      return raised ?? whole;
    })
    .replace(/>=/g, '≥')
    .replace(/<=/g, '≤');
}

// A power: "^" and a braced or bracketed group without brackets inside, or
// digits, or one letter.
const POWER = /\^(?:\{([^{}()]*)\}|\(([^{}()]*)\)|(\d+|[A-Za-z](?![A-Za-z])))/g;
const SUPERSCRIPTS: Readonly<Record<string, string>> = {
  ...Object.fromEntries([...'0123456789'].map((digit, at) => [digit, '⁰¹²³⁴⁵⁶⁷⁸⁹'[at]])),
  ...Object.fromEntries([...'abcdefghijklmnoprstuvwxyz'].map((letter, at) => [letter, 'ᵃᵇᶜᵈᵉᶠᵍʰⁱʲᵏˡᵐⁿᵒᵖʳˢᵗᵘᵛʷˣʸᶻ'[at]])),
  '+': '⁺',
  '-': '⁻',
  '−': '⁻',
  '/': '⁄',
};

// The text raised, or null when a part of it has no superscript.
function superscript(text: string): string | null {
  const parts = [...text.replace(/\s+/g, '')];
  if (parts.length === 0 || parts.some((part) => !Object.hasOwn(SUPERSCRIPTS, part))) return null;
  return parts.map((part) => SUPERSCRIPTS[part]).join('');
}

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
