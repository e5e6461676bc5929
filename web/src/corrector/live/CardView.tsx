// A card shown over the conversation: the corrector at the card's place, in
// a frame of its own. A lesson's scene, a page and a book passage can be
// shown so; each only once this build has its screen.
import { Suspense, lazy, useState } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { SCREENS, type Screen } from '../place';
import { tabAddress } from './desk-messages';
import { TutorText } from './TutorText';
import { placeOfCard, type Card } from './turns';

// The frame's id among desk tabs: it is no tab of the desk, so the desk
// hears nothing it says.
export const CARD_FRAME_ID = 'card';
const SHOWN_OVER = new Set(['scene', 'page', 'leitor']);

export function cardShownHere(ref: string): boolean {
  const place = placeOfCard(ref);
  return place !== null && SHOWN_OVER.has(place.screen) && Object.hasOwn(SCREENS, place.screen as Screen);
}

// A scene card plays on the board itself, from the scene module.
const BoardScene = lazy(() => import('../scenes/Scene').then((module) => ({ default: module.BoardScene })));

export interface CardViewProps {
  card: Card;
  onOpenInTab(): void;
  onClose(): void;
}

export function CardView({ card, onOpenInTab, onClose }: CardViewProps) {
  const w = words.liveWords;
  const place = placeOfCard(card.ref);
  const [large, setLarge] = useState(false);
  if (place === null) return null;
  if (place.screen === 'scene') {
    const s = words.sceneWords;
    return (
      <section className="lv-card-shown" aria-label={card.title || card.ref}>
        <header className="lv-card-shown-head">
          <Button variant="ghost" size="sm" onClick={onClose}>
            {w.closeCard}
          </Button>
        </header>
        <Suspense fallback={null}>
          <BoardScene
            id={String(place.scene)}
            play
            label={card.title || card.ref}
            openWord={w.openInTab}
            onOpen={onOpenInTab}
            large={large}
            largeWord={large ? s.smaller : s.larger}
            onLarge={() => setLarge(!large)}
          />
        </Suspense>
      </section>
    );
  }
  return (
    <section className="lv-card-shown" aria-label={card.title || card.ref}>
      <header className="lv-card-shown-head">
        <span className="lv-card-title">
          <TutorText text={card.title} />
        </span>
        <Button variant="outline" size="sm" onClick={onOpenInTab}>
          {w.openInTab}
        </Button>
        <Button variant="ghost" size="sm" onClick={onClose}>
          {w.closeCard}
        </Button>
      </header>
      <iframe title={card.title || card.ref} className="lv-card-frame" src={tabAddress(window.location, CARD_FRAME_ID, place)} />
    </section>
  );
}
