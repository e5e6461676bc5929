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

export function lessonShortNumber(id: string): string;
export function partsMarkup(parts: readonly Part[] | undefined): string;
export function blockMarkup(block: LessonBlock): string;
export function lessonSentences(lesson: Lesson): LessonSentence[];
export function itemPrefix(lesson: Lesson, block: LessonBlock): string;
