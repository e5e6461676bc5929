// A topic and its rules: the topic screen, the two ways into a rule
// (Discover and Step by step) and the exercises over the practice screen.
import { lazy, Suspense, useEffect, useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import { InlineMath, SegmentsText } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { currentLocale, notationOf, wordTableOf } from '../../texts/locales';
import { ruleToRemember, slipTitleOf, slipWordsFor } from '../../texts/slips';
import { Button } from '../../ui/button';
import { practiceSample, sampleExerciseCount } from '../content/practice-sample';
import type { TakingSource } from '../pages/taking';
import type { TopicPlace } from '../place';
import { PracticeView } from '../practice/PracticeScreen';
import { TriangleDrawing } from '../practice/TriangleDrawing';
import { BackBar } from '../shell/BackBar';
import { useShell } from '../shell';
import { courseTitle, pathTitle } from './courses';
import type { Paragraph, Topic, TopicLesson } from './model';
import { rememberCourse, rememberTopicPlace, type PathState } from './path-state';
import { chosenPath, topicPosition, type LearnContent } from './paths';
import { slipsOfRule, type LearnProgress } from './progress';
import { ruleOf, topicById } from './topics';
import { useLearning } from './use-learn';
import { AlreadyShown, TwoWays, opensOn } from './ways';
import './learn.css';

const slipTable = () => slipWordsFor(wordTableOf(currentLocale()));

export function ParagraphText({ parts }: { parts: Paragraph }) {
  return <SegmentsText parts={parts} />;
}

function Line({ line }: { line: string }) {
  return <InlineMath text={line} notation={notationOf(currentLocale())} source />;
}

// The topic and rule a rule screen shows; an unknown rule is the first.
function useTopicPlace(content: LearnContent): { topic: Topic; rule: TopicLesson; place: TopicPlace } | null {
  const shell = useShell();
  const place = shell.place as TopicPlace;
  const topic = topicById(place.theme, content.topics);
  const rule = topic && topic.lessons.length > 0 ? ruleOf(topic, place.lesson) : undefined;
  const given = place.lesson !== undefined;
  useEffect(() => {
    if (!topic) return;
    if (topic.path !== undefined && rule !== undefined && (given || place.screen !== 'theme')) {
      rememberTopicPlace(topic.domain, topic.path, topic.id, rule.id);
    } else rememberCourse(topic.domain);
  }, [topic, rule, given, place.screen]);
  return topic && rule ? { topic, rule, place } : null;
}

function exercisesLine(rule: TopicLesson, progress: LearnProgress): string {
  const w = words.learnWords;
  const done = rule.exercises.filter(progress.exerciseDone).length;
  if (done === 0) return w.exercisesCount(rule.exercises.length);
  if (done === rule.exercises.length) return w.allExercisesDone(done);
  return w.someExercisesDone(done, rule.exercises.length);
}

function SlipLine({ slip, progress }: { slip: string; progress: LearnProgress }) {
  const n = progress.slipPages(slip);
  return n > 0 ? <p className="lx-slips">{words.learnWords.happenedOn(n)}</p> : null;
}

export function ThemeView({ content, topic, lesson, progress, state }: { content: LearnContent; topic: Topic; lesson?: string; progress: LearnProgress | null; state: PathState }) {
  const shell = useShell();
  const w = words.learnWords;
  const { position, count } = topicPosition(content, topic);
  const chosen = chosenPath(content, topic.domain, state);
  const rests = topic.rests ? topicById(topic.rests, content.topics) : undefined;
  const needs = topic.needs ? topicById(topic.needs, content.topics) : undefined;
  const link = (other: Topic) => (
    <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'theme', theme: other.id })}>
      {other.title}
    </button>
  );
  const eyebrow = [courseTitle(topic.domain), ...(topic.path ? [pathTitle(topic.path)] : []), w.topicEyebrow(position, count)].join(' · ');
  const open = lesson !== undefined ? ruleOf(topic, lesson) : progress?.currentRule(topic) ?? topic.lessons[0];
  const pages = progress?.topicPages(topic) ?? [];
  const table = slipTable();
  return (
    <>
      <p className="cx-eyebrow">{eyebrow}</p>
      <h1 className="cx-title">{topic.title}</h1>
      {rests || needs ? (
        <p className="lx-links">
          {rests ? (
            <>
              {w.buildsOn} {link(rests)}
              {progress?.topicDone(rests) ? w.alreadyShownTopic : ''}.{' '}
            </>
          ) : null}
          {needs ? (
            <>
              {w.youWillNeed} {link(needs)}.
            </>
          ) : null}
        </p>
      ) : null}
      {chosen !== null && topic.path !== undefined && topic.path !== chosen.id ? <p className="lx-note">{w.inOtherPath(pathTitle(topic.path))}</p> : null}
      {topic.lessons.length > 1 ? (
        <section className="lx-section" aria-label={w.rulesOfTopic}>
          <h2 className="cx-part-title">{w.rulesOfTopic}</h2>
          <p className="lx-note">{opensOn(topic) === 'descobrir' ? w.rulesLeadDiscover : w.rulesLeadSteps}</p>
          <ol className="lx-rules">
            {topic.lessons.map((rule) => {
              const done = progress?.ruleDone(rule) ?? false;
              const state = done ? 'done' : rule === progress?.currentRule(topic) ? 'now' : 'later';
              if (rule === open)
                return (
                  <li key={rule.id} className={`lx-rule lx-rule-open lx-${state}`} data-rule={rule.id} data-rule-state={state}>
                    <h3>{rule.steps.title}</h3>
                    {progress ? <SlipLine slip={rule.slip} progress={progress} /> : null}
                    <TwoWays topic={topic} rule={rule} />
                    {progress ? <p className="lx-note">{exercisesLine(rule, progress)}</p> : null}
                  </li>
                );
              const slips = progress?.slipPages(rule.slip) ?? 0;
              const some = progress ? rule.exercises.filter(progress.exerciseDone).length : 0;
              return (
                <li key={rule.id} className={`lx-rule lx-${state}`} data-rule={rule.id} data-rule-state={state}>
                  <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'theme', theme: topic.id, lesson: rule.id }, true)}>
                    {rule.steps.title}
                  </button>
                  {slips > 0 ? <span className="lx-note"> {w.happenedOn(slips)}</span> : some > 0 && !done && progress ? <span className="lx-note"> {exercisesLine(rule, progress)}</span> : null}
                </li>
              );
            })}
          </ol>
        </section>
      ) : (
        <section className="lx-section" aria-label={w.howToStart}>
          <h2 className="cx-part-title">{w.howToStart}</h2>
          <div className="lx-way-cards">
            {(opensOn(topic) === 'descobrir' ? (['discover', 'steps'] as const) : (['steps', 'discover'] as const)).map((way) => (
              <button key={way} type="button" className="lx-way-card" onClick={() => shell.go_to({ screen: way, theme: topic.id, lesson: open.id })}>
                <strong>{way === 'discover' ? w.discover : w.steps}</strong>
                <span>{way === 'discover' ? w.discoverCard : w.stepsCard}</span>
                <span className="lx-note">{way === 'discover' ? w.discoverCount : w.stepsCount}</span>
              </button>
            ))}
          </div>
          <p className="lx-note">{w.switchHalfway}</p>
          <h2 className="cx-part-title">{w.whereWrong}</h2>
          <ul className="lx-wrong">
            {[...new Set(topic.lessons.flatMap(slipsOfRule))].map((slip) => {
              const n = progress?.slipPages(slip) ?? 0;
              return (
                <li key={slip}>
                  <strong>{slipTitleOf(table, slip) ?? slip}</strong> <span className="lx-note">{n > 0 ? w.happenedOn(n) : w.notYet}</span>
                  {shell.learningHelp && sampleExerciseCount(slip) >= 3 ? (
                    <>
                      {' '}
                      <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'practice', slip, from: 'list' })}>
                        {w.practiseSlip}
                      </button>
                    </>
                  ) : null}
                </li>
              );
            })}
          </ul>
        </section>
      )}
      {pages.length > 0 ? (
        <button type="button" className="cx-link lx-pages" onClick={() => shell.go_to({ screen: 'notebook', theme: topic.id })}>
          {pages.length === 1 ? w.seeYourPage : w.seeYourPages(pages.length)}
        </button>
      ) : null}
    </>
  );
}

