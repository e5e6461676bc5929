// What the student has already shown, derived from the marked pages: the
// exercises done, the rules and topics done, the rule each topic is at, and
// the recent slips of a topic still waiting for practice.
import { readLessonPages, type LessonPage } from '../../storage/disk';
import { sampleExerciseCount } from '../content/practice-sample';
import { CLEAN_CODES, slipsToPractise, type PageSummary } from '../home/summaries';
import { readPracticePages } from '../pages/associations';
import type { PracticeExercise } from '../place';
import type { Topic, TopicLesson } from './model';

// What the device recorded of each page when it was taken or written, for
// pages whose summary does not say it itself.
export interface PageLinks {
  practice: Record<string, PracticeExercise>;
  lesson: Record<string, LessonPage>;
}

export const storedPageLinks = (): PageLinks => ({ practice: readPracticePages(), lesson: readLessonPages() });

export interface PageFacts {
  page: PageSummary;
  practice: PracticeExercise | null;
  lesson: LessonPage | null;
}

export interface LearnProgress {
  pages: readonly PageFacts[];
  exerciseDone(id: string): boolean;
  ruleDone(rule: TopicLesson): boolean;
  topicDone(topic: Topic): boolean;
  // The first rule not done, else the first.
  currentRule(topic: Topic): TopicLesson;
  // A page was written for the rule on Discover.
  triedInDiscover(topic: Topic, rule: TopicLesson): boolean;
  // Recent pages (within the practice window) showing the rule's slips and
  // not practised cleanly since.
  slipsWaiting(rule: TopicLesson): number;
  // Pages, at any time, showing the slip.
  slipPages(slip: string): number;
  // Pages that touch the topic: its lesson pages, pages practising its
  // exercises or slips, pages with its slips.
  topicPages(topic: Topic): PageSummary[];
}

export const slipsOfRule = (rule: TopicLesson): string[] => [rule.slip, ...(rule.also ?? []).map((also) => also.slip)];

export function learnProgress(pages: readonly PageSummary[], links: PageLinks, now: Date): LearnProgress {
  const facts: PageFacts[] = pages.map((page) => ({
    page,
    practice: page.practice ?? links.practice[page.notebookId] ?? null,
    lesson: page.lesson ?? links.lesson[page.notebookId] ?? null,
  }));
  const done = new Set<string>();
  for (const { page, practice } of facts) {
    if (practice !== null && page.verdict !== null && CLEAN_CODES.includes(page.verdict.code)) done.add(practice.exercise);
  }
  // Read only by the screens that show waiting slips, so worked out when first asked.
  let waitingSlips: Map<string, number> | null = null;
  const waiting = () =>
    (waitingSlips ??= new Map(slipsToPractise(pages, now, sampleExerciseCount).map((entry) => [entry.slip, entry.pages])));
  const exerciseDone = (id: string) => done.has(id);
  const ruleDone = (rule: TopicLesson) =>
    (rule.exercises.length > 0 && rule.exercises.every(exerciseDone)) ||
    (rule.formerly !== undefined && rule.formerly.length > 0 && rule.formerly.every(exerciseDone));
  const slipPages = (slip: string) => pages.filter((page) => page.slips.includes(slip)).length;
  return {
    pages: facts,
    exerciseDone,
    ruleDone,
    topicDone: (topic) => topic.lessons.length > 0 && topic.lessons.every(ruleDone),
    currentRule: (topic) => topic.lessons.find((rule) => !ruleDone(rule)) ?? topic.lessons[0],
    triedInDiscover: (topic, rule) =>
      facts.some(({ lesson }) => lesson !== null && lesson.theme === topic.id && (lesson.lesson ?? topic.lessons[0]?.id) === rule.id),
    slipsWaiting: (rule) => slipsOfRule(rule).reduce((sum, slip) => sum + (waiting().get(slip) ?? 0), 0),
    slipPages,
    topicPages: (topic) => {
      const exercises = new Set(topic.lessons.flatMap((rule) => [...rule.exercises, ...(rule.formerly ?? [])]));
      const slips = new Set(topic.lessons.flatMap(slipsOfRule));
      return facts
        .filter(
          ({ page, practice, lesson }) =>
            lesson?.theme === topic.id ||
            (practice !== null && (exercises.has(practice.exercise) || slips.has(practice.slip))) ||
            page.slips.some((slip) => slips.has(slip)),
        )
        .map(({ page }) => page);
    },
  };
}
