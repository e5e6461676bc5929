// What the offer of a hint follows besides the marking: whether the lines
// have stood unchanged for the offer's wait while it may come, and whether
// the student has put the offer aside.
import { useEffect, useState } from 'react';
import { HINT_OFFER_IDLE_MS } from './sheet-model';

export function useHintOffer(linesKey: string, waiting: boolean) {
  const [idle, setIdle] = useState(false);
  const [declined, setDeclined] = useState(false);
  useEffect(() => {
    setIdle(false);
    if (!waiting) return undefined;
    const timer = setTimeout(() => setIdle(true), HINT_OFFER_IDLE_MS);
    return () => clearTimeout(timer);
  }, [linesKey, waiting]);
  return { idle, declined, decline: () => setDeclined(true) };
}
