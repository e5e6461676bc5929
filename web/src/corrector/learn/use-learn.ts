// What the learning screens read: the content, the student's progress
// (null until the page list is loaded) and the path state.
import { useMemo } from 'react';
import { edition } from '../library/catalogue';
import { use_lesson_library } from '../lessons/library';
import { scenes_offered } from '../scenes/catalogue';
import { usePageSummaries } from '../shell';
import type { LearnContent } from './paths';
import { learn_progress, stored_page_links, type LearnProgress } from './progress';
import { all_topics } from './topics';
import { use_path_state, type PathState } from './path-state';

export const scenes_of_domain = (domain: string) => scenes_offered(edition()).filter((entry) => entry.domain === domain).length;

export function use_learn_content(): LearnContent {
  const library = use_lesson_library();
  return useMemo(() => ({ topics: all_topics(), library, scenesOf: scenes_of_domain }), [library]);
}

export function use_learn_progress(): LearnProgress | null {
  const pages = usePageSummaries();
  return useMemo(() => (pages === null ? null : learn_progress(pages, stored_page_links(), new Date())), [pages]);
}

export interface Learning {
  content: LearnContent;
  progress: LearnProgress | null;
  state: PathState;
}

export function use_learning(): Learning {
  return { content: use_learn_content(), progress: use_learn_progress(), state: use_path_state() };
}
