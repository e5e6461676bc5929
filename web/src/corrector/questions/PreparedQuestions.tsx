// The prepared questions of a lesson or an exercise: each opens its written
// answer (the product's own text), with a listen link when it is voiced.
import { useState } from 'react';
import { AnswerTextView, MarkedTextView } from '../../math/MathText';
import words from '../../texts/corrector-words';

export interface PreparedQuestion {
  question: string;
  answer: string;
  onListen?(): void;
}

export function PreparedQuestions({ prepared }: { prepared: readonly PreparedQuestion[] }) {
  const w = words.questionPanelWords;
  const [opened, setOpened] = useState<number | null>(null);
  if (prepared.length === 0) return null;
  return (
    <section>
      <h3 className="cx-qp-heading">{w.askOneOfThese}</h3>
      <ul className="cx-qp-list">
        {prepared.map((item, at) => (
          <li key={at}>
            <button type="button" className="cx-qp-question" aria-expanded={opened === at} onClick={() => setOpened(opened === at ? null : at)}>
              <MarkedTextView text={item.question} />
            </button>
            {opened === at ? (
              <div className="cx-qp-answer">
                <AnswerTextView text={item.answer} />
                {item.onListen ? (
                  <button type="button" className="cx-mk-link" onClick={item.onListen}>
                    {words.bookReaderWords.listen}
                  </button>
                ) : null}
              </div>
            ) : null}
          </li>
        ))}
      </ul>
    </section>
  );
}
