// What the sheet's margin says beside a kept row: its mark, what was read,
// the chips, and for each line the row made its note and the ways into its
// explanation, small steps or reading, as the marked page offers them.
import { InlineMath, SegmentsText } from '../../../math/MathText';
import words from '../../../texts/corrector-words';
import type { RowActions } from '../../marking/MarkedRow';
import type { MarkedRow } from '../../marking/rows';
import type { KeptRowMarks } from './kept-rows';

export interface MarginNoteProps {
  marks: KeptRowMarks | undefined;
  // The kept reading, as LaTeX.
  said: string | null;
  notation: string | null;
  actionsOf(row: MarkedRow): RowActions | undefined;
}

function LineNotes({ row, actions }: { row: MarkedRow; actions: RowActions | undefined }) {
  const w = words.markingWords;
  const lw = words.linesWords;
  const said = row.name || row.note || row.readAs || row.flags.unsure;
  if (!said && !actions) return null;
  return (
    <div className="cx-ruled-line">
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
      {row.flags.unsure && <p className="cx-note cx-unsure">{w.unsure}</p>}
      {actions && (
        <p className="cx-mk-actions">
          {actions.explain && (
            <button type="button" className="cx-mk-link" onClick={actions.explain}>
              {lw.seeWhy}
            </button>
          )}
          {actions.reading && (
            <button type="button" className="cx-mk-link" onClick={actions.reading}>
              {lw.seeHowIRead}
            </button>
          )}
          {actions.steps && (
            <button type="button" className="cx-mk-open" aria-label={lw.openSteps(row.number)} onClick={actions.steps}>
              <span aria-hidden="true">›</span>
            </button>
          )}
        </p>
      )}
    </div>
  );
}

export function MarginNote({ marks, said, notation, actionsOf }: MarginNoteProps) {
  const w = words.markingWords;
  const corrected = marks?.rows.some((row) => row.flags.corrected) ?? false;
  const proof = marks?.rows.some((row) => row.flags.proof) ?? false;
  return (
    <>
      <span className="cx-ruled-said">
        {marks && <span className={`cx-mark cx-mark-${marks.kind}`}>{w.markLabels[marks.kind]}</span>}
        {said !== null && <InlineMath latex={said} notation={notation} />}
        {corrected && <span className="cx-chip">{w.chips.corrected}</span>}
        {proof && <span className="cx-chip cx-chip-proof">{w.chips.proof}</span>}
      </span>
      {marks?.rows.map((row) => <LineNotes key={`${row.exercise}:${row.index}`} row={row} actions={actionsOf(row)} />)}
    </>
  );
}