export function ThemeScreen() {
  const { content, progress, state } = useLearning();
  const found = useTopicPlace(content);
  if (found === null) return <section className="cx-screen lx-theme" />;
  return (
    <section className="cx-screen lx-theme">
      <BackBar />
      <ThemeView content={content} topic={found.topic} lesson={found.place.lesson} progress={progress} state={state} />
    </section>
  );
}

function NowYou({ topic, rule }: { topic: Topic; rule: TopicLesson }) {
  const shell = useShell();
  return (
    <Button onClick={() => shell.go_to({ screen: 'exercise', theme: topic.id, lesson: rule.id })}>
      {words.learnWords.nowYou(rule.exercises.length)}
    </Button>
  );
}

function Card({ children, label }: { children: ReactNode; label?: string }) {
  return (
    <section className="lx-card" aria-label={label}>
      {label ? <h2 className="cx-part-title">{label}</h2> : null}
      {children}
    </section>
  );
}

export function DiscoverScreen() {
  const shell = useShell();
  const { content, progress } = useLearning();
  const found = useTopicPlace(content);
  const [hint, setHint] = useState(false);
  const camera = useRef<HTMLInputElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const w = words.learnWords;
  if (found === null) return <section className="cx-screen lx-discover" />;
  const { topic, rule } = found;
  const { discover } = rule;
  const tried = progress?.triedInDiscover(topic, rule) ?? false;
  const lesson = { theme: topic.id, lesson: rule.id };
  const take = (source: TakingSource) => (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) shell.takePage(file, source, { lesson });
  };
  const photograph = (
    <Button key="photo" variant={tried ? 'secondary' : 'default'} onClick={() => (shell.desktop ? chooser : camera).current?.click()}>
      {shell.desktop ? w.choosePhotographAttempt : w.photographAttempt}
    </Button>
  );
  const write = (way?: 'hand') => shell.go_to({ screen: 'write', ...(way ? { way } : {}), lesson: { ...lesson, part: 'discover' } });
  return (
    <section className="cx-screen lx-discover">
      <BackBar />
      <p className="cx-eyebrow">{w.discoverEyebrow(topic.title)}</p>
      <h1 className="cx-title">{w.tryFirst}</h1>
      <AlreadyShown content={content} topic={topic} rule={rule} progress={progress} />
      <Card>
        {discover.problem.map((paragraph, i) => (
          <p key={i}>
            <ParagraphText parts={paragraph} />
          </p>
        ))}
        <ul className="lx-calculations">
          {discover.lines.map((line, i) => (
            <li key={i}>
              <span className="lx-label">{line.label}</span> <Line line={line.line} /> <span aria-hidden="true">→</span> <Line line={line.gives} />
            </li>
          ))}
        </ul>
        <p className="lx-ask">
          <ParagraphText parts={discover.ask} />
        </p>
      </Card>
      <Card label={w.theIdea}>
        {tried ? (
          discover.idea.map((paragraph, i) => (
            <p key={i}>
              <ParagraphText parts={paragraph} />
            </p>
          ))
        ) : (
          <p className="lx-note">{w.ideaClosed}</p>
        )}
      </Card>
      {!tried ? (
        hint ? (
          <p className="lx-hint">
            <ParagraphText parts={discover.hint} />
          </p>
        ) : (
          <button type="button" className="cx-link" onClick={() => setHint(true)}>
            {w.needHint}
          </button>
        )
      ) : null}
      <div className="lx-actions">
        {tried ? (
          <>
            <NowYou topic={topic} rule={rule} />
            {photograph}
          </>
        ) : (
          <>
            {photograph}
            <Button variant="secondary" onClick={() => write('hand')}>
              {words.handWords.writeByHand}
            </Button>
            <Button variant="secondary" onClick={() => write()}>
              {words.practiceWords.writeWithKeyboard}
            </Button>
            {!shell.desktop ? (
              <Button variant="secondary" onClick={() => chooser.current?.click()}>
                {w.choosePicture}
              </Button>
            ) : null}
          </>
        )}
        <Button variant="secondary" onClick={() => shell.go_to({ screen: 'steps', theme: topic.id, lesson: rule.id }, true)}>
          {w.seeStepByStep}
        </Button>
        <input ref={camera} type="file" accept="image/*" capture="environment" hidden onChange={take('camera')} />
        <input ref={chooser} type="file" accept="image/*" hidden onChange={take('chooser')} />
      </div>
    </section>
  );
}

