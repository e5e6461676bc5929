// Whether the marking still has what a line place names: an explanation (or
// the reason an open line was not checked), small
// steps with a known rule card, or a line that can be read again. A place
// that names nothing of it is replaced by the page.
import type { LinesWords } from '../../texts/corrector/lines';
import type { SlipTable } from '../../texts/slips';
import { isVerification } from '../marking/notes';
import { markKind, type Marking, type MarkedLine } from '../marking/record';
import { canReread } from './correction';
import { buildExplanation } from './explanation';
import { hasOpenReason } from './open-reason';
import { ruleCardOf, smallStepsOf } from './small-steps';

export type LineScreen = 'explanation' | 'step' | 'line';

// A right or carried line compared with a line through small steps whose
// rule card is known opens the step view.
export function hasStepView(line: MarkedLine, words: LinesWords): boolean {
  const kind = markKind(line);
  if ((kind !== 'right' && kind !== 'carried') || isVerification(line) || line.mark.against === null) return false;
  const steps = smallStepsOf(line.mark);
  return steps !== null && ruleCardOf(steps, words) !== null;
}

export function lineViewAvailable(
  screen: LineScreen,
  marking: Marking,
  exercise: number,
  index: number,
  words: LinesWords,
  slips: SlipTable,
): boolean {
  const line = marking.exercises[exercise]?.lines[index];
  if (!line) return false;
  switch (screen) {
    case 'explanation':
      // A line left open shows why in the same place.
      return buildExplanation({ marking, exercise, index, words, slips }) !== null || hasOpenReason(line);
    case 'step':
      return hasStepView(line, words);
    case 'line':
      return canReread(line);
  }
}
