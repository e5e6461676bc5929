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
import { lastHandLine, lastLineSentence } from './last-line';

export function LastLineNote({ notebookId, marking }: { notebookId: string | null; marking: Marking | null }) {
  const shell = useShell();
  const found = lastHandLine(marking, shell.learningHelp);
  // The line's note and flags as the marked page gives them.
  const row = useMemo(() => {
    if (found === null || marking === null) return null;
    const rows = pageRows(marking, words.markingWords, slipWordsFor(wordTableOf(currentLocale())), shell.learningHelp);
    return rows[found.exercise]?.rows.find((r) => r.index === found.index) ?? null;
  }, [marking, found?.exercise, found?.index, shell.learningHelp]);
  if (found === null || notebookId === null || marking === null) return null;
  const line = row ? { ...found, hasExplanation: row.flags.explain, hasSteps: row.flags.opens } : found;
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
