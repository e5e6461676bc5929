// The wide page's card on the verdict line: the explanation's title, the
// experiment (or what it shows), and the way into the whole explanation.
import { useMemo } from 'react';
import { SegmentsText } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipWordsFor } from '../../texts/slips';
import type { Marking } from '../marking/record';
import { useShell } from '../shell';
import { buildExplanation } from './explanation';

export function VerdictCard({ notebookId, marking }: { notebookId: string; marking: Marking }) {
  const shell = useShell();
  const w = words.linesWords;
  const { exercise, line } = marking.verdict;
  const explanation = useMemo(
    () =>
      line === null
        ? null
        : buildExplanation({ marking, exercise, index: line, words: w, slips: slipWordsFor(wordTableOf(currentLocale())) }),
    [marking, exercise, line, w],
  );
  if (!explanation || line === null) return null;
  const part = explanation.steps.find((s) => s.part === 'experiment') ?? explanation.steps.find((s) => s.part === 'shows');
  return (
    <section className="cx-verdict-card">
      <h2 className="cx-lv-part-title">{explanation.title}</h2>
      {part && (
        <p>
          <SegmentsText parts={part.parts} />
        </p>
      )}
      <button
        type="button"
        className="cx-mk-link"
        onClick={() => shell.go_to({ screen: 'explanation', notebookId, exercise, line, fromPage: true })}
      >
        {w.verdictCard}
      </button>
    </section>
  );
}
