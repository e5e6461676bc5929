// Shown while the signed-in account has no e-mail address: the e-mail and
// code forms of the sign-in, sent as the account's new address. Once it is
// confirmed the interface goes on; the account can also be left.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import type { Invoke } from '../../bridge';
import { CodeForm } from './CodeForm';
import { EmailForm } from './EmailForm';
import { useMailedCode } from './mailed-code';
import './account.css';

export interface EmailScreenProps {
  invoke: Invoke;
  onConfirmed(): void;
  onLeave(): void;
}

export function EmailScreen({ invoke, onConfirmed, onLeave }: EmailScreenProps) {
  const w = words.accountWords;
  const [to, setTo] = useState<string | null>(null);
  const round = useMailedCode();
  const { message, setMessage, codeRefused, busy, resendAfter, sentAt } = round;
  const leave = { label: w.leave, onClick: onLeave };

  const send = async (address: string) => {
    if (await round.send(invoke('account_email', { to: address }))) setTo(address);
  };

  const confirm = async (code: string) => {
    if (to !== null && (await round.enter(invoke('account_email_confirm', { to, code }))) !== null) onConfirmed();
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
          codeRefused={codeRefused}
          busy={busy}
          onEnter={(code) => void confirm(code)}
          onResend={() => void send(to)}
          back={{ label: w.otherEmail, onClick: () => (setMessage(null), setTo(null)) }}
        />
      )}
    </div>
  );
}
