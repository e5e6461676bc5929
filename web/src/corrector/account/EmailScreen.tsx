// Shown while the signed-in account has no e-mail address: the e-mail and
// code forms of the sign-in, sent as the account's new address. Once it is
// confirmed the interface goes on; the account can also be left.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import type { Invoke } from '../../bridge';
import { CodeForm } from './CodeForm';
import { EmailForm } from './EmailForm';
import { RESEND_AFTER_SECONDS, answerOf, refusalOf } from './refusals';
import './account.css';

export interface EmailScreenProps {
  invoke: Invoke;
  onConfirmed(): void;
  onLeave(): void;
}

export function EmailScreen({ invoke, onConfirmed, onLeave }: EmailScreenProps) {
  const w = words.accountWords;
  const [to, setTo] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [resendAfter, setResendAfter] = useState(RESEND_AFTER_SECONDS);
  const [sentAt, setSentAt] = useState(0);
  const leave = { label: w.leave, onClick: onLeave };

  const send = async (address: string) => {
    setBusy(true);
    setMessage(null);
    const refusal = refusalOf(await answerOf(invoke('account_email', { to: address })));
    setBusy(false);
    if (refusal !== null && refusal.refused !== 'wait') {
      setMessage(refusal.text);
      return;
    }
    setTo(address);
    setMessage(refusal?.text ?? null);
    setResendAfter(refusal?.seconds ?? RESEND_AFTER_SECONDS);
    setSentAt((n) => n + 1);
  };

  const confirm = async (code: string) => {
    if (to === null) return;
    setBusy(true);
    setMessage(null);
    const refusal = refusalOf(await answerOf(invoke('account_email_confirm', { to, code })));
    setBusy(false);
    if (refusal === null) {
      onConfirmed();
      return;
    }
    setMessage(refusal.text);
    if (refusal.codeUsedUp) setResendAfter(0);
  };

  return (
    <div className="cx-account">
      <header className="cx-head">
        <p className="cx-eyebrow">Kelvra</p>
        <h1 className="cx-title">{w.emailTitle}</h1>
      </header>
      {to === null ? (
        <EmailForm message={message} busy={busy} onSend={(address) => void send(address)} back={leave} />
      ) : (
        <CodeForm
          sentTo={to}
          resendAfter={resendAfter}
          sentAt={sentAt}
          message={message}
          busy={busy}
          onEnter={(code) => void confirm(code)}
          onResend={() => void send(to)}
          back={{ label: w.otherEmail, onClick: () => (setMessage(null), setTo(null)) }}
        />
      )}
    </div>
  );
}
