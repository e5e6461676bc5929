// The mark of a kept row, as a chip beside it. When a line of the row has an
// explanation or small steps, the chip is a way into that view, as the marked
// page's "See why" and arrow are.
import { useMemo } from 'react';
import words from '../../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../../texts/locales';
import { slipWordsFor } from '../../../texts/slips';
import type { RowActions } from '../../marking/MarkedRow';
import type { Marking } from '../../marking/record';
import { rowActions } from '../../marking/row-actions';
import type { MarkedRow } from '../../marking/rows';
import { useShell } from '../../shell';
import type { KeptRowMarks } from './kept-rows';

export type ActionsOf = (row: MarkedRow) => RowActions | undefined;

// What each marked row offers, worked out once a marking, not again each
// time the screen draws.
export function useActionsOf(marking: Marking | null, notebookId: string | null): ActionsOf {
  const { go_to } = useShell();
  return useMemo(() => {
    const slips = slipWordsFor(wordTableOf(currentLocale()));
    const found = new Map<MarkedRow, RowActions | undefined>();
    return (row: MarkedRow) => {
      if (marking === null || notebookId === null) return undefined;
      if (!found.has(row)) found.set(row, rowActions(row, { marking, notebookId, correcting: false, words: words.linesWords, slips, go_to }));
      return found.get(row);
    };
  }, [marking, notebookId, go_to]);
}

// The view the chip opens: a wrong line's explanation, else a line's small
// steps, else why a line was not checked.
export function chipOpens(marks: KeptRowMarks, actionsOf: ActionsOf): (() => void) | null {
  const actions = marks.rows.map(actionsOf);
  return (
    actions.find((a) => a?.explain)?.explain ?? actions.find((a) => a?.steps)?.steps ?? actions.find((a) => a?.reason)?.reason ?? null
  );
}

export function KeptMark({ marks, actionsOf }: { marks: KeptRowMarks; actionsOf: ActionsOf }) {
  const label = words.markingWords.markLabels[marks.kind];
  const className = `cx-mark cx-mark-${marks.kind}`;
  const opens = chipOpens(marks, actionsOf);
  if (opens === null) return <span className={className}>{label}</span>;
  // Heard alone, as a button is, the chip says which line it marks.
  return (
    <button
      type="button"
      className={`${className} cx-mark-opens`}
      aria-label={words.markingWords.chipName(marks.number, label)}
      onClick={opens}
    >
      {label}
    </button>
  );
}
