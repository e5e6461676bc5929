// What the learning screens read: the content, the student's progress
// (null until the page list is loaded) and the path state.
import { useMemo } from 'react';
import { edition } from '../library/catalogue';
import { useLessonLibrary } from '../lessons/library';
import { scenesOffered } from '../scenes/catalogue';
import { usePageSummaries } from '../shell';
import type { LearnContent } from './paths';
import { learnProgress, storedPageLinks, type LearnProgress } from './progress';
import { allTopics } from './topics';
import { usePathState, type PathState } from './path-state';

export const scenesOfDomain = (domain: string) => scenesOffered(edition()).filter((entry) => entry.domain === domain).length;

export function useLearnContent(): LearnContent {
  const library = useLessonLibrary();
  return useMemo(() => ({ topics: allTopics(), library, scenesOf: scenesOfDomain }), [library]);
}

export function useLearnProgress(): LearnProgress | null {
  const pages = usePageSummaries();
  return useMemo(() => (pages === null ? null : learnProgress(pages, storedPageLinks(), new Date())), [pages]);
}

export interface Learning {
  content: LearnContent;
  progress: LearnProgress | null;
  state: PathState;
}

export function useLearning(): Learning {
  return { content: useLearnContent(), progress: useLearnProgress(), state: usePathState() };
}
