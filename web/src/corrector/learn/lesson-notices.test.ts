// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import { readPageSummaries } from '../home/summaries';
import portugueseTopics from '../../content/topics/pt';
import { lessonNotices, newRuleNotices } from './lesson-notices';

const NOW = Date.parse('2026-12-20T12:00:00Z');
const NO_LINKS = { practice: {}, lesson: {} };
const [equations, inequalities] = portugueseTopics;
const practising = readPageSummaries([
  { notebookId: 'p', updatedAt: '2026-12-19T10:00:00Z', practice: { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-1' } },
]);

beforeEach(() => localStorage.clear());

describe('notices of new rules', () => {
  it('records the counts without news the first time there are no pages', () => {
    expect(lessonNotices([], NOW)).toEqual([]);
    expect(JSON.parse(localStorage.getItem(KEYS.lessonsSeen)!)).toEqual({ [equations.id]: 2, [inequalities.id]: 1 });
  });

  it.each([
    ['nothing recorded: a topic counts as one rule', null, [`lessons/${equations.id}/2`]],
    ['a count below the present one', { [equations.id]: 1, [inequalities.id]: 0 }, [`lessons/${equations.id}/2`]],
    ['a topic missing from the record', { [inequalities.id]: 0 }, []],
    ['the counts seen already', { [equations.id]: 2, [inequalities.id]: 1 }, []],
  ])('tells only of topics worked in: %s', (_name, recorded, ids) => {
    const made = newRuleNotices(practising, portugueseTopics, recorded, NO_LINKS, NOW);
    expect(made.map((notice) => notice.id)).toEqual(ids);
  });

  it('words the news and opens the topic', () => {
    const [notice] = newRuleNotices(practising, portugueseTopics, null, NO_LINKS, NOW);
    expect(notice).toEqual({
      id: `lessons/${equations.id}/2`,
      kind: 'lessons',
      title: `Two rules in ${equations.title}`,
      text: 'Each with its problem, its example and three exercises.',
      action: { label: `Open ${equations.title}`, to: `theme/${equations.id}` },
      at: NOW,
      read: false,
    });
  });
});
