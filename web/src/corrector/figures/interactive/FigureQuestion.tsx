// The head of the sheet in which the student asks about a figure: the way
// back, the caption, "As it stands now" and the prepared questions. The
// question panel itself goes below it.
import words from '../../../texts/corrector-words';
import { InlineText } from '../inline-text';
import type { FigureQuestion } from './InteractiveFigure';

export interface FigureQuestionHeadProps {
  figure: FigureQuestion;
  onBack: () => void;
  onQuestion: (question: string) => void;
}

export function FigureQuestionHead({ figure, onBack, onQuestion }: FigureQuestionHeadProps) {
  const w = words.figureWords;
  return (
    <div className="cx-figure-question-head" data-figure-question="">
      <button type="button" className="cx-figure-back" onClick={onBack}>
        {w.back}
      </button>
      {figure.legenda !== '' && (
        <p className="cx-figure-question-caption">
          <InlineText text={figure.legenda} />
        </p>
      )}
      <h3 className="cx-figure-question-title">{w.asItStands}</h3>
      <div className="cx-figure-prepared" role="group">
        {w.prepared.map((q) => (
          <button key={q} type="button" data-prepared={q} onClick={() => onQuestion(q)}>
            {q}
          </button>
        ))}
      </div>
    </div>
  );
}
