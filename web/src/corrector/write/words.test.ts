import { describe, expect, it } from 'vitest';
import { keepProblemText, typedMarkText } from './words';

describe('typed line texts', () => {
  it.each([
    [{ verdict: 'ok' }, 'en', 'It is right.'],
    [{ verdict: 'ok' }, 'pt-BR', 'Está certa.'],
    [{ verdict: 'given' }, 'en', 'It stays as the starting point for the lines below.'],
    [{ verdict: 'wrong', note: 'The sign did not turn.' }, 'en', 'The sign did not turn.'],
    [{ verdict: 'ok', carried: true, name: 'Dividing both sides' }, 'en', 'Dividing both sides'],
    [{ verdict: 'wrong' }, 'en', null],
    [null, 'en', null],
  ])('%j in %s', (mark, locale, expected) => {
    expect(typedMarkText(mark, locale)).toBe(expected);
  });

  it('says the page limit in both languages', () => {
    expect([keepProblemText('full', 'en'), keepProblemText('full', 'pt-BR')]).toEqual([
      'A page holds at most 100 lines.',
      'Uma página tem no máximo 100 linhas.',
    ]);
  });
});
