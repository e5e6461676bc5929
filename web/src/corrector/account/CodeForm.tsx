// The code form: the six digits mailed to an address, and asking for
// another code once the countdown has run out.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { RefusalNote } from './RefusalNote';
import { announce } from '../shell/announcer';

export const CODE_DIGITS = 6;

// Only digits are kept, at most six of them.
export const codeFieldValue = (typed: string): string => typed.replace(/\D/g, '').slice(0, CODE_DIGITS);

export const isWholeCode = (code: string): boolean => new RegExp(`^\\d{${CODE_DIGITS}}$`).test(code);

// Seconds left of a countdown started with `from`, ticking once a second.
export function useCountdown(from: number, restart: unknown): number {
  const [left, setLeft] = useState(from);
  useEffect(() => {
    setLeft(from);
    if (from <= 0) return undefined;
    const timer = setInterval(() => setLeft((now) => (now <= 1 ? (clearInterval(timer), 0) : now - 1)), 1000);
    return () => clearInterval(timer);
  }, [from, restart]);
  return left;
}

export interface CodeFormProps {
  sentTo: string;
  // Seconds until another code may be asked for, and a value that changes
  // each time a code is sent so the countdown starts again.
  resendAfter: number;
  sentAt: unknown;
  message: string | null;
  // The message refuses the code typed: the field is marked invalid, and
  // described by it.
  codeRefused?: boolean;
  busy: boolean;
  onEnter(code: string): void;
  onResend(): void;
  back: { label: string; onClick(): void };
}

export function CodeForm({ sentTo, resendAfter, sentAt, message, codeRefused = false, busy, onEnter, onResend, back }: CodeFormProps) {
  const w = words.accountWords;
  const id = useId();
  const refusalId = `${id}-refusal`;
  const invalid = codeRefused && message !== null;
  const [code, setCode] = useState('');
  const left = useCountdown(resendAfter, sentAt);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => setCode(''), [sentAt]);
  // The step changed under the student: the code goes into the field next,
  // and where it was sent is said.
  useEffect(() => {
    field.current?.focus();
    announce(`${w.sentTo} ${sentTo}.`);
  }, [sentAt, sentTo, w.sentTo]);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (isWholeCode(code) && !busy) onEnter(code);
  };
  return (
    <form className="cx-account-form" onSubmit={submit}>
      <p className="cx-lead">
        {w.sentTo} <strong>{sentTo}</strong>
      </p>
      <p className="cx-account-hint">{w.writeItHere}</p>
      <label htmlFor={id}>{w.codeField}</label>
      <input
        ref={field}
        id={id}
        className="cx-account-code"
        inputMode="numeric"
        autoComplete="one-time-code"
        maxLength={CODE_DIGITS}
        value={code}
        onChange={(event) => setCode(codeFieldValue(event.target.value))}
        aria-invalid={invalid || undefined}
        aria-describedby={invalid ? refusalId : undefined}
      />
      <RefusalNote text={message} id={refusalId} />
      <Button type="submit" busy={busy} disabled={!isWholeCode(code)}>
        {busy ? w.entering : w.enter}
      </Button>
      <Button type="button" variant="ghost" busy={busy} disabled={left > 0} onClick={onResend}>
        {left > 0 ? w.sendAnotherIn(left) : w.sendAnother}
      </Button>
      <Button type="button" variant="ghost" onClick={back.onClick}>
        {back.label}
      </Button>
    </form>
  );
}
