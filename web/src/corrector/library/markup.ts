// The inline markup of the books' texts: `$…$` is a formula (an unclosed one
// runs to the end), `**…**` bold and `*…*` italic (both toggle), and a
// backslash before ASCII punctuation makes that character literal. It is the
// corrector's one marked-text form; the text is the authors' and becomes
// React elements, never HTML.
import { readMarkedText, type MarkedPiece } from '../../math/marked';

export { MarkedTextView as Markup } from '../../math/MathText';
export type { MarkedPiece as MarkupSegment };

// Segments with their [start, end) spans of the source text.
export const parseMarkup = readMarkedText;

// The text without its markup, for comparisons, quotations and headings:
// formulas give their inside, white space runs become one blank.
export function plainText(text: string): string {
  return readMarkedText(text)
    .map((piece) => (piece.kind === 'text' ? piece.text : piece.latex))
    .join('')
    .replace(/\s+/g, ' ')
    .trim();
}
