// What an account command's answer means for the forms: it went through, or
// the service refused it with a text to show, and whether the code that was
// sent can still be tried.
import words from '../../texts/corrector-words';

// Until the service says otherwise, a new code may be asked for after this.
export const RESEND_AFTER_SECONDS = 60;

export interface Refusal {
  refused: string;
  text: string;
  // The code sent last cannot be entered any more: a new one is needed.
  codeUsedUp: boolean;
  // For "wait": the seconds until another code may be asked for.
  seconds?: number;
}

const countOf = (value: unknown): number | null =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : null;

// Null when the answer is a success; a failed call reads as the general refusal.
export function refusalOf(answer: unknown): Refusal | null {
  const fields = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
  if (fields.ok === true) return null;
  const t = words.accountWords.refusals;
  const refused = typeof fields.refused === 'string' ? fields.refused : '';
  switch (refused) {
    case 'wait': {
      const seconds = countOf(fields.seconds) ?? RESEND_AFTER_SECONDS;
      return { refused, text: t.wait(seconds), codeUsedUp: false, seconds };
    }
    case 'code': {
      const left = countOf(fields.left) ?? 0;
      return { refused, text: t.code(left), codeUsedUp: left === 0 };
    }
    case 'spent':
    case 'late':
      return { refused, text: t[refused], codeUsedUp: true };
    case 'taken':
    case 'email_taken':
      return { refused, text: t.taken, codeUsedUp: false };
    case 'contact':
    case 'too_many':
    case 'offline':
    case 'closed':
    case 'old':
    case 'send':
    case 'limit':
    case 'unasked':
      return { refused, text: t[refused], codeUsedUp: false };
    default:
      return { refused, text: t.general, codeUsedUp: false };
  }
}

// The answer of a call, with a failed call standing for "no answer".
export async function answerOf<T>(call: Promise<T>): Promise<T | null> {
  try {
    return await call;
  } catch {
    return null;
  }
}
