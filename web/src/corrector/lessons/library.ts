// The lesson library of the interface's edition, loaded once and kept.
import { useEffect, useSyncExternalStore } from 'react';
import { edition } from '../library/catalogue';
import type { Lesson, LessonLibrary, LessonPath } from './model';

const EDITIONS = {
  pt: () => import('../../content/lessons/pt/index'),
  en: () => import('../../content/lessons/en/index'),
};

let pending: Promise<LessonLibrary> | null = null;
let loaded: LessonLibrary | null = null;
const listeners = new Set<() => void>();

export function loadLessonLibrary(): Promise<LessonLibrary> {
  if (pending === null) {
    pending = EDITIONS[edition()]().then((module) => {
      loaded = module.default;
      for (const listener of [...listeners]) listener();
      return module.default;
    });
  }
  return pending;
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

// Nothing until the library is loaded, then the library.
export function useLessonLibrary(): LessonLibrary | undefined {
  const library = useSyncExternalStore(subscribe, () => loaded);
  useEffect(() => {
    loadLessonLibrary().catch(() => {});
  }, []);
  return library ?? undefined;
}

export function lessonKey(path: LessonPath, lessonId: string): string {
  return `${path.curso}/${path.caminho}/${lessonId}`;
}

// Where a lesson stands: its path, the lesson, the index of its chapter, its
// number in the path's reading order (from 1) and the path's lesson count.
export interface LessonPlaceInPath {
  key: string;
  path: LessonPath;
  lesson: Lesson;
  chapter: number;
  number: number;
  total: number;
}

// The path's lessons in reading order: the chapters' lists joined.
export function readingOrder(path: LessonPath): string[] {
  return path.capitulos.flatMap((chapter) => chapter.licoes);
}

function split_key(key: string): [string, string, string] | null {
  const parts = key.split('/');
  return parts.length === 3 && parts.every((part) => part !== '') ? (parts as [string, string, string]) : null;
}

// The lesson a key names; null for a key no path holds.
export function lessonOf(key: string, library: LessonLibrary | undefined = loaded ?? undefined): LessonPlaceInPath | null {
  const parts = split_key(key);
  if (parts === null || library === undefined) return null;
  const [course, pathId, lessonId] = parts;
  const path = library.caminhos.find((one) => one.curso === course && one.caminho === pathId);
  const lesson = path && Object.hasOwn(path.licoes, lessonId) ? path.licoes[lessonId] : undefined;
  if (path === undefined || lesson === undefined) return null;
  const order = readingOrder(path);
  const chapter = path.capitulos.findIndex((one) => one.licoes.includes(lessonId));
  return { key, path, lesson, chapter, number: order.indexOf(lessonId) + 1, total: order.length };
}

// The key of the lesson after this one in its path's order; null after the last.
export function nextLessonKey(key: string, library: LessonLibrary | undefined = loaded ?? undefined): string | null {
  const found = lessonOf(key, library);
  if (found === null) return null;
  const order = readingOrder(found.path);
  const next = order[order.indexOf(found.lesson.id) + 1];
  return next === undefined || !Object.hasOwn(found.path.licoes, next) ? null : lessonKey(found.path, next);
}

// The titles of the lessons before this one in its path's order.
export function earlierTitles(found: LessonPlaceInPath): string[] {
  const order = readingOrder(found.path);
  return order
    .slice(0, Math.max(0, found.number - 1))
    .map((id) => found.path.licoes[id]?.titulo)
    .filter((title): title is string => typeof title === 'string');
}

// Tests hand a library in.
export function setLessonLibraryForTests(library: LessonLibrary | null): void {
  loaded = library;
  pending = library === null ? null : Promise.resolve(library);
  for (const listener of [...listeners]) listener();
}
