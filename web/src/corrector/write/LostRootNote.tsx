// The exercise's note when the working ends having lost a root: the marked
// page's own sentence, shown beside the lines as soon as the working ends
// there, and gone once the root is written. It is said through the live
// region as it appears.
import { useEffect, useRef } from 'react';
import { announce } from '../shell/announcer';
import words from '../../texts/corrector-words';
import type { Marking, RootLost } from '../marking/record';

export function lostRootOf(marking: Marking | null): RootLost | null {
  return marking?.exercises.at(-1)?.verdict.lost ?? null;
}

export function lostRootSentence(lost: RootLost | null): string | null {
  return lost === null ? null : words.markingWords.rootLost(lost.symbol, lost.lost);
}

// `quiet`: the note is said by its screen, with the mark that brought it.
export function LostRootNote({ lost, quiet = false }: { lost: RootLost | null; quiet?: boolean }) {
  const sentence = lostRootSentence(lost);
  // Said when it changes to another sentence, and not again when only the
  // mark that brought it is kept.
  const seen = useRef<string | null>(null);
  useEffect(() => {
    if (sentence !== null && sentence !== seen.current && !quiet) announce(sentence);
    seen.current = sentence;
  }, [sentence, quiet]);
  if (sentence === null) return null;
  return <p className="cx-exercise-note">{sentence}</p>;
}
