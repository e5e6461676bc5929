// Typesetting of mathematics. Every formula goes through KaTeX; each kind of
// text has its own option set and its own fallback when a formula cannot be
// typeset, and text that did not come from the program is never inserted as
// markup.
import { Fragment, createContext, useContext, useMemo, type ReactNode } from 'react';
import katex, { type KatexOptions } from 'katex';
import 'katex/dist/katex.min.css';
import './math.css';
import { notationById, SOURCE_ROW, type NotationRow } from '../notation/rows';
import { typedToLatex } from '../notation/latex';
import { convertTypedNotation, latexToPlain, localizeLatex } from '../notation/convert';
import { cutMarkedText, readAnswerText, readMarkedText, splitHeld, type MarkedPiece, type TextSegments } from './marked';

export { katex };
export * from './marked';

const MATH_TEXT_OPTIONS: KatexOptions = { throwOnError: false, strict: 'ignore' };
const DRAFT_OPTIONS: KatexOptions = { throwOnError: true, displayMode: false, strict: 'ignore' };
const INLINE_OPTIONS: KatexOptions = { throwOnError: true, displayMode: false, strict: 'ignore' };
const BOOK_OPTIONS: KatexOptions = {
  throwOnError: false,
  strict: 'ignore',
  trust: (context) => context.command === '\\htmlClass',
};

// Typeset formulas kept by their text and option set: a page opened again,
// or a line shown in the list and on its page, is not typeset twice.
const TYPESET_KEPT = 2000;
const typeset = new Map<string, string | null>();

// Keeps `value` under `key` in one of the caches below, the oldest entry
// leaving once the cache holds TYPESET_KEPT.
function keep<V>(cache: Map<string, V>, key: string, value: V): V {
  if (cache.size >= TYPESET_KEPT) cache.delete(cache.keys().next().value as string);
  cache.set(key, value);
  return value;
}

function render(latex: string, options: KatexOptions): string | null {
  const key = `${optionKey(options)}\u0000${latex}`;
  const kept = typeset.get(key);
  if (kept !== undefined) {
    // Refreshed as the newest, so the formulas in use stay.
    typeset.delete(key);
    typeset.set(key, kept);
    return kept;
  }
  let html: string | null;
  try {
    html = katex.renderToString(latex, options);
  } catch {
    html = null;
  }
  return keep(typeset, key, html);
}

// The parsed markup of the formulas typeset above, kept as long as they are:
// a page of many lines often repeats a formula, and copying a parsed tree
// costs a third of parsing its markup again. Each is kept as the ref that
// fills a span with a copy; one ref for each formula keeps a span that is
// drawn again with the same formula from being filled again.
const fills = new Map<string, (span: HTMLSpanElement | null) => void>();

function fillWith(html: string): (span: HTMLSpanElement | null) => void {
  let fill = fills.get(html);
  if (fill === undefined) {
    let template: HTMLTemplateElement | undefined;
    fill = (span) => {
      if (!span) return;
      if (template === undefined) {
        template = document.createElement('template');
        template.innerHTML = html;
      }
      span.replaceChildren(template.content.cloneNode(true));
    };
    keep(fills, html, fill);
  }
  return fill;
}

// KaTeX's markup in a span, copied in as the span is committed. A plain
// function rather than a component: a page draws a formula for each of its
// lines, and each component costs React more than the span itself.
function typesetSpan(html: string, className?: string) {
  return <span className={className} ref={fillWith(html)} />;
}

// An option set as a key, written out once for each set; the book's trust
// rule is one fixed function, named by its source.
const optionKeys = new WeakMap<KatexOptions, string>();

function optionKey(options: KatexOptions): string {
  let key = optionKeys.get(options);
  if (key === undefined) {
    key = JSON.stringify(options, (_name, value: unknown) => (typeof value === 'function' ? String(value) : value));
    optionKeys.set(options, key);
  }
  return key;
}

const joinClasses = (...names: (string | undefined)[]) => names.filter((name) => name).join(' ');

// The notation row of the surrounding screen.
const NotationContext = createContext<string | null>(null);

export function NotationProvider({ notation, children }: { notation: string | null; children: ReactNode }) {
  return <NotationContext.Provider value={notation}>{children}</NotationContext.Provider>;
}

