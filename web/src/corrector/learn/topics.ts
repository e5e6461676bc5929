// The topics of the interface's edition. The Portuguese edition holds every
// topic; the English one shows those that have English texts, in the same
// order, with those texts in place of the Portuguese ones.
import { edition } from '../library/catalogue';
import { topics_of_edition } from './editions';
import type { Topic, TopicLesson } from './model';

let shown: Topic[] | null = null;

export function all_topics(): Topic[] {
  if (shown === null) shown = topics_of_edition(edition());
  return shown;
}

export function topic_by_id(id: string, topics: readonly Topic[] = all_topics()): Topic | undefined {
  return topics.find((topic) => topic.id === id);
}

// An unknown rule falls back to the topic's first.
export function rule_of(topic: Topic, lessonId: string | undefined): TopicLesson {
  return topic.lessons.find((lesson) => lesson.id === lessonId) ?? topic.lessons[0];
}

// The rule ids of a topic, for reading places back from the history.
export function lessons_of_topic(id: string): readonly string[] | undefined {
  return topic_by_id(id)?.lessons.map((lesson) => lesson.id);
}
