// Offered once, right after entering an account with no pages: restore a
// copy now, or start without it.
import { useRef, type ChangeEvent } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { setCopyToRestore } from '../me/copy-source';
import { useShell } from '../shell';
import { dismissCopyOffer } from './copy-offer';

export function CopyOfferScreen({ onDone }: { onDone(): void }) {
  const { go_to } = useShell();
  const w = words.accountWords;
  const chooser = useRef<HTMLInputElement>(null);
  const done = () => {
    dismissCopyOffer();
    onDone();
  };
  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    setCopyToRestore({ kind: 'file', file });
    done();
    go_to({ screen: 'restore' });
  };
  return (
    <div className="cx-account">
      <header className="cx-head">
        <h1 className="cx-title">{w.offerTitle}</h1>
        <p className="cx-lead">{w.offerText}</p>
      </header>
      <div className="cx-account-form">
        <Button onClick={() => chooser.current?.click()}>{w.restoreCopy}</Button>
        <input ref={chooser} type="file" accept=".kelvra" hidden onChange={chosen} data-testid="copy-file" />
        <Button variant="ghost" onClick={done}>
          {w.startWithout}
        </Button>
      </div>
    </div>
  );
}
