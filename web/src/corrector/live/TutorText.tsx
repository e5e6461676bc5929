// A turn's text on the page: its formulas typeset (never as markup of the
// service's making) and Kelvra's marks drawn by the page itself.
import { useMemo, type ReactNode } from 'react';
import { MathText } from '../../math/MathText';
import { readTutorText, type TutorPiece } from './tutor-text';

const MARK_CLASS = { hl: 'nl-hl', errada: 'lv-errada' } as const;

function draw(pieces: readonly TutorPiece[]): ReactNode[] {
  return pieces.map((piece, index) => {
    switch (piece.kind) {
      case 'text':
        return <span key={index}>{piece.text}</span>;
      case 'math':
        return <MathText key={index} text={piece.latex} display={piece.display} className="lv-math" />;
      case 'mark':
        return (
          <span key={index} className={MARK_CLASS[piece.mark]}>
            {draw(piece.pieces)}
          </span>
        );
      default:
        return (
          <span key={index} className="nl-blank">
            ?
          </span>
        );
    }
  });
}

export function TutorText({ text }: { text: string }) {
  const pieces = useMemo(() => readTutorText(text), [text]);
  return <>{draw(pieces)}</>;
}
