import { describe, expect, it } from 'vitest';
import { askedPastCarryQuestion, carryQuestionShown } from './carry-question';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('what the carry question holds back', () => {
  it('is asked again once the question is answered, refused quietly until then', async () => {
    const answers: Array<() => Promise<string>> = [() => Promise.reject({ code: 'carry_ask' }), () => Promise.resolve('sizes')];
    let asked = 0;
    let result: string | null = null;
    void askedPastCarryQuestion(() => answers[asked++]()).then((value) => (result = value));
    await settle();
    // The refusal came before the question showed: it waits for its answer.
    carryQuestionShown(true);
    await settle();
    expect([asked, result]).toEqual([1, null]);
    carryQuestionShown(false);
    await settle();
    expect([asked, result]).toEqual([2, 'sizes']);
  });

  it('passes any other refusal on at once', async () => {
    await expect(askedPastCarryQuestion(() => Promise.reject({ code: 'signed_out' }))).rejects.toEqual({ code: 'signed_out' });
  });
});
