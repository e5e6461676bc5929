// A text the product's service wrote: paragraphs with inline and display
// formulas, typeset with KaTeX trusting nothing. It is outside input, so no
// book formula (which trusts a command) and no HTML ever shows it.
import { Fragment, useMemo } from 'react';
import { MathText, readAnswerText } from '../../math/MathText';

export function ServiceText({ text }: { text: string }) {
  const paragraphs = useMemo(() => readAnswerText(text), [text]);
  return (
    <>
      {paragraphs.map((pieces, index) => (
        <p key={index} className="pe-resposta-texto" data-service-text="">
          {pieces.map((piece, at) =>
            piece.kind === 'text' ? <Fragment key={at}>{piece.text}</Fragment> : <MathText key={at} text={piece.latex} display={piece.kind === 'display'} />,
          )}
        </p>
      ))}
    </>
  );
}
