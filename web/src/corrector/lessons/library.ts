// The lesson library of the interface's edition, loaded once and kept.
import { useEffect, useSyncExternalStore } from 'react';
import { edition } from '../library/catalogue';
import type { LessonLibrary, LessonPath } from './model';

const EDITIONS = {
  pt: () => import('../../content/lessons/pt/index'),
  en: () => import('../../content/lessons/en/index'),
};

let pending: Promise<LessonLibrary> | null = null;
let loaded: LessonLibrary | null = null;
const listeners = new Set<() => void>();

export function load_lesson_library(): Promise<LessonLibrary> {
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
export function use_lesson_library(): LessonLibrary | undefined {
  const library = useSyncExternalStore(subscribe, () => loaded);
  useEffect(() => {
    load_lesson_library().catch(() => {});
  }, []);
  return library ?? undefined;
}

export function lesson_key(path: LessonPath, lessonId: string): string {
  return `${path.curso}/${path.caminho}/${lessonId}`;
}
