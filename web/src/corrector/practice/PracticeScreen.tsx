// The practice screen: one exercise for a slip found on the student's pages,
// with the ways to answer it: a photograph of the working, by hand or with
// the keyboard; an exercise that asks to draw is answered by hand on the axes.
import { useRef, useState, type ChangeEvent } from 'react';
import { useShell, usePageSummaries } from '../shell';
import { BackBar } from '../shell/BackBar';
import { SegmentsText, type TextSegments } from '../../math/MathText';
import { Button } from '../../ui/button';
import words from '../../texts/corrector-words';
import { currentLocale, notationOf, wordTableOf } from '../../texts/locales';
import { ruleToRemember, slipWordsFor } from '../../texts/slips';
import { SAMPLE_LABEL, type PracticeExercise } from '../content/practice-sample';
import type { RulePlace } from '../learn/paths';
import { ruleTeaching } from '../learn/topics';
import { LearnRuleLink } from '../learn/LearnRuleLink';
import type { PracticePlace } from '../place';
import type { TakingSource } from '../pages/taking';
import { chooseExercise, drawingAsked, exercisesDone, exercisesFor, practiceRecord } from './choice';
import { ExerciseStatement, said } from './ExerciseStatement';
import './practice.css';

function wayToAnswer(exercise: PracticeExercise): string {
  const t = words.practiceWords;
  if (exercise.form === 'point') return t.wayToAnswerPoint;
  if (exercise.form === 'line') return t.wayToAnswerLine;
  if (exercise.form === 'triangle') return t.wayToAnswerTriangle;
  return t.wayToAnswer;
}

export function PracticeScreen() {
  const shell = useShell();
  const place = shell.place as PracticePlace;
  const pages = usePageSummaries();
  const t = words.practiceWords;
  const slipWords = slipWordsFor(wordTableOf(currentLocale()));
  const title = (slipWords as Partial<Record<string, { title: string }>>)[place.slip]?.title ?? '';
  const exercise = pages === null ? null : chooseExercise(place.slip, pages);
  return (
    <PracticeView
      eyebrow={`${t.eyebrow} ${title}`}
      loading={pages === null}
      exercise={exercise}
      exercises={exercisesFor(place.slip)}
      done={pages === null ? new Set() : exercisesDone(place.slip, pages)}
      rule={ruleToRemember(slipWords, place.slip)}
      footnote={place.from === 'page' ? t.fromPage : t.fromList}
      lesson={ruleTeaching(place.slip)}
    />
  );
}

export interface PracticeViewProps {
  eyebrow: string;
  // The page list is not loaded yet.
  loading: boolean;
  exercise: PracticeExercise | null;
  exercises: readonly PracticeExercise[];
  done: ReadonlySet<string>;
  rule: TextSegments | null;
  footnote?: string;
  // The rule that teaches the slip, offered as a way to learn it.
  lesson?: RulePlace | null;
}

// One exercise with the ways to answer it; a page taken or written for it
// carries the exercise's record.
export function PracticeView({ eyebrow, loading, exercise, exercises, done, rule, footnote, lesson }: PracticeViewProps) {
  const shell = useShell();
  const [ruleOpen, setRuleOpen] = useState(false);
  const camera = useRef<HTMLInputElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const t = words.practiceWords;
  const notation = notationOf(currentLocale());

  if (loading) {
    return (
      <section className="cx-screen cx-practice" aria-busy="true">
        <BackBar wide />
        <div className="cx-spinner" role="status" aria-label={t.loading} />
      </section>
    );
  }

  if (!exercise) {
    return (
      <section className="cx-screen cx-practice">
        <BackBar wide />
        <p className="cx-eyebrow">{eyebrow}</p>
        <p>{t.noExercise}</p>
      </section>
    );
  }
  const position = exercises.findIndex((e) => e.id === exercise.id) + 1;
  const record = practiceRecord(exercise);

  const take = (source: TakingSource) => (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) shell.takePage(file, source, { practice: record });
  };
  const photograph = () => (shell.desktop ? chooser : camera).current?.click();
  const drawing = drawingAsked(exercise);
  // Writing takes the practice's place; the write place keeps the link and
  // rebuilds the record from it.
  const write = (way?: 'hand') =>
    shell.go_to({ screen: 'write', ...(way ? { way } : {}), practice: { slip: record.slip, exercise: record.exercise } }, true);

  return (
    <section className="cx-screen cx-practice">
      {/* Practice opened from an explanation has no entry of the column to
          go back by: the way back is drawn at every width. */}
      <BackBar wide />
      <p className="cx-eyebrow">{eyebrow}</p>
      <div className="cx-practice-position">
        <span>{t.position(position, exercises.length)}</span>
        <span className="cx-practice-dots">
          {exercises.map((e) => (
            <span
              key={e.id}
              className={`cx-practice-dot${done.has(e.id) ? ' cx-done' : ''}${e.id === exercise.id ? ' cx-current' : ''}`}
              title={done.has(e.id) ? t.done : t.notDone}
            />
          ))}
        </span>
      </div>
      <article className="cx-practice-exercise">
        <p className="cx-practice-sample">{said(SAMPLE_LABEL)}</p>
        <h1 className="cx-practice-ask">{said(exercise.ask)}</h1>
        <ExerciseStatement exercise={exercise} notation={notation} />
      </article>
      <p className="cx-practice-way">{wayToAnswer(exercise)}</p>
      {rule && (
        <div className="cx-practice-rule">
          <button type="button" className="cx-link" aria-expanded={ruleOpen} onClick={() => setRuleOpen(!ruleOpen)}>
            {ruleOpen ? t.hideRule : t.rememberRule}
          </button>
          {ruleOpen && (
            <p className="cx-practice-rule-text">
              <SegmentsText parts={rule} />
            </p>
          )}
        </div>
      )}
      {lesson ? (
        <p className="cx-practice-learn">
          <LearnRuleLink lesson={lesson} />
        </p>
      ) : null}
      <div className="cx-practice-actions">
        {drawing ? (
          <Button onClick={() => write('hand')}>{drawing === 'point' ? t.markOnAxes : t.drawOnAxes}</Button>
        ) : (
          <>
            <Button onClick={photograph}>{shell.desktop ? t.choosePhotograph : t.photograph}</Button>
            {shell.phone && (
              <Button variant="secondary" onClick={() => chooser.current?.click()}>
                {t.choosePhotograph}
              </Button>
            )}
            <Button variant="secondary" onClick={() => write('hand')}>
              {words.handWords.writeByHand}
            </Button>
            <input ref={camera} type="file" accept="image/*" capture="environment" hidden onChange={take('camera')} />
            <input ref={chooser} type="file" accept="image/*" hidden onChange={take('chooser')} />
          </>
        )}
        <Button variant="secondary" onClick={() => write()}>
          {t.writeWithKeyboard}
        </Button>
      </div>
      {footnote ? <p className="cx-practice-footnote">{footnote}</p> : null}
    </section>
  );
}
