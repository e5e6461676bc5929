// The rows of lines checked with `mark_lines` before a page holds them: the
// sheet beside the book, a lesson's sheet. They are the marked page's rows,
// so a wrong line names its slip, or says what it was compared with, and an
// open line says why it was not checked, on every sheet alike.
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipWordsFor } from '../../texts/slips';
import { markingOfCheckedLines } from './record';
import { exerciseRows, type MarkedRow } from './rows';

export type CheckedLines = ReadonlyArray<{ text: string; mark: unknown }>;

// `numbers`: the number each line is shown with on its sheet, when the
// sheet numbers lines the marker was not sent.
export function checkedRows(lines: CheckedLines, numbers?: readonly number[], learningHelp = false, locale: string = currentLocale()): MarkedRow[] {
  if (lines.length === 0) return [];
  const slips = slipWordsFor(wordTableOf(locale));
  const shown = numbers ? [...numbers] : lines.map((_, at) => at + 1);
  return exerciseRows(markingOfCheckedLines(lines), 0, words.markingWords, slips, learningHelp, [shown]).rows;
}
