// One marked line: its rail (connectors, lane and mark), number, text,
// chips and the notes below it.
import { memo } from 'react';
import { InlineMath, SegmentsText } from '../../math/MathText';
import type { MarkingWords } from '../../texts/corrector/marking';
import type { MarkedRow as Row } from './rows';
import { UnlightButton, unlightOnEscape } from '../live/LitLine';

// What a row offers, each present only when the row can do it.
export interface RowActions {
  explain?: () => void;
  steps?: () => void;
  reading?: () => void;
  // Why an open line was not checked, as the sheet's "Not checked" chip opens it.
  reason?: () => void;
  // In correcting mode: the pencil that opens the line's reading.
  pencil?: () => void;
}

export interface RowActionWords {
  seeWhy: string;
  seeHowIRead: string;
  openSteps: (line: number) => string;
  pencil: (line: number) => string;
}

export interface MarkedRowProps {
  row: Row;
  notation: string | null;
  words: MarkingWords;
  actions?: RowActions;
  actionWords?: RowActionWords;
  // The line Kelvra speaks of in a live session, and the student putting
  // its light out.
  lit?: boolean;
  onUnlight?: () => void;
}

// What is said under a row: the rule it applied, its note, and how it was read.
export function RowNotes({ row }: { row: Row }) {
  return (
    <>
      {row.name && <p className="cx-mk-name">{row.name}</p>}
      {row.note && (
        <p className="cx-note">
          <SegmentsText parts={row.note} />
        </p>
      )}
      {row.readAs && (
        <p className="cx-note cx-read-as">
          <SegmentsText parts={row.readAs} />
        </p>
      )}
    </>
  );
}

export const MarkedRow = memo(function MarkedRow({ row, notation, words, actions, actionWords, lit = false, onUnlight }: MarkedRowProps) {
  const label = words.markLabels[row.kind];
  const chips = row.chip || row.flags.corrected || row.flags.proof;
  // The connectors are drawn by the rail's own edges, from its classes.
  const rail = `cx-mk-rail${row.above ? ` cx-up-${row.above}` : ''}${row.below ? ` cx-down-${row.below}` : ''}`;
  return (
    <li
      className={`cx-mk-row cx-mk-row-${row.kind} cx-mk-lane-${row.lane}${actions?.steps || actions?.pencil ? ' cx-mk-row-action' : ''}${lit ? ' lv-lit' : ''}`}
      aria-label={`${words.lineNumber(row.number)}: ${label}`}
      {...(lit && onUnlight ? { tabIndex: -1, onKeyDown: unlightOnEscape(onUnlight) } : {})}
    >
      <span className={rail} aria-hidden="true">
        <span className={`cx-mk-mark cx-mk-${row.kind}`} />
      </span>
      <span className="cx-mk-number">{row.number}</span>
      <div className="cx-mk-body">
        {row.named && !row.text.trimStart().startsWith(row.named) && <span className="cx-mk-named">{row.named}</span>}
        {row.lead && (
          <span className="cx-mk-lead">
            <InlineMath text={row.lead} notation={notation} />:
          </span>
        )}
        <InlineMath text={row.text} notation={notation} className="cx-mk-text" />
        {chips && (
          <span className="cx-chips">
            {row.chip && <span className={row.chip.link ? 'cx-chip cx-chip-link' : 'cx-chip'}>{row.chip.text}</span>}
            {row.flags.corrected && <span className="cx-chip">{words.chips.corrected}</span>}
            {row.flags.proof && <span className="cx-chip cx-chip-proof">{words.chips.proof}</span>}
          </span>
        )}
        <RowNotes row={row} />
        {row.flags.unsure && <p className="cx-note cx-unsure">{words.unsure}</p>}
        {actions && actionWords && (actions.explain || actions.reading) && (
          <p className="cx-mk-actions">
            {actions.explain && (
              <button type="button" className="cx-mk-link" onClick={actions.explain}>
                {actionWords.seeWhy}
              </button>
            )}
            {actions.reading && (
              <button type="button" className="cx-mk-link" onClick={actions.reading}>
                {actionWords.seeHowIRead}
              </button>
            )}
          </p>
        )}
      </div>
      {actions?.steps && actionWords && (
        <button type="button" className="cx-mk-open" aria-label={actionWords.openSteps(row.number)} onClick={actions.steps}>
          ›
        </button>
      )}
      {actions?.pencil && actionWords && (
        <button type="button" className="cx-mk-pencil" aria-label={actionWords.pencil(row.number)} onClick={actions.pencil}>
          ✎
        </button>
      )}
      {lit && onUnlight && <UnlightButton onUnlight={onUnlight} />}
    </li>
  );
});
