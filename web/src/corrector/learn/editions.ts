// The topics of each edition. The Portuguese edition holds every topic; the
// English one shows those that have English texts, in the same order, with
// those texts in place of the Portuguese ones.
import englishTexts from '../../content/topics/en';
import portugueseTopics from '../../content/topics/pt';
import type { Topic, TopicLesson, TopicTexts } from './model';

export type TopicEdition = 'pt' | 'en';

// A topic in other words: a rule without texts, or an example whose lines
// and texts do not pair up, leaves the topic out rather than half-translated.
export function translated(topic: Topic, texts: TopicTexts): Topic | null {
  const lessons: TopicLesson[] = [];
  for (const rule of topic.lessons) {
    const said = texts.rules[rule.id];
    if (said === undefined || said.steps.did.length !== rule.steps.example.length) return null;
    lessons.push({
      ...rule,
      discover: said.discover,
      steps: {
        ...rule.steps,
        title: said.steps.title,
        idea: said.steps.idea,
        example: rule.steps.example.map((line, i) => ({ line: line.line, did: said.steps.did[i] })),
      },
    });
  }
  return { ...topic, title: texts.title, within: texts.within, lessons };
}

export function topicsOfEdition(
  chosen: TopicEdition,
  pt: readonly Topic[] = portugueseTopics,
  en: Readonly<Record<string, TopicTexts>> = englishTexts,
): Topic[] {
  if (chosen === 'pt') return [...pt];
  return pt.flatMap((topic) => {
    const texts = Object.hasOwn(en, topic.id) ? en[topic.id] : undefined;
    const shown = texts ? translated(topic, texts) : null;
    return shown ? [shown] : [];
  });
}

