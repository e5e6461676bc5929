// The sentence under the strip about the line just kept: its verdict, what
// was read, the mark's note, a doubt about the reading, and the way to the
// line's reading.
import { markKind, MARK_GRAVITY, unsureConfidence, type Marking, type MarkKind } from '../../marking/record';
import { lineNumbers } from '../../marking/numbering';
import { isVerification } from '../../marking/notes';
import type { HandWords } from '../../../texts/corrector/hand';
import type { HandReading } from './reading-pass';

export interface LastLine {
  number: number;
  kind: MarkKind;
  // The reading as LaTeX, or the student's correction of it.
  reading: string;
  corrected: boolean;
  confidence: number | null;
  note: string | null;
  hasExplanation: boolean;
  hasSteps: boolean;
}

export interface LastLineSentence {
  verdict: string;
  readLabel: string;
  reading: string;
  note: string | null;
  unsure: string | null;
  // Leads to the line's reading, to correct it.
  reread: string;
  // Where the sentence itself leads, when anywhere.
  opens: 'explanation' | 'step' | null;
}

export function lastLineSentence(line: LastLine, words: HandWords): LastLineSentence {
  const texts = words.lastLine;
  const doubtful = !line.corrected && unsureConfidence(line.confidence);
  return {
    verdict: texts[line.kind](line.number),
    readLabel: line.corrected ? texts.correctedTo : words.read,
    reading: line.reading,
    note: line.note === '' ? null : line.note,
    unsure: doubtful ? texts.unsure : null,
    reread: line.corrected ? texts.correctAgain : texts.notIt,
    opens: line.kind === 'wrong' && line.hasExplanation ? 'explanation' : line.hasSteps ? 'step' : null,
  };
}

// What the strip shows for a line not finished yet: "I read", the text so
// far, and a nudge to go on.
export function unfinishedSentence(reading: HandReading, words: HandWords): { readLabel: string; reading: string; carryOn: string } {
  return { readLabel: words.read, reading: reading.text, carryOn: words.carryOn };
}

// Where the last line's links lead: its exercise and index on the page.
export interface LastLineAt extends LastLine {
  exercise: number;
  index: number;
}

// The last row of a written page when it was written by hand, as the
// sentence speaks of it: the gravest of the lines that row made, numbered as
// the page numbers it. Null when the last row is typed or drawn.
export function lastHandLine(marking: Marking | null, learningHelp: boolean): LastLineAt | null {
  if (marking === null) return null;
  const last = marking.rows.length - 1;
  const row = marking.rows[last];
  if (row === undefined || row.ink === null || row.ink === undefined || row.drawing) return null;
  const numbers = lineNumbers(marking);
  let found: LastLineAt | null = null;
  let gravity = Infinity;
  marking.exercises.forEach((exercise, e) =>
    exercise.lines.forEach((line, i) => {
      if (line.row !== last) return;
      const kind = markKind(line);
      if (MARK_GRAVITY.indexOf(kind) >= gravity) return;
      gravity = MARK_GRAVITY.indexOf(kind);
      const { mark } = line;
      const note = mark.extra.note;
      found = {
        exercise: e,
        index: i,
        number: numbers[e][i],
        kind,
        reading: row.text,
        corrected: row.corrected,
        confidence: row.confidence,
        note: typeof note === 'string' ? note : null,
        hasExplanation: learningHelp && kind === 'wrong' && !isVerification(line),
        hasSteps:
          learningHelp &&
          (kind === 'right' || kind === 'carried') &&
          mark.against !== null &&
          (mark.steps?.links.length ?? 0) > 0,
      };
    }),
  );
  return found;
}
