// The ruled sheet inside a written page's view: the page's own rows, kept
// with the page's notebook, and the verdict line offered for rewriting when
// it is a wrong handwritten line.
import { useRef, useState } from 'react';
import { useShell } from '../../shell';
import { Button } from '../../../ui/button';
import words from '../../../texts/corrector-words';
import type { Marking } from '../../marking/record';
import { forgetAssociations } from '../../pages/associations';
import { notebookRevision } from '../../pages/keeping';
import { TypedPage } from '../typed-page';
import { RuledSheet } from './RuledSheet';
import { lineNumbers } from '../../marking/numbering';

// A written page whose first row is ink or a drawing shows the ruled sheet.
export function writtenByHand(marking: Marking): boolean {
  const first = marking.rows[0];
  return marking.image === null && marking.pageVersionId === null && first !== undefined && (first.ink !== null || first.drawing !== null);
}

// The kept row of the verdict line and its number, when that line is wrong
// and was written by hand.
export function rewritableLine(marking: Marking): { row: number; number: number } | null {
  const { exercise, line } = marking.verdict;
  const found = line === null ? undefined : marking.exercises[exercise]?.lines[line];
  if (found === undefined || line === null || found.row === null || found.mark.verdict !== 'wrong') return null;
  const row = marking.rows[found.row];
  if (row === undefined || row.ink === null || row.ink === undefined) return null;
  return { row: found.row, number: lineNumbers(marking)[exercise][line] };
}

export function PageSheet({ notebookId, marking, onMarking }: { notebookId: string; marking: Marking; onMarking(marking: Marking): void }) {
  const shell = useShell();
  const shellRef = useRef(shell);
  shellRef.current = shell;
  const [rewrite, setRewrite] = useState<number | null>(null);
  const page = useRef<TypedPage | null>(null);
  if (page.current === null || page.current.notebookId !== notebookId) {
    page.current = new TypedPage({
      invoke: (name, ...args) => shellRef.current.invoke(name, ...args),
      notebookId,
      marking,
      revisionOf: (id) => notebookRevision(shellRef.current.invoke, id),
      pagesChanged: () => shellRef.current.pageIndex.invalidate(),
    });
  }
  // The page host's marking is the page's: one read again elsewhere replaces ours.
  const shownMarking = useRef(marking);
  if (marking !== shownMarking.current) {
    shownMarking.current = marking;
    if (page.current.marking !== marking) page.current.open(marking);
  }
  const offered = rewritableLine(marking);
  return (
    <div className="cx-page-sheet">
      {offered && (
        <Button variant="secondary" onClick={() => setRewrite(offered.row)}>
          {words.handWords.sheet.rewrite(offered.number)}
        </Button>
      )}
      <RuledSheet
        page={page.current}
        rewrite={rewrite}
        onSaved={(removed) => {
          const current = page.current!;
          if (removed) {
            forgetAssociations(notebookId);
            shellRef.current.pageIndex.remove(notebookId);
            shellRef.current.go_to({ screen: 'write', way: 'hand' }, true);
          } else if (current.marking) {
            onMarking(current.marking);
          }
        }}
      />
    </div>
  );
}
