import { describe, expect, it } from 'vitest';
import { readPageSummaries } from '../home/summaries';
import type { Topic, TopicLesson } from './model';
import { learnProgress } from './progress';
import { nextRule, type LearnContent } from './paths';
import portugueseTopics from '../../content/topics/pt';

const NOW = new Date('2026-12-20T12:00:00Z');
const NO_LINKS = { practice: {}, lesson: {} };

const rule = (id: string, slip: string, exercises: string[], formerly?: string[]): TopicLesson =>
  ({ id, slip, exercises, ...(formerly ? { formerly } : {}) }) as TopicLesson;

const practised = (exercise: string, code: string, updatedAt = '2026-12-19T10:00:00Z', slips: string[] = []) => ({
  notebookId: `${exercise}-${code}-${updatedAt}`,
  updatedAt,
  practice: { slip: 'moved-keeps-sign', exercise },
  verdict: { code },
  slips,
});

const progressOf = (pages: unknown[]) => learnProgress(readPageSummaries(pages), NO_LINKS, NOW);

describe('completion from the marked pages', () => {
  const three = rule('r', 'moved-keeps-sign', ['e1', 'e2', 'e3'], ['old1']);

  it.each([
    ['the three clean verdicts', ['clean', 'answer_holds', 'clean_in_part'], true],
    ['one of them wrong', ['clean', 'answer_holds', 'wrong'], false],
    ['one of them only result_holds', ['result_holds', 'clean', 'clean'], true],
  ])('a rule whose exercises were practised with %s', (_name, codes, done) => {
    const progress = progressOf(codes.map((code, i) => practised(`e${i + 1}`, code)));
    expect(progress.ruleDone(three)).toBe(done);
  });

  it('counts the former exercises, and a topic is at its first rule not done', () => {
    const first = rule('a', 'moved-keeps-sign', ['e1'], ['old1']);
    const second = rule('b', 'sign-not-turned', ['e2']);
    const topic = { id: 't', lessons: [first, second] } as unknown as Topic;
    const progress = progressOf([practised('old1', 'clean')]);
    expect(progress.ruleDone(first)).toBe(true);
    expect(progress.currentRule(topic)).toBe(second);
    expect(progress.topicDone(topic)).toBe(false);
  });

  it('takes the practice link the device recorded when the summary lacks it', () => {
    const pages = readPageSummaries([{ notebookId: 'n', updatedAt: '2026-12-19T10:00:00Z', verdict: { code: 'clean' } }]);
    const progress = learnProgress(pages, { practice: { n: { slip: 's', exercise: 'e1' } }, lesson: {} }, NOW);
    expect(progress.exerciseDone('e1')).toBe(true);
  });

  it('waits for practice only on slips of the last 14 days', () => {
    const slipped = (updatedAt: string) => ({ notebookId: updatedAt, updatedAt, verdict: { code: 'faults' }, slips: ['moved-keeps-sign'] });
    const progress = progressOf([slipped('2026-12-18T10:00:00Z'), slipped('2026-12-05T10:00:00Z')]);
    expect(progress.slipsWaiting(three)).toBe(1);
    expect(progress.slipPages('moved-keeps-sign')).toBe(2);
  });
});

describe('the rule after', () => {
  const content: LearnContent = { topics: portugueseTopics, library: undefined, scenesOf: () => 0 };
  const [first, last] = portugueseTopics;

  it('goes on within the topic, then to the next topic of the path, and ends after the last', () => {
    expect(nextRule(content, first, first.lessons[0])?.rule).toBe(first.lessons[1]);
    expect(nextRule(content, first, first.lessons[1])).toEqual({ topic: last, rule: last.lessons[0] });
    expect(nextRule(content, last, last.lessons[last.lessons.length - 1])).toBeNull();
  });
});
