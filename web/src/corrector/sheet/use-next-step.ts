// The sheet's next step: the line it starts from (the last right or given
// one, once the lines are marked), the worked line after it and the move
// between the two, for the hint. Lines since changed drop a late answer.
import { useEffect, useMemo, useState } from 'react';
import type { Invoke } from '../../bridge';
import type { NotationRow } from '../../notation';
import { bookWorkOrNull } from './book-work';
import { nextLine, readMove, toEngine, type Move, type SheetMarking, type WorkedLine } from './sheet-model';

export function useNextStep(invoke: Invoke, lines: string[], linesKey: string, marking: SheetMarking | null, solved: boolean, shown: NotationRow) {
  const [next, setNext] = useState<WorkedLine | null>(null);
  const [hintMove, setHintMove] = useState<Move | null>(null);
  const from = useMemo(() => {
    if (marking === null) return null;
    for (let at = lines.length - 1; at >= 0; at -= 1) {
      const verdict = marking.marks[at]?.verdict;
      if (at === 0 || verdict === 'ok' || verdict === 'given') return at;
    }
    return 0;
  }, [marking, lines]);
  useEffect(() => {
    setNext(null);
    setHintMove(null);
    if (from === null || solved) return undefined;
    let live = true;
    const line = toEngine(lines[from], shown);
    void nextLine(invoke, line).then(async (found) => {
      if (!live || found === null) return;
      setNext(found);
      const annotated = await bookWorkOrNull(invoke, 'annotate', { lines: [line, found.text] });
      const moves = annotated && Array.isArray(annotated.moves) ? annotated.moves : [];
      if (live) setHintMove(readMove(moves[moves.length - 1]));
    });
    return () => {
      live = false;
    };
    // The lines are read through their key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [from, solved, linesKey, invoke, shown]);  return { from, next, hintMove };
}
