// The marked rows each written row of a page made, as the marked page shows
// them, so the sheet's margin and the strip's kept lines say what the page
// says: the gravest mark, the first line's number, every line's note and flags.
import words from '../../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../../texts/locales';
import { slipWordsFor } from '../../../texts/slips';
import { gravest, type Marking, type MarkKind } from '../../marking/record';
import { pageRows, type MarkedRow } from '../../marking/rows';
import { tabRowsOf } from '../../marking/tab-rows';
import type { TabRow } from '../../live/tab-reports';

export interface KeptRowMarks {
  kind: MarkKind;
  number: number;
  rows: MarkedRow[];
}

const markedRows = (marking: Marking, learningHelp: boolean) =>
  pageRows(marking, words.markingWords, slipWordsFor(wordTableOf(currentLocale())), learningHelp);

// By written row: a row read as two lines joined by "=" has both.
export function marksOfWrittenRows(marking: Marking | null, learningHelp: boolean): Map<number, KeptRowMarks> {
  const found = new Map<number, MarkedRow[]>();
  if (marking === null) return new Map();
  for (const { rows } of markedRows(marking, learningHelp)) {
    for (const row of rows) {
      const written = row.line.row;
      if (written === null) continue;
      found.set(written, [...(found.get(written) ?? []), row]);
    }
  }
  return new Map(
    [...found].map(([written, rows]) => [written, { kind: gravest(rows.map((row) => row.kind))!, number: rows[0].number, rows }]),
  );
}

// The page's lines as a desk tab reports them, each marked and so read, in
// the order and by the positions the marked page gives them.
export function sheetTabRows(marking: Marking | null, learningHelp: boolean): TabRow[] {
  return marking === null ? [] : tabRowsOf(markedRows(marking, learningHelp), null);
}
