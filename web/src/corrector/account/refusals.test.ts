import { describe, expect, it } from 'vitest';
import { refusalOf } from './refusals';

describe('the refusals of the account commands', () => {
  it.each([
    [{ ok: false, refused: 'code', left: 4 }, 'That is not the code. You can try 4 more times.', false],
    [{ ok: false, refused: 'code', left: 2 }, 'That is not the code. You can try 2 more times.', false],
    [{ ok: false, refused: 'code', left: 1 }, 'That is not the code. You can try once more.', false],
    [{ ok: false, refused: 'code', left: 0 }, 'That is not the code, and it was the last try. Ask for a new code.', true],
    [{ ok: false, refused: 'spent' }, 'That code no longer works. Ask for a new code.', true],
    [{ ok: false, refused: 'late' }, 'More than 10 minutes have passed since the code was sent. Ask for a new code.', true],
    [{ ok: false, refused: 'old' }, 'This version of Kelvra is no longer accepted. Update it to go on.', false],
    [{ ok: false, refused: 'email_taken' }, 'That email already belongs to another account. Write another, or enter with that account.', false],
    [{ ok: false, refused: 'unasked' }, "The question about this device's pages was already answered.", false],
    [{ ok: false, refused: 'nonsense' }, "Kelvra couldn't answer. Try again in a moment.", false],
    [{ ok: false }, "Kelvra couldn't answer. Try again in a moment.", false],
    [null, "Kelvra couldn't answer. Try again in a moment.", false],
  ])('%j reads as its text', (answer, text, usedUp) => {
    expect(refusalOf(answer)).toMatchObject({ text, codeUsedUp: usedUp });
  });

  it('gives the seconds of a "wait", sixty when the service names none', () => {
    expect(refusalOf({ ok: false, refused: 'wait', seconds: 42 })).toMatchObject({
      seconds: 42,
      text: 'We sent a code a moment ago. You can ask for another in 42 seconds.',
    });
    expect(refusalOf({ ok: false, refused: 'wait', seconds: 'soon' })?.seconds).toBe(60);
  });

  it('reads a success as no refusal', () => {
    expect(refusalOf({ ok: true, status: { service: true } })).toBeNull();
  });
});
