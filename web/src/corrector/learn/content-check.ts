// The topics as the build checks them: every rule prevents a slip the
// catalogue knows, its exercises (and former ones) are in the practice
// sample, its scene is a scene of the catalogue, and the links between
// topics name topics that exist. A fault stops the build.
import { SLIP_CODES } from '../../texts/slips';
import { translated } from './editions';
import type { Topic, TopicTexts } from './model';

export interface TopicCheckInputs {
  topics: readonly Topic[];
  // The English texts, by topic id.
  english: Readonly<Record<string, TopicTexts>>;
  exercises: ReadonlySet<string>;
  scenes: ReadonlySet<string>;
}

const SLIPS: ReadonlySet<string> = new Set(SLIP_CODES);

export function checkTopicContent({ topics, english, exercises, scenes }: TopicCheckInputs): string[] {
  const faults: string[] = [];
  const ids = new Set(topics.map((topic) => topic.id));
  for (const topic of topics) {
    const where = `topics/pt: topic "${topic.id}"`;
    if (topic.lessons.length === 0) faults.push(`${where} has no rules`);
    for (const link of [topic.rests, topic.needs]) {
      if (link !== null && !ids.has(link)) faults.push(`${where} links to "${link}", which is no topic`);
    }
    const rules = new Set<string>();
    for (const rule of topic.lessons) {
      const at = `${where}, rule "${rule.id}"`;
      if (rules.has(rule.id)) faults.push(`${at} appears twice`);
      rules.add(rule.id);
      for (const slip of [rule.slip, ...(rule.also ?? []).map((also) => also.slip)]) {
        if (!SLIPS.has(slip)) faults.push(`${at}: "${slip}" is no slip code`);
      }
      if (typeof rule.steps.rule === 'string' && !SLIPS.has(rule.steps.rule)) faults.push(`${at}: its rule "${rule.steps.rule}" is no slip code`);
      for (const id of [...rule.exercises, ...(rule.formerly ?? [])]) {
        if (!exercises.has(id)) faults.push(`${at}: exercise "${id}" is not in the practice sample`);
      }
      if (rule.steps.scene !== undefined && !scenes.has(rule.steps.scene)) faults.push(`${at}: scene "${rule.steps.scene}" is not in the catalogue`);
    }
  }
  for (const [id, texts] of Object.entries(english)) {
    const topic = topics.find((candidate) => candidate.id === id);
    if (topic === undefined) faults.push(`topics/en: "${id}" is no topic`);
    else if (translated(topic, texts) === null) faults.push(`topics/en: topic "${id}" lacks the texts of a rule or of an example line`);
  }
  return faults;
}
