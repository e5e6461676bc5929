import { describe, expect, it } from 'vitest';
import englishTexts from '../../content/topics/en';
import portugueseTopics from '../../content/topics/pt';
import { practiceSample } from '../content/practice-sample';
import { SCENES } from '../scenes/catalogue';
import { checkTopicContent } from './content-check';
import type { Topic } from './model';

const exercises = new Set(practiceSample.map((exercise) => exercise.id));
const scenes = new Set(SCENES.map((scene) => scene.id));

describe('the topics check', () => {
  it('passes the topics shipped', () => {
    expect(checkTopicContent({ topics: portugueseTopics, english: englishTexts, exercises, scenes })).toEqual([]);
  });

  it('names each broken reference', () => {
    const [good] = portugueseTopics;
    const rule = good.lessons[0];
    const broken: Topic = {
      ...good,
      needs: 'nowhere',
      lessons: [{ ...rule, slip: 'no-such-slip', formerly: ['gone'], steps: { ...rule.steps, scene: 'no-scene' } }],
    };
    const { [rule.id]: _dropped, ...otherRules } = englishTexts[good.id].rules;
    const english = { [good.id]: { ...englishTexts[good.id], rules: otherRules }, nowhere: englishTexts[good.id] };
    const faults = checkTopicContent({ topics: [broken], english, exercises, scenes });
    expect(faults).toEqual([
      `topics/pt: topic "${good.id}" links to "nowhere", which is no topic`,
      `topics/pt: topic "${good.id}", rule "${rule.id}": "no-such-slip" is no slip code`,
      `topics/pt: topic "${good.id}", rule "${rule.id}": exercise "gone" is not in the practice sample`,
      `topics/pt: topic "${good.id}", rule "${rule.id}": scene "no-scene" is not in the catalogue`,
      `topics/en: topic "${good.id}" lacks the texts of a rule or of an example line`,
      `topics/en: "nowhere" is no topic`,
    ]);
  });
});
