// Line numbers and exercise names of a marked page.
import type { MarkingWords } from '../../texts/corrector/marking';
import type { Marking } from './record';

// The shown number of every line, by exercise and index: lines count from 1
// down the whole page, except that a drawn line from the same written row as
// the line before it shares that line's number (a drawing counts once).
export function lineNumbers(marking: Marking): number[][] {
  let number = 0;
  let previousRow: number | null = null;
  return marking.exercises.map((exercise) =>
    exercise.lines.map((line) => {
      const shares = line.kind === 'drawn' && line.row !== null && line.row === previousRow && number > 0;
      if (!shares) number += 1;
      previousRow = line.row;
      return number;
    }),
  );
}

// The exercises that have lines, in page order.
export function exercisesWithLines(marking: Marking): number[] {
  return marking.exercises.flatMap((exercise, e) => (exercise.lines.length > 0 ? [e] : []));
}

export interface ExerciseName {
  name: string;
  // Lines before the first labelled exercise: "the start of the page".
  start: boolean;
}

// An exercise's name: its label without a final full stop or closing
// bracket, "Start" before the first labelled exercise, else its position
// among the exercises with lines.
export function exerciseName(marking: Marking, exercise: number, words: MarkingWords): ExerciseName {
  const label = marking.exercises[exercise]?.label.trim().replace(/[.)]$/, '').trim() ?? '';
  if (label !== '') return { name: label, start: false };
  const shown = exercisesWithLines(marking);
  const labelledBefore = shown.some((e) => e < exercise && marking.exercises[e].label.trim() !== '');
  if (!labelledBefore && shown[0] === exercise) return { name: words.start, start: true };
  return { name: String(shown.indexOf(exercise) + 1), start: false };
}
