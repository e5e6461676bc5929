// The top of the hand forms: what the page is, the practice exercise being
// answered, when there is one, and, before anything is written, a reader
// that has no keys.
import words from '../../../texts/corrector-words';
import { currentLocale, notationOf } from '../../../texts/locales';
import { exerciseOfLink } from '../../practice/choice';
import { ExerciseStatement, said } from '../../practice/ExerciseStatement';
import type { PracticeExercise } from '../../place';
import type { TypedPage } from '../typed-page';
import { practiceOfMarking } from '../written-page';
import { BackBar } from '../../shell/BackBar';
import { useReaderKeys } from '../../readers';
import { HelpOnThisScreen } from '../../help/ScreenHelp';

// `keepsSpace`: above the ruled sheet and the strip, what goes keeps its
// space, so that the writing stays under the pen.
export function HandHead({ page, practice, keepsSpace = false }: { page: TypedPage; practice: PracticeExercise | undefined; keepsSpace?: boolean }) {
  const w = words.handWords;
  const exercise = exerciseOfLink(practice ?? practiceOfMarking(page.marking));
  const keys = useReaderKeys();
  return (
    <>
      <BackBar />
      <header className="cx-write-head">
        <div>
          <p className="cx-eyebrow">{w.eyebrow}</p>
          <h1 className="cx-write-title">{w.title}</h1>
        </div>
        <HelpOnThisScreen screen="by-hand" />
      </header>
      {exercise && (
        <div className="cx-write-exercise">
          <p className="cx-write-ask">{said(exercise.ask)}</p>
          <ExerciseStatement exercise={exercise} notation={notationOf(currentLocale())} />
        </div>
      )}
      {keys !== null && !keys.handwriting && <p className="cx-reader-note">{w.failures.noReader(words.deviceWords.device)}</p>}
      {(page.lines.length === 0 || keepsSpace) && (
        <p className={`cx-write-hint${page.lines.length > 0 ? ' cx-hand-gone' : ''}`} aria-hidden={page.lines.length > 0 || undefined}>
          {w.firstLine(words.deviceWords.device)}
        </p>
      )}
    </>
  );
}
