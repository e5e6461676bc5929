// The topics of the interface's edition. The Portuguese edition holds every
// topic; the English one shows those that have English texts, in the same
// order, with those texts.
import englishTopics from '../../content/topics/en';
import portugueseTopics from '../../content/topics/pt';
import { edition, type Edition } from '../library/catalogue';
import type { Topic, TopicLesson } from './model';

export function topics_of_edition(chosen: Edition, pt: readonly Topic[] = portugueseTopics, en: readonly Topic[] = englishTopics): Topic[] {
  if (chosen === 'pt') return [...pt];
  const english = new Map(en.map((topic) => [topic.id, topic]));
  return pt.flatMap((topic) => {
    const texts = english.get(topic.id);
    return texts ? [texts] : [];
  });
}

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
