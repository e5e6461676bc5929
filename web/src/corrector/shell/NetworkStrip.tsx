// The line above every screen that says the network is gone or how carrying
// this device's pages up to the account goes. The question carrying may ask
// (keep the pages made before signing in?) is not offered: the program does
// not serve its answer yet, so while it waits the line says nothing of it.
import { useEffect, useState } from 'react';
import type { Unlisten } from '../../bridge';
import words from '../../texts/corrector-words';
import './shell.css';

export type ListenProgress = (handler: (event: Record<string, unknown>) => void) => Promise<Unlisten>;

type Carry = 'sending' | 'carried' | 'failed' | null;

// How long the line saying the pages are saved stays.
export const CARRIED_SHOWN_MS = 6000;

export function NetworkStrip({ listen }: { listen: ListenProgress }) {
  const [offline, setOffline] = useState(false);
  const [carry, setCarry] = useState<Carry>(null);

  useEffect(() => {
    let stopped = false;
    let stop: Unlisten = () => {};
    let carriedTimer: ReturnType<typeof setTimeout> | undefined;
    const onEvent = (event: Record<string, unknown>) => {
      if (event.kind === 'network') {
        if (typeof event.online === 'boolean') setOffline(!event.online);
      } else if (event.kind === 'carry') {
        clearTimeout(carriedTimer);
        setCarry(event.stage === 'failed' ? 'failed' : event.stage === 'ask' ? null : 'sending');
      } else if (event.kind === 'carried') {
        clearTimeout(carriedTimer);
        setCarry('carried');
        carriedTimer = setTimeout(() => setCarry((now) => (now === 'carried' ? null : now)), CARRIED_SHOWN_MS);
      }
    };
    void listen(onEvent).then((unlisten) => {
      if (stopped) unlisten();
      else stop = unlisten;
    });
    return () => {
      stopped = true;
      clearTimeout(carriedTimer);
      stop();
    };
  }, [listen]);

  const network = words.networkWords;
  const line = offline
    ? network.offline
    : carry === 'sending'
      ? network.saving
      : carry === 'carried'
        ? network.saved
        : carry === 'failed'
          ? network.notSavedYet
          : null;
  if (line === null) return null;
  return (
    <p className="cx-network" role="status" aria-live="polite">
      {line}
    </p>
  );
}
