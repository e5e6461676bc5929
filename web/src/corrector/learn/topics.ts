// The topics of the interface's edition. The Portuguese edition holds every
// topic; the English one shows those that have English texts, in the same
// order, with those texts in place of the Portuguese ones.
import { edition } from '../library/catalogue';
import { topicsOfEdition } from './editions';
import type { Topic, TopicLesson } from './model';
import type { RulePlace } from './paths';

let shown: Topic[] | null = null;

export function allTopics(): Topic[] {
  if (shown === null) shown = topicsOfEdition(edition());
  return shown;
}

export function topicById(id: string, topics: readonly Topic[] = allTopics()): Topic | undefined {
  return topics.find((topic) => topic.id === id);
}

// An unknown rule falls back to the topic's first.
export function ruleOf(topic: Topic, lessonId: string | undefined): TopicLesson {
  return topic.lessons.find((lesson) => lesson.id === lessonId) ?? topic.lessons[0];
}

// The rule ids of a topic, for reading places back from the history.
export function lessonsOfTopic(id: string): readonly string[] | undefined {
  return topicById(id)?.lessons.map((lesson) => lesson.id);
}

// The topic and rule that teach a slip: a rule that prevents it, else one
// that names it among its further slips; null when no topic teaches it,
// which is what "the slip has a lesson" asks.
export function ruleTeaching(slip: string, topics: readonly Topic[] = allTopics()): RulePlace | null {
  const find = (names: (rule: TopicLesson) => boolean): RulePlace | null => {
    for (const topic of topics) {
      const rule = topic.lessons.find(names);
      if (rule !== undefined) return { topic, rule };
    }
    return null;
  };
  return find((rule) => rule.slip === slip) ?? find((rule) => (rule.also ?? []).some((also) => also.slip === slip));
}
