// The exercise's note when the working ends having lost a root: the marked
// page's own sentence, shown beside the lines as soon as the working ends
// there, and gone once the root is written.
import words from '../../texts/corrector-words';
import type { Marking, RootLost } from '../marking/record';

export function lostRootOf(marking: Marking | null): RootLost | null {
  return marking?.exercises.at(-1)?.verdict.lost ?? null;
}

export function LostRootNote({ lost }: { lost: RootLost | null }) {
  if (lost === null) return null;
  return (
    <p className="cx-exercise-note" role="status">
      {words.markingWords.rootLost(lost.symbol, lost.lost)}
    </p>
  );
}
