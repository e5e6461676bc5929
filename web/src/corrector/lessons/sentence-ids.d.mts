// The types of sentence-ids.mjs, for the front end and its tests.
import type { Lesson, LessonBlock, Part } from './model';

export type SentenceKind = 'read' | 'solution' | 'discussion' | 'hint' | 'answer';

export interface LessonSentence {
  id: string;
  kind: SentenceKind;
  block: number;
  at: number;
  text: string;
  stop?: true;
}

export function lesson_short_number(id: string): string;
export function parts_markup(parts: readonly Part[] | undefined): string;
export function block_markup(block: LessonBlock): string;
export function lesson_sentences(lesson: Lesson): LessonSentence[];
export function item_prefix(lesson: Lesson, block: LessonBlock): string;
