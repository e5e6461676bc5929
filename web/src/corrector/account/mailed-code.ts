// The round both account screens make: a code mailed to an address, then
// entered. It keeps the line the service's last refusal shows, whether a
// call is under way, and the countdown before another code may be asked for.
import { useCallback, useState } from 'react';
import { RESEND_AFTER_SECONDS, answerOf, refusalOf } from './refusals';

const CODE_REFUSALS = new Set(['code', 'spent', 'late']);

export function useMailedCode() {
  const [message, setMessage] = useState<string | null>(null);
  // Whether the last refusal was of the code typed (wrong, used up, late):
  // the code's field is then marked invalid.
  const [codeRefused, setCodeRefused] = useState(false);
  const [busy, setBusy] = useState(false);
  const [resendAfter, setResendAfter] = useState(RESEND_AFTER_SECONDS);
  // Changes at every code sent, so the countdown starts again.
  const [sentAt, setSentAt] = useState(0);

  // True when the code form opens: a code was sent, or one sent a moment
  // ago still holds ("wait").
  const send = useCallback(async (call: Promise<unknown>): Promise<boolean> => {
    setBusy(true);
    setMessage(null);
    setCodeRefused(false);
    const refusal = refusalOf(await answerOf(call));
    setBusy(false);
    if (refusal !== null && refusal.refused !== 'wait') {
      setMessage(refusal.text);
      return false;
    }
    setMessage(refusal?.text ?? null);
    setResendAfter(refusal?.seconds ?? RESEND_AFTER_SECONDS);
    setSentAt((n) => n + 1);
    return true;
  }, []);

  // The answer when the code went through; else null, with the refusal
  // shown and, for a code used up, another one to be asked for at once.
  const enter = useCallback(async <T,>(call: Promise<T>): Promise<{ answer: T | null } | null> => {
    setBusy(true);
    setMessage(null);
    setCodeRefused(false);
    const answer = await answerOf(call);
    setBusy(false);
    const refusal = refusalOf(answer);
    if (refusal === null) return { answer };
    setMessage(refusal.text);
    setCodeRefused(CODE_REFUSALS.has(refusal.refused));
    if (refusal.codeUsedUp) setResendAfter(0);
    return null;
  }, []);

  return { message, setMessage, codeRefused, busy, resendAfter, sentAt, send, enter };
}
