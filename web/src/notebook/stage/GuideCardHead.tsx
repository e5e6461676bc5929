// The head of one checked card of a guide step: the case it belongs to and
// what the check found.
import { guideWords } from '../../texts/notebook-words';
import type { MathCard } from './guide';

export function GuideCardHead({ card }: { card: MathCard }) {
  return (
    <p className="guide-card-head">
      <span className="guide-card-label">{card.label}</span>
      <span className="guide-card-status">{guideWords.cardStatuses[card.status] ?? card.status}</span>
    </p>
  );
}
