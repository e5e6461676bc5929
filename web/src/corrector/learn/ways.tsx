// The two ways into a rule, in the order its path opens on, and the line
// that says the rule was already shown elsewhere, with its way ahead.
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useShell, type CorrectorShell } from '../shell';
import { courseTitle, opensOnOf } from './courses';
import type { OpensOn, Topic, TopicLesson } from './model';
import { nextRule, ruleShownElsewhere, type LearnContent } from './paths';
import type { LearnProgress } from './progress';

export const opensOn = (topic: Topic): OpensOn => (topic.path !== undefined ? opensOnOf(topic.path) : 'passo');

export function openRule(shell: CorrectorShell, topic: Topic, rule: TopicLesson, replace = false): void {
  const screen = opensOn(topic) === 'descobrir' ? 'discover' : 'steps';
  shell.go_to({ screen, theme: topic.id, lesson: rule.id }, replace);
}

export function TwoWays({ topic, rule }: { topic: Topic; rule: TopicLesson }) {
  const shell = useShell();
  const w = words.learnWords;
  const discover = (
    <Button key="discover" onClick={() => shell.go_to({ screen: 'discover', theme: topic.id, lesson: rule.id })}>
      {w.discover}
    </Button>
  );
  const steps = (
    <Button key="steps" variant="secondary" onClick={() => shell.go_to({ screen: 'steps', theme: topic.id, lesson: rule.id })}>
      {w.steps}
    </Button>
  );
  return <div className="lx-ways">{opensOn(topic) === 'descobrir' ? [discover, steps] : [steps, discover]}</div>;
}

export function AlreadyShown({ content, topic, rule, progress }: { content: LearnContent; topic: Topic; rule: TopicLesson; progress: LearnProgress | null }) {
  const shell = useShell();
  const w = words.learnWords;
  if (progress === null) return null;
  const shown = ruleShownElsewhere(content, topic, rule, progress);
  if (shown === null) return null;
  const next = nextRule(content, topic, rule);
  return (
    <p className="lx-shown">
      {shown.in === 'course' ? w.shownInCourse(courseTitle(shown.course)) : w.shownInPath}{' '}
      {next !== null ? (
        <button type="button" className="cx-link" onClick={() => openRule(shell, next.topic, next.rule, true)}>
          {w.skipAhead}
        </button>
      ) : null}
    </p>
  );
}
