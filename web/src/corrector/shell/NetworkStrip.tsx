// The line above every screen that says the network is gone or how carrying
// this device's pages up to the account goes, and the question carrying asks
// first when the pages were made before the account was entered: keep them
// in the account, or not.
import { useEffect, useState } from 'react';
import * as RadixDialog from '@radix-ui/react-dialog';
import type { Invoke, Unlisten } from '../../bridge';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { answerOf, refusalOf } from '../account/refusals';
import { RefusalNote } from '../account/RefusalNote';
import { carryQuestionShown } from '../carry-question';
import '../../frame/frame.css';
import './shell.css';

export type ListenProgress = (handler: (event: Record<string, unknown>) => void) => Promise<Unlisten>;

type Carry = 'ask' | 'sending' | 'carried' | 'failed' | null;

// How long the line saying the pages are saved stays.
export const CARRIED_SHOWN_MS = 6000;

export function NetworkStrip({ listen, invoke }: { listen: ListenProgress; invoke: Invoke }) {
  const [offline, setOffline] = useState(false);
  const [carry, setCarry] = useState<Carry>(null);
  const [answering, setAnswering] = useState(false);
  // Why the last answer to the question changed nothing, until carrying
  // reports how it goes again.
  const [refusal, setRefusal] = useState<string | null>(null);

  useEffect(() => {
    let stopped = false;
    let stop: Unlisten = () => {};
    let carriedTimer: ReturnType<typeof setTimeout> | undefined;
    const onEvent = (event: Record<string, unknown>) => {
      if (event.kind === 'network') {
        if (typeof event.online === 'boolean') setOffline(!event.online);
      } else if (event.kind === 'carry') {
        clearTimeout(carriedTimer);
        setRefusal(null);
        setCarry(event.stage === 'failed' ? 'failed' : event.stage === 'ask' ? 'ask' : 'sending');
      } else if (event.kind === 'carried') {
        clearTimeout(carriedTimer);
        setRefusal(null);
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

  useEffect(() => carryQuestionShown(carry === 'ask'), [carry]);

  const network = words.networkWords;
  // Only an answer taken starts the carrying. A refused or failed one leaves
  // the question up, to be answered again, and says why; "unasked" means the
  // question is no longer open, so it goes, and the line says why.
  const answer = async (keep: boolean) => {
    setAnswering(true);
    setRefusal(null);
    const refused = refusalOf(await answerOf(invoke('account_carry_answer', { keep })));
    setAnswering(false);
    if (refused === null) setCarry((now) => (now === 'ask' ? (keep ? 'sending' : null) : now));
    else {
      setRefusal(refused.text);
      if (refused.refused === 'unasked') setCarry((now) => (now === 'ask' ? null : now));
    }
  };
  if (carry === 'ask') {
    return (
      <RadixDialog.Root open>
        <RadixDialog.Portal>
          <RadixDialog.Overlay className="dialog-overlay" />
          <RadixDialog.Content
            className="dialog-content cx-carry-ask"
            role="alertdialog"
            onEscapeKeyDown={(event) => event.preventDefault()}
            onPointerDownOutside={(event) => event.preventDefault()}
          >
            <RadixDialog.Title className="dialog-title">{network.pagesOfThisDevice}</RadixDialog.Title>
            <RadixDialog.Description className="dialog-description">{network.madeBeforeSigningIn}</RadixDialog.Description>
            <RefusalNote text={refusal} />
            <div className="dialog-footer">
              <Button busy={answering} onClick={() => void answer(true)}>
                {network.keepInAccount}
              </Button>
              <Button variant="outline" busy={answering} onClick={() => void answer(false)}>
                {network.doNotKeep}
              </Button>
            </div>
          </RadixDialog.Content>
        </RadixDialog.Portal>
      </RadixDialog.Root>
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
          : refusal;
  if (line === null) return null;
  return (
    <p className="cx-network" role="status" aria-live="polite">
      {line}
    </p>
  );
}
