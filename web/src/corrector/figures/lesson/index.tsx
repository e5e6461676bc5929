// The lesson-only kinds of data figures: one table of kinds, each giving its
// pictures from the block's fields.
import words, { type CorrectorWords } from '../../../texts/corrector-words';
import { construcao } from './construction';
import { GEOMETRY_KINDS } from './geometry';
import { lessonGraph } from './lesson-graph';
import { NUMBER_KINDS } from './numbers';
import type { Fields } from './fields';
import { LessonPictures, type LessonKind, type LessonPicture } from './picture';
import { SET_KINDS } from './sets';
import { SQUARE_KINDS } from './squares';
import { TABLE_KINDS } from './tables';
import './lesson.css';

export const LESSON_KINDS: Readonly<Record<string, LessonKind>> = {
  ...SQUARE_KINDS,
  ...NUMBER_KINDS,
  ...SET_KINDS,
  ...GEOMETRY_KINDS,
  ...TABLE_KINDS,
  construcao,
  grafico: lessonGraph,
};

export const LESSON_FIGURE_KINDS: readonly string[] = Object.keys(LESSON_KINDS);

// The pictures of a lesson figure, or null when the kind is unknown or the
// fields give nothing to draw.
export function lessonPictures(kind: string, campos: Fields, w: CorrectorWords = words): LessonPicture[] | null {
  const drawn = Object.prototype.hasOwnProperty.call(LESSON_KINDS, kind) ? LESSON_KINDS[kind] : undefined;
  if (drawn === undefined) return null;
  const pictures = drawn(campos, w);
  return pictures !== null && pictures.length > 0 ? pictures : null;
}

export function LessonFigure({ kind, campos }: { kind: string; campos: Fields }) {
  const pictures = lessonPictures(kind, campos);
  return pictures === null ? null : <LessonPictures kind={kind} pictures={pictures} />;
}
