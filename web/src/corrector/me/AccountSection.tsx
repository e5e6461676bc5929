// Me's account section, shown while signed in: the devices using the account
// (or what this device knows when the service cannot be reached), the address
// entered with, and leaving, removing from this device or deleting the account.
import { useEffect, useState } from 'react';
import type { ServiceAnswer } from '../../bridge';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { readAccountStatus } from '../account/account-status';
import { readKnownAccounts, type KnownAccountRow } from '../account/known-accounts';
import { answerOf, refusalOf } from '../account/refusals';
import { RefusalNote } from '../account/RefusalNote';
import { RemoveAccount } from '../account/RemoveAccount';
import { useShell, type CorrectorShell } from '../shell';
import { readAccountView, type AccountView } from './account-view';

const MS_PER_SECOND = 1000;

// Leaving the account: the sign-in screen follows from the status handed back.
export async function signOut(shell: Pick<CorrectorShell, 'invoke' | 'takeAccountStatus'>): Promise<void> {
  const answer = await answerOf(shell.invoke('account_sign_out'));
  if (refusalOf(answer) === null) shell.takeAccountStatus(readAccountStatus(answer?.status));
}

type Asking = { kind: 'saveFirst' | 'remove'; row: KnownAccountRow } | { kind: 'delete' } | null;

export function AccountSection() {
  const shell = useShell();
  const { account } = shell;
  const w = words.meWords;
  const [view, setView] = useState<AccountView | null>(null);
  const [offline, setOffline] = useState(false);
  const [asking, setAsking] = useState<Asking>(null);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    if (!account.signedIn) return undefined;
    let alive = true;
    void answerOf(shell.invoke('account_view')).then((answer) => {
      if (!alive) return;
      const read = readAccountView(answer);
      setView(read);
      setOffline(read === null);
    });
    return () => {
      alive = false;
    };
  }, [shell.invoke, account.signedIn, account.account]);

  if (!account.signedIn) return null;

  const statusFrom = (answer: ServiceAnswer<'status'> | null) => {
    const refusal = refusalOf(answer);
    if (refusal !== null) {
      setMessage(refusal.text);
      return;
    }
    shell.takeAccountStatus(readAccountStatus(answer?.status));
  };

  const askRemove = async () => {
    setMessage(null);
    const rows = readKnownAccounts(await answerOf(shell.invoke('account_list')));
    const row = rows.find((candidate) => candidate.current || candidate.id === account.account);
    if (row) setAsking({ kind: row.carried ? 'remove' : 'saveFirst', row });
  };

  const forget = async (row: KnownAccountRow) => {
    const answer = await answerOf(shell.invoke('account_forget', { id: row.id }));
    setAsking(null);
    statusFrom(answer);
  };

  const deleteAccount = async () => {
    const answer = await answerOf(shell.invoke('account_delete'));
    setAsking(null);
    statusFrom(answer);
  };

  const devices = view?.devices.filter((device) => !device.letGo) ?? [];

  return (
    <section className="cx-card cx-me-account" aria-label={w.account}>
      {offline ? <p className="cx-me-offline">{w.offline}</p> : null}
      {devices.length > 0 ? (
        <>
          <h2>{w.devices}</h2>
          <ul className="cx-me-devices">
            {devices.map((device) => (
              <li key={device.id}>
                <span>{device.this ? w.thisDevice : device.name}</span>
                {device.seen !== null ? (
                  <span className="cx-me-seen">
                    {w.lastUsed} {words.dayOf(device.seen * MS_PER_SECOND)}
                  </span>
                ) : null}
              </li>
            ))}
          </ul>
        </>
      ) : null}
      {account.shown ? (
        <p className="cx-me-contact">
          {w.enteredWith} <strong>{account.shown}</strong>
        </p>
      ) : null}
      <RefusalNote text={message} />
      <div className="cx-copies-actions">
        <Button variant="secondary" onClick={() => void signOut(shell)}>
          {w.leave}
        </Button>
        <Button variant="ghost" onClick={() => void askRemove()}>
          {w.removeHere}
        </Button>
        <Button variant="ghost" onClick={() => setAsking({ kind: 'delete' })}>
          {w.deleteAccount}
        </Button>
      </div>
      {asking?.kind === 'saveFirst' ? (
        <Dialog
          open
          onOpenChange={(open) => !open && setAsking(null)}
          title={w.removeHere}
          description={w.notCarried}
          footer={
            <>
              <Button variant="secondary" onClick={() => (setAsking(null), shell.go_to({ screen: 'me', copy: true }, true))}>
                {w.saveCopyFirst}
              </Button>
              <Button variant="ghost" onClick={() => setAsking({ kind: 'remove', row: asking.row })}>
                {w.removeWithoutSaving}
              </Button>
            </>
          }
        />
      ) : null}
      {asking?.kind === 'remove' ? (
        <RemoveAccount account={asking.row} onConfirm={() => void forget(asking.row)} onCancel={() => setAsking(null)} />
      ) : null}
      {asking?.kind === 'delete' ? (
        <Dialog
          open
          onOpenChange={(open) => !open && setAsking(null)}
          title={w.deleteAccount}
          description={w.deleteWarning}
          footer={
            <>
              <Button variant="secondary" onClick={() => setAsking(null)}>
                {w.cancel}
              </Button>
              <Button className="cx-delete-confirm" onClick={() => void deleteAccount()}>
                {w.deleteEverything}
              </Button>
            </>
          }
        />
      ) : null}
    </section>
  );
}
