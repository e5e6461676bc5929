import { describe, expect, it } from 'vitest';
import { readPageSummary, type PageSummary } from '../home/summaries';
import { practiceSample, type PracticeExercise } from '../content/practice-sample';
import { chooseExercise, exercisesFor, linkWithStatement, practiceRecord, recordOfLink } from './choice';

const page = (updatedAt: string, slip: string, exercise: string): PageSummary =>
  readPageSummary({ notebookId: `${slip}-${updatedAt}`, updatedAt, practice: { slip, exercise } })!;

const sample = (id: string) => practiceSample.find((e) => e.id === id)!;

describe('choosing the exercise', () => {
  const slip = 'sign-not-turned';
  it.each([
    ['nothing practised yet', [], 'sample-sign-not-turned-1'],
    ['after the latest page, whatever the order of the list', [
      page('2026-12-10T10:00:00Z', slip, 'sample-sign-not-turned-2'),
      page('2026-12-12T10:00:00Z', slip, 'sample-sign-not-turned-1'),
      page('2026-12-11T10:00:00Z', slip, 'sample-sign-not-turned-3'),
    ], 'sample-sign-not-turned-2'],
    ['round again after the last', [page('2026-12-12T10:00:00Z', slip, 'sample-sign-not-turned-3')], 'sample-sign-not-turned-1'],
    ['other slips do not count', [
      page('2026-12-12T10:00:00Z', slip, 'sample-sign-not-turned-1'),
      page('2026-12-13T10:00:00Z', 'moved-keeps-sign', 'sample-moved-keeps-sign-1'),
    ], 'sample-sign-not-turned-2'],
    ['an exercise no longer offered starts over', [page('2026-12-12T10:00:00Z', slip, 'gone')], 'sample-sign-not-turned-1'],
  ])('%s', (_, pages, expected) => {
    expect(chooseExercise(slip, pages)?.id).toBe(expected);
  });

  it('offers point exercises, answered on the axes, and nothing for a slip without exercises', () => {
    expect(exercisesFor('coordinates-swapped').map((e) => e.id)).toEqual(['sample-coordinates-swapped-1', 'sample-coordinates-swapped-2']);
    expect(chooseExercise('slope-sign', [])).toBeNull();
  });
});

describe('practice record', () => {
  it.each([
    ['sample-moved-keeps-sign-1', { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-1', given: '3x + 5 = 20' }],
    ['sample-moved-keeps-sign-3', { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3', equation: 'x + 7 = 19', given: 'x + 7 = 19' }],
    ['sample-sign-not-turned-2', { slip: 'sign-not-turned', exercise: 'sample-sign-not-turned-2', given: '5 - 3x ≤ 11' }],
    // A system's statement is one line, its equations joined as both notations read them.
    ['sample-term-not-multiplied-3', {
      slip: 'term-not-multiplied',
      exercise: 'sample-term-not-multiplied-3',
      system: ['2(x + y) = 16', 'x - y = 2'],
      given: '2(x + y) = 16 ∧ x - y = 2',
    }],
    ['sample-trig-swapped-1', {
      slip: 'trig-swapped',
      exercise: 'sample-trig-swapped-1',
      equation: 'cos α = 4/5',
      facts: ['cos α = 4/5', 'sen α = 3/5', 'tg α = 3/4', '3² + 4² = 5²'],
    }],
    ['sample-coordinates-swapped-1', { slip: 'coordinates-swapped', exercise: 'sample-coordinates-swapped-1', point: 'P(3;-2)' }],
  ])('of %s', (id, record) => {
    expect(practiceRecord(sample(id))).toEqual(record);
  });

  it('sends the equation of a line to draw', () => {
    const line: PracticeExercise = { id: 'l1', slip: 'slope-sign', form: 'line', ask: { en: 'Draw it.', pt: 'Desenha-a.' }, line: 'y = 2x - 1', answer: 'y = 2x - 1' };
    expect(practiceRecord(line)).toEqual({ slip: 'slope-sign', exercise: 'l1', equation: 'y = 2x - 1' });
  });

  it('keeps at most four facts of a triangle', () => {
    for (const exercise of practiceSample.filter((e) => e.form === 'triangle')) {
      const { facts } = practiceRecord(exercise);
      expect(facts![0]).toBe(exercise.line);
      expect(facts!.length).toBeLessThanOrEqual(4);
      expect(new Set(facts).size).toBe(facts!.length);
    }
  });

  it('is rebuilt from the link a place keeps, or sent as it is when the exercise is unknown', () => {
    expect(recordOfLink({ slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3' }).equation).toBe('x + 7 = 19');
    expect(recordOfLink({ slip: 'moved-keeps-sign', exercise: 'gone' })).toEqual({ slip: 'moved-keeps-sign', exercise: 'gone' });
  });

  it.each<[string, { slip: string; exercise: string }, string | undefined]>([
    ['an equation', { slip: 'term-not-multiplied', exercise: 'sample-term-not-multiplied-2' }, '2(3x - 1) = 4x + 10'],
    ['a system, on one line', { slip: 'term-not-multiplied', exercise: 'sample-term-not-multiplied-3' }, '2(x + y) = 16 ∧ x - y = 2'],
    ['a triangle, which has none', { slip: 'trig-swapped', exercise: 'sample-trig-swapped-1' }, undefined],
    ['an exercise no longer known', { slip: 'moved-keeps-sign', exercise: 'gone' }, undefined],
  ])("gives a photographed page's link the statement of %s", (_case, link, given) => {
    expect(linkWithStatement(link, 'en')).toEqual(given === undefined ? link : { ...link, given });
  });
});
