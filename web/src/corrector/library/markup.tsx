// The inline markup of the books' texts: `$…$` is a formula, `**…**` bold and
// `*…*` italic (both toggle), and a backslash before ASCII punctuation makes
// that character literal. The text is the authors' and is never inserted as
// HTML: it becomes segments, and the segments become React elements.
import { Fragment, useMemo, type ReactNode } from 'react';
import { BookFormula } from '../../math/MathText';

export interface TextSegment {
  kind: 'text';
  text: string;
  bold: boolean;
  italic: boolean;
  // The [start, end) span of the source text this segment was read from.
  start: number;
  end: number;
}

export interface MathSegment {
  kind: 'math';
  latex: string;
  bold: boolean;
  italic: boolean;
  start: number;
  end: number;
}

export type MarkupSegment = TextSegment | MathSegment;

const ASCII_PUNCTUATION = new Set('!"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~');

// One text segment for each stretch of the same style; a literal character
// keeps the offsets of its backslash, so spans stay in the source.
export function parse_markup(text: string): MarkupSegment[] {
  const segments: MarkupSegment[] = [];
  let bold = false;
  let italic = false;
  let pending = '';
  let pendingStart = 0;
  const flush = (end: number) => {
    if (pending !== '') segments.push({ kind: 'text', text: pending, bold, italic, start: pendingStart, end });
    pending = '';
    pendingStart = end;
  };
  let i = 0;
  while (i < text.length) {
    const char = text[i];
    if (char === '\\' && i + 1 < text.length && ASCII_PUNCTUATION.has(text[i + 1])) {
      if (pending === '') pendingStart = i;
      pending += text[i + 1];
      i += 2;
    } else if (char === '$') {
      flush(i);
      // A formula ends at the next dollar that LaTeX itself does not escape;
      // an unclosed one runs to the end of the text.
      let j = i + 1;
      while (j < text.length && text[j] !== '$') j += text[j] === '\\' ? 2 : 1;
      const end = Math.min(j, text.length);
      segments.push({ kind: 'math', latex: text.slice(i + 1, end), bold, italic, start: i, end: Math.min(end + 1, text.length) });
      i = end + 1;
      pendingStart = Math.min(i, text.length);
    } else if (char === '*') {
      flush(i);
      if (text[i + 1] === '*') {
        bold = !bold;
        i += 2;
      } else {
        italic = !italic;
        i += 1;
      }
      pendingStart = i;
    } else {
      if (pending === '') pendingStart = i;
      pending += char;
      i += 1;
    }
  }
  flush(text.length);
  return segments;
}

// The text without its markup, for comparisons, quotations and headings:
// formulas give their inside, white space runs become one blank.
export function plain_text(text: string): string {
  return parse_markup(text)
    .map((segment) => (segment.kind === 'text' ? segment.text : segment.latex))
    .join('')
    .replace(/\s+/g, ' ')
    .trim();
}

// How many characters of a text segment's output lie before `offset` of the
// source: an escape is two source characters for one.
function outputIndex(source: string, segment: TextSegment, offset: number): number {
  let count = 0;
  let i = segment.start;
  while (i < Math.min(offset, segment.end)) {
    i += source[i] === '\\' && ASCII_PUNCTUATION.has(source[i + 1] ?? '') ? 2 : 1;
    count += 1;
  }
  return count;
}

function styled(segment: MarkupSegment, content: ReactNode, key: string): ReactNode {
  let node = content;
  if (segment.italic) node = <em>{node}</em>;
  if (segment.bold) node = <strong>{node}</strong>;
  return <Fragment key={key}>{node}</Fragment>;
}

export interface MarkupProps {
  text: string;
  // A [start, end) span of the source text shown marked (the sentence being read).
  highlight?: readonly [number, number] | null;
}

export function Markup({ text, highlight }: MarkupProps) {
  const segments = useMemo(() => parse_markup(text), [text]);
  const [from, to] = highlight ?? [0, 0];
  const marked = from < to;
  const nodes: ReactNode[] = [];
  segments.forEach((segment, index) => {
    if (segment.kind === 'math') {
      const formula = <BookFormula latex={segment.latex} className="cx-book-math" />;
      const inside = marked && segment.start < to && segment.end > from;
      nodes.push(styled(segment, inside ? <mark className="cx-voice-mark">{formula}</mark> : formula, String(index)));
      return;
    }
    if (!marked || segment.end <= from || segment.start >= to) {
      nodes.push(styled(segment, segment.text, String(index)));
      return;
    }
    const a = outputIndex(text, segment, from);
    const b = outputIndex(text, segment, to);
    const before = segment.text.slice(0, a);
    const after = segment.text.slice(b);
    nodes.push(
      styled(
        segment,
        <>
          {before}
          <mark className="cx-voice-mark">{segment.text.slice(a, b)}</mark>
          {after}
        </>,
        String(index),
      ),
    );
  });
  return <>{nodes}</>;
}
