// The shape every lesson figure kind gives: one or two pictures, each with
// its accessible sentence and, usually, a caption in mathematics.
import type { ReactNode } from 'react';
import type { CorrectorWords } from '../../../texts/corrector-words';
import { comma_list, integer_or, read_figure_number } from '../language';
import { FigureFrame, MathLine } from '../drawings/common';

export type Fields = Readonly<Record<string, string>>;

export interface LessonPicture {
  width: number;
  height: number;
  // The accessible sentence.
  label: string;
  // A caption: text with $…$ mathematics.
  caption?: string;
  // An SVG body, or, for tables, the HTML that stands in for the picture.
  svg?: ReactNode;
  html?: ReactNode;
}

// A kind reads its fields and gives its pictures, or null when there is
// nothing to draw. It never throws on what the fields say.
export type LessonKind = (campos: Fields, words: CorrectorWords) => LessonPicture[] | null;

// The most anonymous dots a single whole number can stand for.
export const MAX_ANONYMOUS_DOTS = 60;

// Unit squares: 18 wide with a gap of 3.
export const UNIT = 18;
export const GAP = 3;
export const PITCH = UNIT + GAP;

export const integer_field = integer_or;

// A number of the geometry kinds: π is left out before reading.
export function number_field(text: string | undefined, fallback: number): number {
  if (text === undefined) return fallback;
  return read_figure_number(text.replace(/π/g, '')) ?? fallback;
}

export interface Element {
  name: string;
  // An anonymous dot, drawn as a ball.
  dot: boolean;
}

// A list of elements: a comma list, or a whole number standing for that
// many anonymous dots.
export function element_list(text: string | undefined, set = ''): Element[] {
  const items = comma_list(text);
  if (items.length === 1 && /^\d+$/.test(items[0])) {
    const n = Math.min(MAX_ANONYMOUS_DOTS, Number(items[0]));
    return Array.from({ length: n }, (_, i) => ({ name: `•${set}${i}`, dot: true }));
  }
  return items.map((name) => ({ name, dot: false }));
}

// A number as a caption or sentence writes it: a decimal comma and "−".
export function shown(v: number, places = 2): string {
  if (!Number.isFinite(v)) return '';
  const rounded = Number(v.toFixed(places));
  const text = String(Math.abs(rounded) < 1e-12 ? 0 : rounded).replace('.', ',');
  return text.startsWith('-') ? `−${text.slice(1)}` : text;
}

// A rounded square of the light or dark fill.
export function Square({ x, y, tone, size = UNIT }: { x: number; y: number; tone: 'light' | 'dark'; size?: number }) {
  return <rect className={`cx-lesson-${tone}`} data-tone={tone} x={x} y={y} width={size} height={size} rx={3} />;
}

export function LessonPictures({ kind, pictures }: { kind: string; pictures: readonly LessonPicture[] }) {
  return (
    <div className="cx-lesson-figure" data-lesson-kind={kind}>
      {pictures.map((p, i) => (
        <div key={i} className="cx-lesson-picture">
          {p.html !== undefined ? (
            <div className="cx-figure-drawing" data-figure-kind={kind} role="group" aria-label={p.label}>
              {p.html}
            </div>
          ) : (
            <FigureFrame kind={kind} label={p.label} width={p.width} height={p.height}>
              {p.svg}
            </FigureFrame>
          )}
          {p.caption !== undefined && p.caption !== '' && (
            <p className="cx-lesson-caption">
              <MathLine text={p.caption} />
            </p>
          )}
        </div>
      ))}
    </div>
  );
}
