// The sentence about the last handwritten line, with its way to the line's
// reading and, when there is one, to its explanation or small steps.
import { useShell } from '../../shell';
import { useMemo } from 'react';
import { InlineMath, SegmentsText } from '../../../math/MathText';
import words from '../../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../../texts/locales';
import { slipWordsFor } from '../../../texts/slips';
import type { Marking } from '../../marking/record';
import { pageRows } from '../../marking/rows';
import { rowActions } from '../../marking/row-actions';
import { lastHandLine, lastLineSentence } from './last-line';

export function LastLineNote({ notebookId, marking }: { notebookId: string | null; marking: Marking | null }) {
  const shell = useShell();
  const found = lastHandLine(marking, shell.learningHelp);
  // The line's note, and its links where the marked page offers them, so
  // that none leads to a view with nothing to show.
  const { go_to } = shell;
  const { row, actions } = useMemo(() => {
    if (found === null || marking === null || notebookId === null) return { row: null, actions: undefined };
    const slips = slipWordsFor(wordTableOf(currentLocale()));
    const rows = pageRows(marking, words.markingWords, slips, shell.learningHelp);
    const row = rows[found.exercise]?.rows.find((r) => r.index === found.index) ?? null;
    const ctx = { marking, notebookId, correcting: false, words: words.linesWords, slips, go_to };
    return { row, actions: row === null ? undefined : rowActions(row, ctx) };
  }, [marking, notebookId, found?.exercise, found?.index, shell.learningHelp, go_to]);
  if (found === null || notebookId === null || marking === null) return null;
  const line = row ? { ...found, hasExplanation: actions?.explain !== undefined, hasSteps: actions?.steps !== undefined } : found;
  const sentence = lastLineSentence(line, words.handWords);
  const at = { notebookId, exercise: found.exercise, line: found.index };
  const opens = sentence.opens;
  return (
    <div className={`cx-last-line cx-line-${line.kind}`} role="status">
      <p>
        {opens ? (
          <button
            type="button"
            className="cx-link"
            onClick={() =>
              shell.go_to(opens === 'explanation' ? { screen: 'explanation', ...at, fromPage: false } : { screen: 'step', ...at })
            }
          >
            {sentence.verdict}
          </button>
        ) : (
          sentence.verdict
        )}{' '}
        {sentence.readLabel} <InlineMath latex={sentence.reading} notation={marking.notation || null} />
      </p>
      {row?.note ? (
        <p className="cx-last-line-note">
          <SegmentsText parts={row.note} />
        </p>
      ) : (
        sentence.note && <p className="cx-last-line-note">{sentence.note}</p>
      )}
      {sentence.unsure && <p className="cx-last-line-unsure">{sentence.unsure}</p>}
      <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'line', ...at })}>
        {sentence.reread}
      </button>
    </div>
  );
}