function RuleText({ rule }: { rule: TopicLesson }) {
  const given = rule.steps.rule;
  if (typeof given !== 'string') return <ParagraphText parts={given} />;
  const parts = slipTable()[given as keyof ReturnType<typeof slipTable>]?.rule();
  return parts ? <SegmentsText parts={parts} /> : null;
}

export function StepsScreen() {
  const shell = useShell();
  const { content, progress } = useLearning();
  const found = useTopicPlace(content);
  const w = words.learnWords;
  if (found === null) return <section className="cx-screen lx-steps" />;
  const { topic, rule } = found;
  const { steps } = rule;
  return (
    <section className="cx-screen lx-steps">
      <BackBar />
      <p className="cx-eyebrow">{w.stepsEyebrow(topic.title)}</p>
      <h1 className="cx-title">{steps.title}</h1>
      <AlreadyShown content={content} topic={topic} rule={rule} progress={progress} />
      <Card label={w.stepIdea}>
        {steps.idea.map((item, i) =>
          'line' in item ? (
            <p key={i} className="lx-line">
              <Line line={item.line} />
            </p>
          ) : (
            <p key={i}>
              <ParagraphText parts={item} />
            </p>
          ),
        )}
        {steps.scene ? <SceneCardLazy scene={steps.scene} /> : null}
      </Card>
      <Card label={w.stepRule}>
        <p>
          <RuleText rule={rule} />
        </p>
      </Card>
      <Card label={w.stepExample}>
        <p className="lx-note">{w.eachLine}</p>
        {steps.triangle ? <TriangleDrawing triangle={steps.triangle} label={steps.title} /> : null}
        <ol className="lx-example">
          {steps.example.map((line, i) => (
            <li key={i}>
              <Line line={line.line} />
              <span className="lx-did">{typeof line.did === 'string' ? line.did : <ParagraphText parts={line.did} />}</span>
            </li>
          ))}
        </ol>
        {steps.check ? (
          <p className="lx-check">
            {w.check}:{' '}
            {steps.check.map((line, i) => (
              <span key={i}>
                {i > 0 ? ' · ' : ''}
                <Line line={line} />
              </span>
            ))}
          </p>
        ) : null}
      </Card>
      <div className="lx-actions">
        <NowYou topic={topic} rule={rule} />
        <Button variant="secondary" onClick={() => shell.go_to({ screen: 'discover', theme: topic.id, lesson: rule.id }, true)}>
          {w.ratherDiscover}
        </Button>
      </div>
    </section>
  );
}