function useRow(notation?: string | null): NotationRow {
  const surrounding = useContext(NotationContext);
  return notationById(notation ?? surrounding ?? SOURCE_ROW.id);
}

export interface MathTextProps {
  text: string;
  display?: boolean;
  className?: string;
}

// One formula, written by the program in the source notation; inside a
// screen that names a notation row its function names, decimals and
// separators are put into that row's ("mdc" reads "gcd" in English). A
// formula KaTeX cannot read shows KaTeX's own error rendering.
export function MathText({ text, display = false, className = '' }: MathTextProps) {
  const surrounding = useContext(NotationContext);
  const html = useMemo(
    () => render(surrounding === null ? text : localizeLatex(text, notationById(surrounding)), { ...MATH_TEXT_OPTIONS, displayMode: display }),
    [text, display, surrounding],
  );
  if (html === null) return <span className={joinClasses('notebook-math', className)}>{text}</span>;
  return typesetSpan(html, joinClasses('notebook-math', className));
}

export function draftLatex(text: string): string {
  if (/^\s*\\begin/.test(text)) return text;
  return `\\begin{aligned}${text.split(/\r?\n/).join('\\\\')}\\end{aligned}`;
}

// A draft of one or more lines, aligned; the raw text when it cannot be typeset.
export function DraftMath({ text }: { text: string }) {
  const html = useMemo(() => render(draftLatex(text), DRAFT_OPTIONS), [text]);
  if (html === null) return <pre className="nb-draft-fallback">{text}</pre>;
  return typesetSpan(html, 'notebook-math');
}

export interface InlineMathProps {
  text?: string;
  latex?: string;
  className?: string;
  notation?: string | null;
  source?: boolean;
  // A fraction raised in a power written on the line, with a slash: where
  // a line stands for a whole page in one row, as its name reads it.
  slashRaised?: boolean;
}

// Both parts of a fraction are plain when they are one number or letter;
// any other is kept whole in brackets once the bar becomes a slash.
const PLAIN_PART = /^(?:-?[0-9.,{}]+|[A-Za-z])$/;
const RAISED_FRACTION = /\^\{(-\s*)?\\frac\{([^{}]*(?:\{[^{}]*\}[^{}]*)*)\}\{([^{}]*(?:\{[^{}]*\}[^{}]*)*)\}\}/g;

// The LaTeX with every power that is exactly one fraction (y^{\frac{2}{3}})
// written with a slash (y^{2/3}): KaTeX writes a stacked fraction's
// denominator before its numerator, so the text a control shows would not
// read as its name does.
export function slashRaisedFractions(latex: string): string {
  const part = (text: string) => (PLAIN_PART.test(text) ? text : `(${text})`);
  return latex.replace(
    RAISED_FRACTION,
    (_, sign: string | undefined, numerator: string, denominator: string) => `^{${sign ? '-' : ''}${part(numerator)}/${part(denominator)}}`,
  );
}

// The LaTeX of an inline formula, kept like its typesetting: the lines of a
// page are read into LaTeX once.
const inlineFormulas = new Map<string, string>();

function inlineFormula(text: string | undefined, latex: string | undefined, row: NotationRow, source: boolean): string {
  if (latex !== undefined) return localizeLatex(latex, row);
  const key = `${row.id}\u0000${source ? 1 : 0}\u0000${text ?? ''}`;
  return inlineFormulas.get(key) ?? keep(inlineFormulas, key, typedToLatex(source ? convertTypedNotation(text ?? '', row) : (text ?? ''), row));
}

// An inline formula in a notation row: from LaTeX written in the source
// notation, or from a typed line.
export function InlineMath({ text, latex, className = '', notation, source = false, slashRaised = false }: InlineMathProps) {
  const row = useRow(notation);
  const html = useMemo(() => {
    const formula = inlineFormula(text, latex, row, source);
    return render(slashRaised ? slashRaisedFractions(formula) : formula, INLINE_OPTIONS);
  }, [text, latex, row, source, slashRaised]);
  if (html === null) {
    return <span className={joinClasses('cx-plain', className)}>{latexToPlain(text ?? latex ?? '')}</span>;
  }
  return typesetSpan(html, joinClasses('notebook-math', className));
}

export interface BookFormulaProps {
  latex: string;
  display?: boolean;
  className?: string;
}

