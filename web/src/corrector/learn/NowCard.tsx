// The card of the topic the student is at: where it stands in its path, the
// rule it is at, the slips waiting for practice and the two ways in. The
// learn screen shows it under "Now", the home screen as the next topic.
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import type { LearnPath, Topic } from './model';
import { topicPosition, type LearnContent } from './paths';
import type { LearnProgress } from './progress';
import { TwoWays } from './ways';
import './learn.css';

// `level` is its title's heading level: under the learn screen's "Now" a
// third, on the home screen, under the screen's own title, a second.
export function NowCard({
  content,
  topic,
  path,
  progress,
  level = 3,
}: {
  content: LearnContent;
  topic: Topic;
  path: LearnPath | null;
  progress: LearnProgress;
  level?: 2 | 3;
}) {
  const Title = level === 2 ? 'h2' : 'h3';
  const shell = useShell();
  const w = words.learnWords;
  const rule = progress.currentRule(topic);
  const at = topic.lessons.indexOf(rule) + 1;
  const { position, count } = topicPosition(content, topic);
  const rests = topic.rests ? content.topics.find((other) => other.id === topic.rests) : undefined;
  const waiting = progress.slipsWaiting(rule);
  return (
    <article className="lx-now-card" data-now-topic={topic.id}>
      <p className="cx-eyebrow">
        {path !== null ? `${w.topicOf(position, count)}${w.ofThePath(path.title)}` : rests ? `${w.buildsOn} ${rests.title}.` : null}
      </p>
      <Title>
        <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'theme', theme: topic.id })}>
          {topic.title}
        </button>
      </Title>
      {topic.lessons.length > 1 ? <p className="lx-note">{`${w.ruleOf(at, topic.lessons.length)} · ${rule.steps.title}`}</p> : null}
      {waiting > 0 ? <p className="lx-slips">{w.slipsToPractice(waiting)}</p> : null}
      <TwoWays topic={topic} rule={rule} />
    </article>
  );
}
