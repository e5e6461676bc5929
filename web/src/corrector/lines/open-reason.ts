// Why a line was not checked, as the view its "Not checked" chip opens shows
// it: the line, the line it was to be compared with, and the reason the
// marked page gives under it.
import type { TextSegments } from '../../math/marked';
import type { LinesWords } from '../../texts/corrector/lines';
import type { MarkingWords } from '../../texts/corrector/marking';
import type { SlipTable } from '../../texts/slips';
import { isVerification, openReason } from '../marking/notes';
import { lineNumbers } from '../marking/numbering';
import { markKind, type Marking, type MarkedLine } from '../marking/record';

export interface OpenReason {
  head: string;
  title: string;
  // The shown numbers of the line and of the one above it, and that one's index.
  line: number;
  against: number | null;
  againstAt: number | null;
  // The titles of the two lines shown and of the reason.
  shownTitle: string;
  reasonTitle: string;
  reason: TextSegments;
}

export interface OpenReasonInput {
  marking: Marking;
  exercise: number;
  index: number;
  words: LinesWords;
  markingWords: MarkingWords;
  slips: SlipTable;
}

// A line left open has a reason to show; a verification line's open mark is
// about its calculation, which its own note tells.
export const hasOpenReason = (line: MarkedLine): boolean => markKind(line) === 'open' && !isVerification(line);

// None for a line that has no reason to show.
export function buildOpenReason({ marking, exercise, index, words, markingWords, slips }: OpenReasonInput): OpenReason | null {
  const line = marking.exercises[exercise]?.lines[index];
  if (!line || !hasOpenReason(line)) return null;
  const numbers = lineNumbers(marking)[exercise] ?? [];
  const numberOf = (at: number) => numbers[at] ?? at + 1;
  // A line left open for what another line holds is shown beside that line.
  const unweighed = line.mark.extra.unweighed as { line?: unknown } | null | undefined;
  const holder = typeof unweighed?.line === 'number' && unweighed.line !== index ? unweighed.line : null;
  const againstAt = line.mark.against ?? holder ?? (index > 0 ? index - 1 : null);
  const against = againstAt === null ? null : numberOf(againstAt);
  const number = numberOf(index);
  // An answer whose values were put into the problem was checked so far:
  // it is headed by what that showed and what was not looked for.
  const unsought = line.mark.unsought && line.mark.restsOn === null;
  return {
    head: words.head(number, against),
    title: unsought ? words.unsoughtTitle(number) : words.whyNotChecked(number),
    line: number,
    against,
    againstAt,
    shownTitle: unsought ? words.parts.checked : words.notCompared,
    reasonTitle: unsought ? words.parts.shows : words.whyNot,
    reason: openReason({ marking, exercise, numbers, words: markingWords, slips }, index),
  };
}
