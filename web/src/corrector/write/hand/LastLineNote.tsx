// The sentence about the last handwritten line, with its way to the line's
// reading and, when there is one, to its explanation or small steps.
import { useShell } from '../../shell';
import { InlineMath } from '../../../math/MathText';
import words from '../../../texts/corrector-words';
import type { Marking } from '../../marking/record';
import { lastHandLine, lastLineSentence } from './last-line';

export function LastLineNote({ notebookId, marking }: { notebookId: string | null; marking: Marking | null }) {
  const shell = useShell();
  const line = lastHandLine(marking, shell.learningHelp);
  if (line === null || notebookId === null || marking === null) return null;
  const sentence = lastLineSentence(line, words.handWords);
  const at = { notebookId, exercise: line.exercise, line: line.index };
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
      {sentence.note && <p className="cx-last-line-note">{sentence.note}</p>}
      {sentence.unsure && <p className="cx-last-line-unsure">{sentence.unsure}</p>}
      <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'line', ...at })}>
        {sentence.reread}
      </button>
    </div>
  );
}
