// The line above every screen that says the network is gone or how carrying
// this device's pages up to the account goes, and the one question that
// carrying asks.
import { useEffect, useState } from 'react';
import type { Unlisten } from '../../bridge';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { Invoke } from '../shell';
import './shell.css';

export type ListenProgress = (handler: (event: Record<string, unknown>) => void) => Promise<Unlisten>;

type Carry = 'sending' | 'ask' | 'carried' | 'failed' | null;

// How long the line saying the pages are saved stays.
export const CARRIED_SHOWN_MS = 6000;

export function NetworkStrip({ listen, invoke }: { listen: ListenProgress; invoke: Invoke }) {
  const [offline, setOffline] = useState(false);
  const [carry, setCarry] = useState<Carry>(null);
  const [answering, setAnswering] = useState(false);

  useEffect(() => {
    let stopped = false;
    let stop: Unlisten = () => {};
    let carriedTimer: ReturnType<typeof setTimeout> | undefined;
    const onEvent = (event: Record<string, unknown>) => {
      if (event.kind === 'network') {
        if (typeof event.online === 'boolean') setOffline(!event.online);
      } else if (event.kind === 'carry') {
        clearTimeout(carriedTimer);
        setCarry(event.stage === 'failed' ? 'failed' : event.stage === 'ask' ? 'ask' : 'sending');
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

  const answer = async (keep: boolean) => {
    setAnswering(true);
    try {
      await invoke('account_carry_answer', { keep });
      setCarry(keep ? 'sending' : null);
    } catch {
      // The question stays until it is answered.
    } finally {
      setAnswering(false);
    }
  };

  const network = words.networkWords;
  if (carry === 'ask') {
    return (
      <Dialog
        open
        onOpenChange={() => {}}
        title={network.pagesOfThisDevice}
        description={network.madeBeforeSigningIn}
        className="cx-carry-ask"
        footer={
          <>
            <Button variant="ghost" disabled={answering} onClick={() => void answer(false)}>
              {network.doNotKeep}
            </Button>
            <Button disabled={answering} onClick={() => void answer(true)}>
              {network.keepInAccount}
            </Button>
          </>
        }
      />
    );
  }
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
