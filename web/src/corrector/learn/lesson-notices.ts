// News of rules added to a topic the student has worked in, made whenever
// the page list is loaded, from the rule counts seen last time.
import words from '../../texts/corrector-words';
import { KEYS, readLocal, readLocalJson, writeLocalValue, type Notice } from '../../storage/disk';
import type { PageSummary } from '../home/summaries';
import type { Topic } from './model';
import { learnProgress, storedPageLinks, type PageLinks } from './progress';
import { allTopics } from './topics';

// A topic never recorded at all counts as having had one rule.
const UNRECORDED_COUNT = 1;

type Counts = Record<string, number>;
const isCounts = (value: unknown): value is Counts => typeof value === 'object' && value !== null && !Array.isArray(value);

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function newRuleNotices(
  pages: readonly PageSummary[],
  topics: readonly Topic[],
  recorded: Counts | null,
  links: PageLinks,
  now: number,
): Notice[] {
  if (recorded === null && pages.length === 0) return [];
  const w = words.learnWords;
  const { pages: facts } = learnProgress(pages, links, new Date(now));
  const worked = (topic: Topic) => {
    const exercises = new Set(topic.lessons.flatMap((rule) => rule.exercises));
    return facts.some(({ lesson, practice }) => lesson?.theme === topic.id || (practice !== null && exercises.has(practice.exercise)));
  };
  return topics.flatMap((topic) => {
    const count = topic.lessons.length;
    const before = recorded === null ? UNRECORDED_COUNT : typeof recorded[topic.id] === 'number' ? recorded[topic.id] : count;
    if (count <= before || !worked(topic)) return [];
    return [
      {
        id: `lessons/${topic.id}/${count}`,
        kind: 'lessons' as const,
        title: w.rulesIn(capitalised(words.countedWords(count)), topic.title),
        text: w.newRulesText,
        action: { label: w.openTopic(topic.title), to: `theme/${topic.id}` },
        at: now,
        read: false,
      },
    ];
  });
}

// The notices due now; the current counts are recorded afterwards.
export function lessonNotices(pages: readonly PageSummary[], now: number): Notice[] {
  const topics = allTopics();
  const recorded = readLocal(KEYS.lessonsSeen) === null ? null : readLocalJson(KEYS.lessonsSeen, isCounts, {});
  const made = newRuleNotices(pages, topics, recorded, storedPageLinks(), now);
  const counts = Object.fromEntries(topics.map((topic) => [topic.id, topic.lessons.length]));
  writeLocalValue(KEYS.lessonsSeen, JSON.stringify({ ...(recorded ?? {}), ...counts }));
  return made;
}