// The rule's scene, as a card of the scene chunk loaded on demand.
const SceneCard = lazy(() => import('../scenes/Scene').then((module) => ({ default: module.SceneCard })));
function SceneCardLazy({ scene }: { scene: string }) {
  const shell = useShell();
  return (
    <Suspense fallback={null}>
      <SceneCard id={scene} onScene={(id) => shell.go_to({ screen: 'scene', scene: id })} />
    </Suspense>
  );
}

export function ExerciseScreen() {
  const { content, progress } = useLearning();
  const found = useTopicPlace(content);
  if (found === null) return <section className="cx-screen lx-exercise" />;
  const { topic, rule } = found;
  const exercises = rule.exercises.flatMap((id) => practiceSample.filter((exercise) => exercise.id === id));
  const done = new Set(progress === null ? [] : rule.exercises.filter(progress.exerciseDone));
  const exercise = exercises.find((candidate) => !done.has(candidate.id)) ?? exercises[0] ?? null;
  const ruleParts = typeof rule.steps.rule === 'string' ? ruleToRemember(slipTable(), rule.steps.rule) : rule.steps.rule;
  return (
    <PracticeView
      eyebrow={words.learnWords.nowYouEyebrow(topic.title)}
      loading={progress === null}
      exercise={exercise}
      exercises={exercises}
      done={done}
      rule={ruleParts}
    />
  );
}