// A formula of the program's books and answers: only the class command is
// trusted, and the source is shown as plain text when it cannot be typeset.
export function BookFormula({ latex, display = false, className }: BookFormulaProps) {
  const html = useMemo(() => render(latex, { ...BOOK_OPTIONS, displayMode: display }), [latex, display]);
  if (html === null) return <span className={className}>{latex}</span>;
  return typesetSpan(html, className);
}

// A segment list, its formulas in the surrounding notation; punctuation that
// follows a formula stays on its line.
export function SegmentsText({ parts }: { parts: TextSegments }) {
  const nodes: ReactNode[] = [];
  for (let i = 0; i < parts.length; i += 1) {
    const part = parts[i];
    if ('math' in part) {
      const formula = <MathText text={part.math} className="cx-math" />;
      const next = parts[i + 1];
      const { held, rest } = next && 'text' in next ? splitHeld(next.text) : { held: '', rest: '' };
      if (held !== '') {
        nodes.push(
          <span key={i} className="cx-held">
            {formula}
            {held}
          </span>,
        );
        if (rest !== '') nodes.push(<Fragment key={`${i}-rest`}>{rest}</Fragment>);
        i += 1;
      } else {
        nodes.push(<Fragment key={i}>{formula}</Fragment>);
      }
    } else {
      nodes.push(<Fragment key={i}>{part.text}</Fragment>);
    }
  }
  return <>{nodes}</>;
}

function styled(piece: MarkedPiece & { kind: 'text' }, text: string, key: string | number): ReactNode {
  if (piece.bold && piece.italic) return <strong key={key}><em>{text}</em></strong>;
  if (piece.bold) return <strong key={key}>{text}</strong>;
  if (piece.italic) return <em key={key}>{text}</em>;
  return <Fragment key={key}>{text}</Fragment>;
}

// Marked text: `$…$` formulas, `**…**` bold and `*…*` italic. A highlight
// is a [start, end) span of the source text shown marked (a book's sentence
// being read aloud); a formula it touches is marked whole.
export function MarkedTextView({ text, highlight }: { text: string; highlight?: readonly [number, number] | null }) {
  const [from, to] = highlight ?? [0, 0];
  const pieces = useMemo(() => cutMarkedText(readMarkedText(text), from < to ? [from, to] : []), [text, from, to]);
  const marked = (piece: MarkedPiece, node: ReactNode, key: string | number): ReactNode =>
    from < to && piece.start < to && piece.end > from ? (
      <mark key={key} className="cx-voice-mark">
        {node}
      </mark>
    ) : (
      <Fragment key={key}>{node}</Fragment>
    );
  const nodes: ReactNode[] = [];
  for (let i = 0; i < pieces.length; i += 1) {
    const piece = pieces[i];
    if (piece.kind === 'text') {
      nodes.push(marked(piece, styled(piece, piece.text, i), i));
      continue;
    }
    const formula = marked(piece, <BookFormula latex={piece.latex} className="lv-tex" />, 'formula');
    const next = pieces[i + 1];
    const { held, rest } = next && next.kind === 'text' ? splitHeld(next.text) : { held: '', rest: '' };
    if (held !== '' && next.kind === 'text') {
      nodes.push(
        <span key={i} className="lv-junto">
          {formula}
          {marked(next, styled(next, held, 'held'), 'held')}
        </span>,
      );
      if (rest !== '') nodes.push(marked(next, styled(next, rest, `${i}-rest`), `${i}-rest`));
      i += 1;
    } else {
      nodes.push(<Fragment key={i}>{formula}</Fragment>);
    }
  }
  return <>{nodes}</>;
}

// Answer text: paragraphs with display and inline book formulas.
export function AnswerTextView({ text }: { text: string }) {
  const paragraphs = useMemo(() => readAnswerText(text), [text]);
  return (
    <>
      {paragraphs.map((pieces, index) => (
        <p key={index} className="pe-resposta-texto">
          {pieces.map((piece, at) =>
            piece.kind === 'text' ? (
              <Fragment key={at}>{piece.text}</Fragment>
            ) : (
              <BookFormula key={at} latex={piece.latex} display={piece.kind === 'display'} />
            ),
          )}
        </p>
      ))}
    </>
  );
}

export default MathText;
