// What a marked row offers, wherever it is shown (the page's lines, the
// ruled sheet's margin): its explanation, its small steps, its reading, or in
// correcting mode the pencil that opens its reading.
import type { SlipTable } from '../../texts/slips';
import type { LinesWords } from '../../texts/corrector/lines';
import type { Destination } from '../place';
import { canReread } from '../lines/correction';
import { buildExplanation } from '../lines/explanation';
import { hasOpenReason } from '../lines/open-reason';
import { hasStepView } from '../lines/line-place';
import type { RowActions } from './MarkedRow';
import type { Marking } from './record';
import type { MarkedRow } from './rows';

export interface RowActionContext {
  marking: Marking;
  notebookId: string;
  correcting: boolean;
  words: LinesWords;
  slips: SlipTable;
  go_to(destination: Destination): void;
}

// Each action present only when its view has something to show; none at all
// gives undefined, so a row without actions draws as a plain row.
export function rowActions(row: MarkedRow, ctx: RowActionContext): RowActions | undefined {
  const { marking, go_to } = ctx;
  const at = { notebookId: ctx.notebookId, exercise: row.exercise, line: row.index };
  const actions: RowActions = {};
  if (ctx.correcting) {
    if (canReread(row.line)) actions.pencil = () => go_to({ screen: 'line', ...at });
  } else {
    if (row.flags.explain && buildExplanation({ marking, exercise: row.exercise, index: row.index, words: ctx.words, slips: ctx.slips })) {
      actions.explain = () => go_to({ screen: 'explanation', ...at, fromPage: true });
    }
    if (row.flags.opens && hasStepView(row.line, ctx.words)) actions.steps = () => go_to({ screen: 'step', ...at });
    if (row.kind === 'open' && hasOpenReason(row.line)) actions.reason = () => go_to({ screen: 'explanation', ...at, fromPage: true });
    if ((row.kind === 'open' || row.flags.unsure) && canReread(row.line)) actions.reading = () => go_to({ screen: 'line', ...at });
  }
  return Object.keys(actions).length > 0 ? actions : undefined;
}
