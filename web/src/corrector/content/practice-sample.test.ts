import { describe, expect, it } from 'vitest';
import { slipsToPractise, readPageSummary, type PageSummary } from '../home/summaries';
import { SAMPLE_LABEL, practiceSample, sampleExerciseCount, type PracticeExercise } from './practice-sample';

// Evaluates a typed relation (implicit products, "≤", "≥") at the given values.
function holds(line: string, values: Record<string, number>): boolean {
  const expression = line
    .replace(/(\d)\s*([a-z(])/g, '$1*$2')
    .replace(/≤/g, '<=')
    .replace(/≥/g, '>=')
    .replace(/(?<![<>!=])=(?!=)/g, '===');
  const names = Object.keys(values);
  return Function(...names, `return (${expression});`)(...names.map((n) => values[n])) as boolean;
}

const ofForm = (form: PracticeExercise['form']) => practiceSample.filter((e) => e.form === form);

describe('practice sample', () => {
  it('holds 14 exercises with unique ids for the slips it covers', () => {
    expect(practiceSample).toHaveLength(14);
    expect(new Set(practiceSample.map((e) => e.id)).size).toBe(14);
    const counts = Object.fromEntries(
      ['moved-keeps-sign', 'term-not-multiplied', 'sign-not-turned', 'trig-swapped', 'coordinates-swapped'].map(
        (slip) => [slip, sampleExerciseCount(slip)],
      ),
    );
    expect(counts).toEqual({
      'moved-keeps-sign': 3,
      'term-not-multiplied': 3,
      'sign-not-turned': 3,
      'trig-swapped': 3,
      'coordinates-swapped': 2,
    });
    expect(ofForm('words').map((e) => e.slip)).toEqual(['moved-keeps-sign']);
    expect(ofForm('system').map((e) => e.slip)).toEqual(['term-not-multiplied']);
  });

  it('is labelled and written in both languages', () => {
    expect(SAMPLE_LABEL).toEqual({ en: 'Sample exercise', pt: 'Exercício de exemplo' });
    for (const exercise of practiceSample) {
      for (const text of [exercise.ask, exercise.words].filter((t) => t !== undefined)) {
        expect(text.en.trim(), exercise.id).not.toBe('');
        expect(text.pt.trim(), exercise.id).not.toBe('');
        expect(text.pt, exercise.id).not.toBe(text.en);
      }
    }
  });

  it('has whole answers that solve their statements', () => {
    for (const exercise of [...ofForm('equation'), ...ofForm('words')]) {
      const [, value] = exercise.answer.match(/^x = (-?\d+)$/) ?? [];
      expect(value, exercise.id).toBeDefined();
      expect(holds(exercise.line, { x: Number(value) }), exercise.id).toBe(true);
    }
    for (const exercise of ofForm('inequality')) {
      const [, bound] = exercise.answer.match(/^x [<>≤≥] (-?\d+)$/) ?? [];
      expect(bound, exercise.id).toBeDefined();
      for (const x of [Number(bound) - 1, Number(bound), Number(bound) + 1]) {
        expect(holds(exercise.line, { x }), `${exercise.id} at ${x}`).toBe(holds(exercise.answer, { x }));
      }
    }
    for (const exercise of ofForm('system')) {
      const [, x, y] = exercise.answer.match(/^x = (-?\d+) ∧ y = (-?\d+)$/) ?? [];
      for (const equation of exercise.system ?? []) {
        expect(holds(equation, { x: Number(x), y: Number(y) }), exercise.id).toBe(true);
      }
    }
  });

  it('draws right triangles whose sides agree, with their facts and the trigonometric keys', () => {
    for (const exercise of ofForm('triangle')) {
      const { opposite, adjacent, hypotenuse } = exercise.triangle!.sides;
      expect(Number(opposite) ** 2 + Number(adjacent) ** 2, exercise.id).toBe(Number(hypotenuse) ** 2);
      expect(exercise.keys).toBe('trig');
      expect(exercise.facts).toContain(exercise.line);
      expect(exercise.facts!.length).toBeLessThanOrEqual(3);
    }
  });

  it('never offers the point exercises: too few for their slip', () => {
    const now = new Date('2026-12-20T12:00:00.000Z');
    const pages = ['coordinates-swapped', 'trig-swapped'].map(
      (slip) => readPageSummary({ notebookId: slip, updatedAt: '2026-12-19T12:00:00.000Z', slips: [slip] }) as PageSummary,
    );
    expect(slipsToPractise(pages, now, sampleExerciseCount).map((s) => s.slip)).toEqual(['trig-swapped']);
    for (const exercise of ofForm('point')) {
      const { name, x, y } = exercise.point!;
      expect(exercise.line).toBe(`${name}(${x};${y})`);
    }
  });
});
