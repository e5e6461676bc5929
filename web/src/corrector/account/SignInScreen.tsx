// The sign-in screen: the accounts this device knows (choosing one mails it
// a code), the e-mail form for another, the code form, and removing an
// account from this device. It stands in front of every other screen while
// the service is configured and nobody has entered.
import { useEffect, useState } from 'react';
import words from '../../texts/corrector-words';
import { currentLocale, timeZone } from '../../texts/locales';
import { KEYS, writeSession } from '../../storage/disk';
import { Button, busyControl } from '../../ui/button';
import { RefusalNote } from './RefusalNote';
import type { Invoke } from '../../bridge';
import { readAccountStatus, type AccountStatus } from './account-status';
import { LanguageChoice } from '../me/LanguageChoice';
import { CodeForm } from './CodeForm';
import { EmailForm } from './EmailForm';
import { readDeviceNotebooks, readKnownAccounts, type KnownAccountRow } from './known-accounts';
import { useMailedCode } from './mailed-code';
import { answerOf, refusalOf } from './refusals';
import { RemoveAccount } from './RemoveAccount';
import { ScreenHelp } from '../help/ScreenHelp';
import type { Destination } from '../place';
import './account.css';

// The name this device gives itself at the service.
export const DEVICE_NAME = 'Linux';

type Target = { to: string } | { account: string; shown: string };

const shownOf = (target: Target) => ('to' in target ? target.to : target.shown);
const nameOf = (target: Target) => ('to' in target ? { to: target.to } : { account: target.account });

type Step = 'loading' | 'accounts' | 'removing' | 'email' | 'code';

export interface SignInScreenProps {
  invoke: Invoke;
  onEntered(status: AccountStatus): void;
  onOpenHelp(destination: Destination): void;
}

export function SignInScreen({ invoke, onEntered, onOpenHelp }: SignInScreenProps) {
  const w = words.accountWords;
  const [step, setStep] = useState<Step>('loading');
  const [accounts, setAccounts] = useState<KnownAccountRow[]>([]);
  const [devicePages, setDevicePages] = useState(0);
  const [target, setTarget] = useState<Target | null>(null);
  const round = useMailedCode();
  const { message, setMessage, codeRefused, busy, resendAfter, sentAt } = round;
  const [removing, setRemoving] = useState<KnownAccountRow | null>(null);

  useEffect(() => {
    let alive = true;
    void answerOf(invoke('account_list')).then((answer) => {
      if (!alive) return;
      const rows = readKnownAccounts(answer);
      setAccounts(rows);
      setDevicePages(readDeviceNotebooks(answer));
      setStep(rows.length > 0 ? 'accounts' : 'email');
    });
    return () => {
      alive = false;
    };
  }, [invoke]);

  const sendCode = async (to: Target) => {
    if (!(await round.send(invoke('account_send_code', { ...nameOf(to), locale: currentLocale() })))) return;
    setTarget(to);
    setStep('code');
  };

  const enter = async (code: string) => {
    if (target === null) return;
    const entered = await round.enter(
      invoke('account_sign_in', {
        ...nameOf(target),
        code,
        deviceName: DEVICE_NAME,
        locale: currentLocale(),
        ...(timeZone ? { zone: timeZone } : {}),
      }),
    );
    if (entered === null) return;
    const status = entered.answer?.status;
    const account = entered.answer?.account;
    if (typeof account === 'string') writeSession(KEYS.copyJustEntered, account);
    onEntered(readAccountStatus(status));
  };

  const choose = (row: KnownAccountRow) => {
    if (row.initial === '') {
      setMessage(w.enteredByPhone);
      setStep('email');
      return;
    }
    void sendCode({ account: row.id, shown: row.shown });
  };

  const forget = async (row: KnownAccountRow) => {
    const answer = await answerOf(invoke('account_forget', { id: row.id }));
    setRemoving(null);
    const refusal = refusalOf(answer);
    if (refusal !== null) {
      setMessage(refusal.text);
      return;
    }
    const rows = readKnownAccounts(answer);
    setAccounts(rows);
    setStep(rows.length > 0 ? 'accounts' : 'email');
  };

  const toAccounts = () => {
    setMessage(null);
    setStep(accounts.length > 0 ? 'accounts' : 'email');
  };

  const body = (() => {
    switch (step) {
      case 'loading':
        return null;
      case 'accounts':
      case 'removing':
        return (
          <section className="cx-account-known">
            <h2>{w.knownTitle}</h2>
            <p className="cx-lead">{w.knownLead}</p>
            <ul>
              {accounts.map((row) => (
                <li key={row.id}>
                  <button
                    type="button"
                    className="cx-account-row"
                    {...busyControl(busy)}
                    onClick={() => (step === 'removing' ? setRemoving(row) : choose(row))}
                  >
                    <span className="cx-account-initial" aria-hidden="true">
                      {row.initial}
                    </span>
                    <span className="cx-account-name">{row.shown}</span>
                    {row.pages !== null ? <span className="cx-account-pages">{w.pagesCount(row.pages)}</span> : null}
                  </button>
                </li>
              ))}
            </ul>
            <RefusalNote text={message} />
            <p className="cx-account-hint">{w.choosingAsks}</p>
            <Button type="button" variant="secondary" onClick={() => (setMessage(null), setStep('email'))}>
              {w.anotherAccount}
            </Button>
            <Button type="button" variant="ghost" onClick={() => setStep(step === 'removing' ? 'accounts' : 'removing')}>
              {step === 'removing' ? w.cancel : w.removeOne}
            </Button>
          </section>
        );
      case 'email':
        return (
          <EmailForm
            message={message}
            busy={busy}
            onSend={(to) => void sendCode({ to })}
            back={accounts.length > 0 ? { label: w.backToAccounts, onClick: toAccounts } : undefined}
          />
        );
      case 'code':
        return target === null ? null : (
          <CodeForm
            sentTo={shownOf(target)}
            resendAfter={resendAfter}
            sentAt={sentAt}
            message={message}
            codeRefused={codeRefused}
            busy={busy}
            onEnter={(code) => void enter(code)}
            onResend={() => void sendCode(target)}
            back={
              'to' in target
                ? { label: w.otherEmail, onClick: () => (setMessage(null), setStep('email')) }
                : { label: w.backToAccounts, onClick: toAccounts }
            }
          />
        );
    }
  })();

  return (
    <div className="cx-account">
      <header className="cx-head">
        <p className="cx-eyebrow">Kelvra</p>
        <h1 className="cx-title">{w.title}</h1>
        {step === 'loading' ? null : <ScreenHelp screen={step === 'code' ? 'sign-in-code' : 'sign-in'} invoke={invoke} onOpenHelp={onOpenHelp} />}
      </header>
      {devicePages > 0 && step !== 'loading' ? <p className="cx-account-hint cx-device-pages">{w.devicePagesWait(devicePages)}</p> : null}
      {body}
      {step === 'accounts' || step === 'email' ? <LanguageChoice invoke={invoke} signedIn={false} /> : null}
      {removing ? (
        <RemoveAccount account={removing} onConfirm={() => void forget(removing)} onCancel={() => setRemoving(null)} />
      ) : null}
    </div>
  );
}
