// Which courses and paths are offered, which path a course follows, where
// a rule leads next and whether its slip was already shown elsewhere.
import type { LessonLibrary, LessonPath } from '../lessons/model';
import { LEARN_DOMAINS, domainShown, paths_of_course } from './courses';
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

export function written_path(content: LearnContent, course: string, pathId: string): LessonPath | undefined {
  return content.library?.caminhos.find((path) => path.curso === course && path.caminho === pathId);
}

export const topics_of_course = (content: LearnContent, course: string) => content.topics.filter((topic) => topic.domain === course);

export function offered_paths(content: LearnContent, course: LearnDomain): LearnPath[] {
  const topics = topics_of_course(content, course);
  return paths_of_course(course).filter(
    (path) => topics.some((topic) => topic.path === path.id) || written_path(content, course, path.id) !== undefined,
  );
}

export function offered_courses(content: LearnContent): LearnDomain[] {
  return LEARN_DOMAINS.filter(
    (course) =>
      domainShown(course) &&
      (topics_of_course(content, course).length > 0 ||
        content.scenesOf(course) > 0 ||
        (content.library?.caminhos.some((path) => path.curso === course) ?? false)),
  );
}

// The chosen path among two or more offered, else the first offered; none
// when the course offers fewer than two.
export function chosen_path(content: LearnContent, course: LearnDomain, state: PathState): LearnPath | null {
  const offered = offered_paths(content, course);
  if (offered.length < 2) return null;
  return offered.find((path) => path.id === state.chosen[course]) ?? offered[0];
}

// The path question is due once: two or more paths, none chosen nor asked.
export function path_question_due(content: LearnContent, course: LearnDomain, state: PathState): boolean {
  return offered_paths(content, course).length >= 2 && state.chosen[course] === undefined && state.asked[course] !== true;
}

// The topics a course shows for a path: a course with fewer than two paths
// shows all its topics.
export function topics_on_path(content: LearnContent, course: LearnDomain, path: LearnPath | null): Topic[] {
  const topics = topics_of_course(content, course);
  return path === null ? topics : topics.filter((topic) => topic.path === path.id);
}

// The course shown on the learn screen.
export function course_shown(
  content: LearnContent,
  requested: string | undefined,
  state: PathState,
  progress: LearnProgress | null,
): LearnDomain | null {
  const offered = offered_courses(content);
  const isOffered = (course: unknown): course is LearnDomain => offered.includes(course as LearnDomain);
  if (isOffered(requested)) return requested;
  if (isOffered(state.last)) return state.last;
  if (isOffered('algebra') && progress !== null && workedOn(content, 'algebra', progress)) return 'algebra';
  return offered[0] ?? null;
}

function workedOn(content: LearnContent, course: string, progress: LearnProgress): boolean {
  const topics = topics_of_course(content, course);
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
export function next_rule(content: LearnContent, topic: Topic, rule: TopicLesson): RulePlace | null {
  const at = topic.lessons.findIndex((lesson) => lesson.id === rule.id);
  if (at >= 0 && at + 1 < topic.lessons.length) return { topic, rule: topic.lessons[at + 1] };
  const same = content.topics.filter((other) => other.domain === topic.domain && other.path === topic.path);
  const next = same[same.indexOf(topic) + 1];
  return next && next.lessons.length > 0 ? { topic: next, rule: next.lessons[0] } : null;
}

export type ShownElsewhere = { in: 'course'; course: LearnDomain } | { in: 'path' };

// The same slip already done in a rule of another course, or of another
// path of this course.
export function rule_shown_elsewhere(content: LearnContent, topic: Topic, rule: TopicLesson, progress: LearnProgress): ShownElsewhere | null {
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
export function topic_position(content: LearnContent, topic: Topic): { position: number; count: number } {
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
export function next_topic(content: LearnContent, state: PathState, progress: LearnProgress): NextTopic | null {
  const shown = course_shown(content, undefined, state, progress);
  const courses = offered_courses(content);
  for (const course of shown === null ? courses : [shown, ...courses.filter((other) => other !== shown)]) {
    const path = chosen_path(content, course, state);
    const topic = topics_on_path(content, course, path).find((candidate) => !progress.topicDone(candidate));
    if (topic !== undefined) return { course, path, topic };
  }
  return null;
}
