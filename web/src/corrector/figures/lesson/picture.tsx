// The shape every lesson figure kind gives: one or two pictures, each with
// its accessible sentence and, usually, a caption in mathematics.
import type { ReactNode } from 'react';
import type { CorrectorWords } from '../../../texts/corrector-words';
import { FigureFrame, MathLine } from '../drawings/common';
import type { Fields } from './fields';

interface PictureText {
  // The accessible sentence.
  label: string;
  // A caption: text with $…$ mathematics.
  caption?: string;
}

// A drawing in pixels, or, for tables, the HTML that stands in for one.
export type LessonPicture = PictureText & ({ width: number; height: number; svg: ReactNode } | { html: ReactNode });

// A kind reads its fields and gives its pictures, or null when there is
// nothing to draw. It never throws on what the fields say.
export type LessonKind = (campos: Fields, words: CorrectorWords) => LessonPicture[] | null;

// Unit squares: 18 wide with a gap of 3.
export const UNIT = 18;
export const GAP = 3;
export const PITCH = UNIT + GAP;

// A rounded square of the light or dark fill.
export function Square({ x, y, tone, size = UNIT }: { x: number; y: number; tone: 'light' | 'dark'; size?: number }) {
  return <rect className={`cx-lesson-${tone}`} data-tone={tone} x={x} y={y} width={size} height={size} rx={3} />;
}

export function LessonPictures({ kind, pictures }: { kind: string; pictures: readonly LessonPicture[] }) {
  return (
    <div className="cx-lesson-figure" data-lesson-kind={kind}>
      {pictures.map((p, i) => (
        <div key={i} className="cx-lesson-picture">
          {'html' in p ? (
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
