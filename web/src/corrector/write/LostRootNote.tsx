// The exercise's note when the working ends having lost a root: the marked
// page's own sentence, shown beside the lines as soon as the working ends
// there, and gone once the root is written. It is said through the live
// region as it appears.
import { useAnnounced } from '../shell/announcer';
import words from '../../texts/corrector-words';
import type { Marking, RootLost } from '../marking/record';

export function lostRootOf(marking: Marking | null): RootLost | null {
  return marking?.exercises.at(-1)?.verdict.lost ?? null;
}

export function LostRootNote({ lost }: { lost: RootLost | null }) {
  const sentence = lost === null ? null : words.markingWords.rootLost(lost.symbol, lost.lost);
  useAnnounced(sentence);
  if (sentence === null) return null;
  return <p className="cx-exercise-note">{sentence}</p>;
}
