// One turn of the conversation: who said it, the text, and Kelvra's cards.
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { cardShownHere } from './CardView';
import { TutorText } from './TutorText';
import type { Card, Turn } from './turns';

export interface TurnViewProps {
  turn: Turn;
  onOpenCard?(card: Card): void;
  // Shows the card over the conversation, for the cards that can be.
  onShowCard?(card: Card): void;
}

export function TurnView({ turn, onOpenCard, onShowCard }: TurnViewProps) {
  const w = words.liveWords;
  const kelvra = turn.who === 'kelvra';
  return (
    <li className={kelvra ? 'lv-turn lv-turn-kelvra' : 'lv-turn lv-turn-person'}>
      <p className="lv-turn-who">{kelvra ? w.kelvra : w.you}</p>
      <p className="lv-turn-text">{kelvra ? <TutorText text={turn.text} /> : turn.text}</p>
      {turn.cards.length > 0 ? (
        <ul className="lv-cards">
          {turn.cards.map((card) => (
            <li key={card.ref} className="lv-card">
              <span className="lv-card-title">
                <TutorText text={card.title} />
              </span>
              {onOpenCard ? (
                <Button variant="outline" size="sm" onClick={() => onOpenCard(card)}>
                  {w.openInTab}
                </Button>
              ) : null}
              {onShowCard && cardShownHere(card.ref) ? (
                <Button variant="ghost" size="sm" onClick={() => onShowCard(card)}>
                  {w.showHere}
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}
