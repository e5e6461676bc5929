// What each page answers: the practice exercise or the lesson it was written
// or photographed for, kept per notebook beside the account's other values so
// that the page list and the marking can say so.
import { KEYS, readLessonPages, readLocalJson, writeLocalValue, type LessonPage } from '../../storage/disk';
import type { PracticeExercise } from '../place';

export interface PageAssociations {
  practice?: PracticeExercise;
  lesson?: LessonPage;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function readPracticePages(): Record<string, PracticeExercise> {
  const stored = readLocalJson(KEYS.practicePages, isRecord, {});
  const pages: Record<string, PracticeExercise> = {};
  for (const [notebookId, value] of Object.entries(stored)) {
    if (isRecord(value) && typeof value.slip === 'string' && typeof value.exercise === 'string') {
      pages[notebookId] = { slip: value.slip, exercise: value.exercise };
    }
  }
  return pages;
}

export function associationsOf(notebookId: string): PageAssociations {
  const practice = readPracticePages()[notebookId];
  const lesson = readLessonPages()[notebookId];
  return { ...(practice ? { practice } : {}), ...(lesson ? { lesson } : {}) };
}

function store(key: string, all: Record<string, unknown>): void {
  writeLocalValue(key, Object.keys(all).length === 0 ? null : JSON.stringify(all));
}

export function recordAssociations(notebookId: string, { practice, lesson }: PageAssociations): void {
  if (practice) store(KEYS.practicePages, { ...readPracticePages(), [notebookId]: practice });
  if (lesson) store(KEYS.lessonPages, { ...readLessonPages(), [notebookId]: lesson });
}

// A deleted page answers nothing any more.
export function forgetAssociations(notebookId: string): void {
  const practice = readPracticePages();
  if (notebookId in practice) {
    delete practice[notebookId];
    store(KEYS.practicePages, practice);
  }
  const lesson = readLessonPages();
  if (notebookId in lesson) {
    delete lesson[notebookId];
    store(KEYS.lessonPages, lesson);
  }
}
