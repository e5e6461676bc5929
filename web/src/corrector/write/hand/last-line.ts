// The sentence under the strip about the line just kept: its verdict, what
// was read, the mark's note, a doubt about the reading, and the way to the
// line's reading.
import type { MarkKind } from '../../marking/record';
import type { HandWords } from '../../../texts/corrector/hand';
import type { HandReading } from './reading-pass';

// Below this a reading is offered for checking.
export const SURE_CONFIDENCE = 0.999;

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
  const doubtful = !line.corrected && line.confidence !== null && line.confidence < SURE_CONFIDENCE;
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
