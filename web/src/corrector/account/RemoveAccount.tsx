// Asks before an account is removed from this device. When the device holds
// pages of it never carried up, the texts say they go with it.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { KnownAccountRow } from './known-accounts';

export interface RemoveAccountProps {
  account: KnownAccountRow;
  onConfirm(): void;
  onCancel(): void;
}

export function RemoveAccount({ account, onConfirm, onCancel }: RemoveAccountProps) {
  const w = words.accountWords;
  const [sent, setSent] = useState(false);
  return (
    <Dialog
      open
      onOpenChange={(open) => !open && !sent && onCancel()}
      title={`${w.removeTitle} ${account.shown} ${w.fromDevice}`}
      description={[account.carried ? w.removeLead : w.removeDeletes, w.othersStay].join(' ')}
      footer={
        <>
          <Button variant="secondary" onClick={onCancel} disabled={sent}>
            {w.cancel}
          </Button>
          <Button
            className="cx-delete-confirm"
            busy={sent}
            onClick={() => {
              setSent(true);
              onConfirm();
            }}
          >
            {w.remove}
          </Button>
        </>
      }
    />
  );
}
