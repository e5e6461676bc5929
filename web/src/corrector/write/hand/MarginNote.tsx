// What the sheet's margin says beside a kept row: its mark, what was read,
// the chips, and for each line the row made its note and the ways into its
// explanation, small steps or reading, as the marked page offers them.
import { InlineMath } from '../../../math/MathText';
import words from '../../../texts/corrector-words';
import { RowNotes, type RowActions } from '../../marking/MarkedRow';
import type { MarkedRow } from '../../marking/rows';
import type { KeptRowMarks } from './kept-rows';
import { KeptMark, type ActionsOf } from './KeptMark';

export interface MarginNoteProps {
  marks: KeptRowMarks | undefined;
  // The kept reading, as LaTeX.
  said: string | null;
  notation: string | null;
  actionsOf: ActionsOf;
}

interface Line {
  row: MarkedRow;
  actions: RowActions | undefined;
}

// One line's note, then its doubt about the reading with the links on one
// line, to keep within the row's height.
function LineNotes({ row, actions }: Line) {
  const w = words.markingWords;
  const lw = words.linesWords;
  const links = actions?.explain || actions?.reading;
  if (!row.name && !row.note && !row.readAs && !row.flags.unsure && !links) return null;
  return (
    <div className="cx-ruled-line">
      <RowNotes row={row} />
      {(row.flags.unsure || links) && (
        <p className="cx-mk-actions">
          {row.flags.unsure && <span className="cx-unsure">{w.unsure}</span>}
          {actions?.explain && (
            <button type="button" className="cx-mk-link" onClick={actions.explain}>
              {lw.seeWhy}
            </button>
          )}
          {actions?.reading && (
            <button type="button" className="cx-mk-link" onClick={actions.reading}>
              {lw.seeHowIRead}
            </button>
          )}
        </p>
      )}
    </div>
  );
}

export function MarginNote({ marks, said, notation, actionsOf }: MarginNoteProps) {
  const w = words.markingWords;
  const lw = words.linesWords;
  const lines: Line[] = (marks?.rows ?? []).map((row) => ({ row, actions: actionsOf(row) }));
  const corrected = lines.some(({ row }) => row.flags.corrected);
  const proof = lines.some(({ row }) => row.flags.proof);
  return (
    <>
      <span className="cx-ruled-said">
        {marks && <KeptMark marks={marks} actionsOf={actionsOf} />}
        {said !== null && (
          <span className="cx-ruled-read">
            <InlineMath latex={said} notation={notation} />
          </span>
        )}
        {lines.map(({ row, actions }) =>
          actions?.steps ? (
            <button key={row.index} type="button" className="cx-mk-open" aria-label={lw.openSteps(row.number)} onClick={actions.steps}>
              ›
            </button>
          ) : null,
        )}
      </span>
      {(corrected || proof) && (
        <span className="cx-chips">
          {corrected && <span className="cx-chip">{w.chips.corrected}</span>}
          {proof && <span className="cx-chip cx-chip-proof">{w.chips.proof}</span>}
        </span>
      )}
      {lines.map((line) => (
        <LineNotes key={`${line.row.exercise}:${line.row.index}`} {...line} />
      ))}
    </>
  );
}
