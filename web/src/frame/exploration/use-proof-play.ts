// The proof's playing: one step at a time until its last step, while the
// proof is shown; closing it stops the playing.
import { useEffect, useState } from 'react';
import { PROOF_LAST_STEP, PROOF_STEP_MS, type Investigation } from './investigation';

export function useProofPlay(shown: boolean, proofStep: number, update: (patch: Partial<Investigation>) => void) {
  const [playing, setPlaying] = useState(false);
  useEffect(() => {
    if (!playing || !shown) return;
    if (proofStep >= PROOF_LAST_STEP) {
      setPlaying(false);
      return;
    }
    const timer = setTimeout(() => update({ proofStep: proofStep + 1 }), PROOF_STEP_MS);
    return () => clearTimeout(timer);
  }, [playing, shown, proofStep, update]);
  useEffect(() => {
    if (!shown) setPlaying(false);
  }, [shown]);
  return [playing, setPlaying] as const;
}
