import { describe, expect, it } from 'vitest';
import portugueseTopics from '../../content/topics/pt';
import { topicsOfEdition } from './editions';

describe('the English edition of the topics', () => {
  it('keeps each rule and its exercises, drawings and checks, in English words', () => {
    const english = topicsOfEdition('en');
    expect(english.map((topic) => topic.id)).toEqual(portugueseTopics.map((topic) => topic.id));
    const [rule] = english[0].lessons;
    const [original] = portugueseTopics[0].lessons;
    expect(english[0].title).toBe('Equations: moving terms across');
    expect(rule.steps.title).toBe('A term crosses to the other side with its sign changed');
    expect({ ...rule, discover: null, steps: { ...rule.steps, title: '', idea: [], example: [] } }).toEqual({
      ...original,
      discover: null,
      steps: { ...original.steps, title: '', idea: [], example: [] },
    });
    expect(rule.steps.example.map((line) => line.line)).toEqual(original.steps.example.map((line) => line.line));
  });

  it('leaves out a topic without English texts', () => {
    expect(topicsOfEdition('en', portugueseTopics, {})).toEqual([]);
  });
});
