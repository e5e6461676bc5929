// The statement of a practice exercise as it is shown: a triangle drawing,
// a word problem, a system or a typed line.
import { InlineMath } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import type { Bilingual, PracticeExercise } from '../content/practice-sample';
import { TriangleDrawing } from './TriangleDrawing';
import './practice.css';

const inPortuguese = () => wordTableOf(currentLocale()).startsWith('pt');
export const said = (text: Bilingual) => (inPortuguese() ? text.pt : text.en);

export function ExerciseStatement({ exercise, notation }: { exercise: PracticeExercise; notation: string }) {
  const t = words.practiceWords;
  switch (exercise.form) {
    case 'triangle':
      return exercise.triangle ? (
        <figure className="cx-practice-figure">
          <TriangleDrawing triangle={exercise.triangle} label={t.triangle(exercise.triangle.right)} />
        </figure>
      ) : null;
    case 'words':
      return exercise.words ? <p className="cx-practice-words">{said(exercise.words)}</p> : null;
    case 'system':
      return (
        <div className="cx-practice-system">
          {(exercise.system ?? []).map((line, i) => (
            <div key={i}>
              <InlineMath text={line} source notation={notation} />
            </div>
          ))}
        </div>
      );
    case 'point':
      return null;
    default:
      return (
        <p className="cx-practice-line">
          <InlineMath text={exercise.line} source notation={notation} />
        </p>
      );
  }
}

