import { describe, expect, it } from 'vitest';
import type { Topic, TopicLesson } from './model';
import { ruleTeaching } from './topics';

const rule = (id: string, slip: string, also: string[] = []): TopicLesson =>
  ({ id, slip, ...(also.length > 0 ? { also: also.map((one) => ({ slip: one })) } : {}) }) as TopicLesson;
const topic = (id: string, lessons: TopicLesson[]) => ({ id, lessons }) as unknown as Topic;

// The first topic names "minus-lost" only among a rule's further slips; the
// second prevents it outright.
const TOPICS = [
  topic('equations', [rule('moving', 'moved-keeps-sign', ['minus-lost']), rule('brackets', 'term-not-multiplied')]),
  topic('signs', [rule('minus', 'minus-lost'), rule('turning', 'sign-not-turned', ['one-member'])]),
];

describe('the rule that teaches a slip', () => {
  it.each([
    ['its own slip', 'term-not-multiplied', 'equations', 'brackets'],
    ['a further slip of a rule', 'one-member', 'signs', 'turning'],
    ['its own slip before another rule that names it further', 'minus-lost', 'signs', 'minus'],
  ])('is found by %s', (_case, slip, theme, lesson) => {
    const found = ruleTeaching(slip, TOPICS);
    expect([found?.topic.id, found?.rule.id]).toEqual([theme, lesson]);
  });

  it('is none for a slip no topic teaches', () => {
    expect(ruleTeaching('root-lost', TOPICS)).toBeNull();
  });

  it('is found in the topics shipped', () => {
    expect(ruleTeaching('sign-not-turned')?.topic.id).toBe('inequacoes-o-sentido');
  });
});
