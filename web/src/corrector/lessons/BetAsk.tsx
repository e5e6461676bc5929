// The bet asked before an item is tried: a guess of the answer, or none.
import { useState } from 'react';
import words from '../../texts/corrector-words';

export function BetAsk({ onBet }: { onBet(bet: string | null): void }) {
  const w = words.lessonWords;
  const [bet, setBet] = useState('');
  return (
    <div className="cx-lesson-bet">
      <p>{w.betAsk}</p>
      <input className="cx-text-field" value={bet} onChange={(event) => setBet(event.target.value)} aria-label={w.betAsk} />
      <button type="button" className="cx-lesson-chip" disabled={bet.trim() === ''} onClick={() => onBet(bet.trim())}>
        {w.bet}
      </button>
      <button type="button" className="cx-lesson-chip" onClick={() => onBet(null)}>
        {w.noIdea}
      </button>
    </div>
  );
}
