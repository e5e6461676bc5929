// The hints of a lesson's item seen so far, one at a time, with the way to
// hear one and to ask for another.
import { useEffect, useState } from 'react';
import words from '../../texts/corrector-words';
import { isVoiced, useLesson } from './lesson-context';
import { PartsView } from './BlockView';
import type { Part } from './model';

export function Hints({ hints, seen, onAnother, prefix }: { hints: Part[][]; seen: number; onAnother(): void; prefix: string | null }) {
  const w = words.lessonWords;
  const { listen, voice } = useLesson();
  const [shown, setShown] = useState(Math.max(0, seen - 1));
  useEffect(() => setShown(Math.max(0, seen - 1)), [seen]);
  if (seen === 0 || hints.length === 0) return null;
  const id = prefix === null ? null : `${prefix}.p${shown + 1}`;
  return (
    <div className="cx-lesson-hint" data-hint={shown + 1}>
      <p className="cx-lesson-hint-head">{w.hintOf(shown + 1, hints.length)}</p>
      <p>
        <PartsView parts={hints[shown]} />
      </p>
      {id !== null && isVoiced(voice, id) ? (
        <button type="button" className="cx-link" onClick={() => listen(id)}>
          {w.listenTo}
        </button>
      ) : null}
      {seen < hints.length ? (
        <button type="button" className="cx-lesson-chip" onClick={onAnother}>
          {w.anotherHint}
        </button>
      ) : null}
    </div>
  );
}
