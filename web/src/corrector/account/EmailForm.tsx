// The e-mail form: the address a code is mailed to, sent once it is not
// blank. `back` is the way out the calling screen offers.
import { useId, useState, type FormEvent } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { RefusalNote } from './RefusalNote';

export interface EmailFormProps {
  message: string | null;
  busy: boolean;
  onSend(to: string): void;
  back?: { label: string; onClick(): void };
}

export function EmailForm({ message, busy, onSend, back }: EmailFormProps) {
  const w = words.accountWords;
  const id = useId();
  const [email, setEmail] = useState('');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (email.trim() !== '' && !busy) onSend(email.trim());
  };
  return (
    <form className="cx-account-form" onSubmit={submit}>
      <p className="cx-lead">{w.emailLead}</p>
      <label htmlFor={id}>{w.email}</label>
      <input
        id={id}
        type="email"
        autoComplete="email"
        placeholder={w.example}
        value={email}
        onChange={(event) => setEmail(event.target.value)}
      />
      <RefusalNote text={message} />
      <Button type="submit" busy={busy} disabled={email.trim() === ''}>
        {busy ? w.sending : w.sendCode}
      </Button>
      {back ? (
        <Button type="button" variant="ghost" onClick={back.onClick}>
          {back.label}
        </Button>
      ) : null}
    </form>
  );
}
