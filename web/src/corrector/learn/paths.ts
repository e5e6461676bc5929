// Which courses and paths are offered, which path a course follows, where
// a rule leads next and whether its slip was already shown elsewhere.
import type { LessonLibrary, LessonPath } from '../lessons/model';
import { LEARN_DOMAINS, domainShown, pathsOfCourse } from './courses';
import type { LearnDomain, LearnPath, Topic, TopicLesson } from './model';
import type { PathState } from './path-state';
import type { LearnProgress } from './progress';

// What the learning screens know of the content shipped: the topics, the
// written paths of the lesson library (once loaded) and the scenes.
export interface LearnContent {
  topics: readonly Topic[];
  library: LessonLibrary | undefined;
  scenesOf(domain: string): number;
}

export function writtenPath(content: LearnContent, course: string, pathId: string): LessonPath | undefined {
  return content.library?.caminhos.find((path) => path.curso === course && path.caminho === pathId);
}

export const topicsOfCourse = (content: LearnContent, course: string) => content.topics.filter((topic) => topic.domain === course);

export function offeredPaths(content: LearnContent, course: LearnDomain): LearnPath[] {
  const topics = topicsOfCourse(content, course);
  return pathsOfCourse(course).filter(
    (path) => topics.some((topic) => topic.path === path.id) || writtenPath(content, course, path.id) !== undefined,
  );
}

export function offeredCourses(content: LearnContent): LearnDomain[] {
  return LEARN_DOMAINS.filter(
    (course) =>
      domainShown(course) &&
      (topicsOfCourse(content, course).length > 0 ||
        content.scenesOf(course) > 0 ||
        (content.library?.caminhos.some((path) => path.curso === course) ?? false)),
  );
}

// The chosen path among two or more offered, else the first offered; none
// when the course offers fewer than two.
export function chosenPath(content: LearnContent, course: LearnDomain, state: PathState): LearnPath | null {
  const offered = offeredPaths(content, course);
  if (offered.length < 2) return null;
  return offered.find((path) => path.id === state.chosen[course]) ?? offered[0];
}

// The path question is due once: two or more paths, none chosen nor asked.
export function pathQuestionDue(content: LearnContent, course: LearnDomain, state: PathState): boolean {
  return offeredPaths(content, course).length >= 2 && state.chosen[course] === undefined && state.asked[course] !== true;
}

// The topics a course shows for a path: a course with fewer than two paths
// shows all its topics.
export function topicsOnPath(content: LearnContent, course: LearnDomain, path: LearnPath | null): Topic[] {
  const topics = topicsOfCourse(content, course);
  return path === null ? topics : topics.filter((topic) => topic.path === path.id);
}

// The written path whose lessons the wide desk's column lists: the chosen
// path's, when it has no topics.
export function columnWrittenPath(content: LearnContent, course: LearnDomain, path: LearnPath | null): LessonPath | undefined {
  return path !== null && topicsOnPath(content, course, path).length === 0 ? writtenPath(content, course, path.id) : undefined;
}

// The course shown on the learn screen.
export function courseShown(
  content: LearnContent,
  requested: string | undefined,
  state: PathState,
  progress: LearnProgress | null,
): LearnDomain | null {
  const offered = offeredCourses(content);
  const isOffered = (course: unknown): course is LearnDomain => offered.includes(course as LearnDomain);
  if (isOffered(requested)) return requested;
  if (isOffered(state.last)) return state.last;
  if (isOffered('algebra') && progress !== null && workedOn(content, 'algebra', progress)) return 'algebra';
  return offered[0] ?? null;
}

function workedOn(content: LearnContent, course: string, progress: LearnProgress): boolean {
  const topics = topicsOfCourse(content, course);
  const ids = new Set(topics.map((topic) => topic.id));
  const exercises = new Set(topics.flatMap((topic) => topic.lessons.flatMap((rule) => rule.exercises)));
  return (
    progress.pages.some(({ lesson, practice }) => (lesson !== null && ids.has(lesson.theme)) || (practice !== null && exercises.has(practice.exercise))) ||
    topics.some((topic) => topic.lessons.some(progress.ruleDone))
  );
}

export interface RulePlace {
  topic: Topic;
  rule: TopicLesson;
}

// The following rule of the topic, else the first rule of the next topic of
// the same course and path; null after the last.
export function nextRule(content: LearnContent, topic: Topic, rule: TopicLesson): RulePlace | null {
  const at = topic.lessons.findIndex((lesson) => lesson.id === rule.id);
  if (at >= 0 && at + 1 < topic.lessons.length) return { topic, rule: topic.lessons[at + 1] };
  const same = content.topics.filter((other) => other.domain === topic.domain && other.path === topic.path);
  const next = same[same.indexOf(topic) + 1];
  return next && next.lessons.length > 0 ? { topic: next, rule: next.lessons[0] } : null;
}

export type ShownElsewhere = { in: 'course'; course: LearnDomain } | { in: 'path' };

// The same slip already done in a rule of another course, or of another
// path of this course.
export function ruleShownElsewhere(content: LearnContent, topic: Topic, rule: TopicLesson, progress: LearnProgress): ShownElsewhere | null {
  let inPath = false;
  for (const other of content.topics) {
    if (other === topic) continue;
    for (const lesson of other.lessons) {
      if (lesson.slip !== rule.slip || !progress.ruleDone(lesson)) continue;
      if (other.domain !== topic.domain) return { in: 'course', course: other.domain };
      if (other.path !== topic.path) inPath = true;
    }
  }
  return inPath ? { in: 'path' } : null;
}

// The position of a topic among its course's topics of the same path.
export function topicPosition(content: LearnContent, topic: Topic): { position: number; count: number } {
  const same = content.topics.filter((other) => other.domain === topic.domain && other.path === topic.path);
  return { position: same.indexOf(topic) + 1, count: same.length };
}

export interface NextTopic {
  course: LearnDomain;
  path: LearnPath | null;
  topic: Topic;
}

// The topic the student goes on with: the first not done, on its path, of
// the course the learn screen would show, else of the next offered course
// that has one; none when every topic is done.
export function nextTopic(content: LearnContent, state: PathState, progress: LearnProgress): NextTopic | null {
  const shown = courseShown(content, undefined, state, progress);
  const courses = offeredCourses(content);
  for (const course of shown === null ? courses : [shown, ...courses.filter((other) => other !== shown)]) {
    const path = chosenPath(content, course, state);
    const topic = topicsOnPath(content, course, path).find((candidate) => !progress.topicDone(candidate));
    if (topic !== undefined) return { course, path, topic };
  }
  return null;
}
