import { describe, expect, it } from 'vitest';
import type { TextSegments } from '../../math/marked';
import { keepProblemText, typedMarkText, type CheckedLines } from './words';

const plain = (parts: TextSegments | null) => parts && parts.map((part) => ('text' in part ? part.text : `$${part.math}$`)).join('');

// The first line of a page, then the typed line with its live mark.
const after = (text: string, mark: unknown): CheckedLines => [
  { text: '2(x+3)=10', mark: { verdict: 'given', thread: 0 } },
  { text, mark },
];
const slipped = {
  verdict: 'wrong',
  against: 0,
  thread: 0,
  slip: { kind: 'term-not-multiplied', right: '2x+6=10', values: { form: 'bracket', k: '2', left: '3', place: '2(x+3)' } },
};

describe('typed line texts', () => {
  it.each([
    ['right', after('2x+6=10', { verdict: 'ok', against: 0 }), true, 'en', 'It is right.'],
    ['right, in Portuguese', after('2x+6=10', { verdict: 'ok', against: 0 }), true, 'pt-BR', 'Está certa.'],
    ['the starting point', [{ text: '2(x+3)=10', mark: { verdict: 'given' } }], true, 'en', 'It stays as the starting point for the lines below.'],
    ['wrong, with the slip named', after('2x+3=10', slipped), true, 'en', 'You wrote $2x + 3 = 10$: a term was not multiplied. It should be $2x + 6 = 10$.'],
    ['wrong, compared with the line above', after('2x=10', { verdict: 'wrong', against: 0, thread: 0 }), true, 'en', "It doesn't say the same as line 1."],
    ['carried, with its step name', [{ text: '2x+6=10', mark: { verdict: 'ok', carried: true, rule: 'expanded' } }], true, 'en', 'You expanded.'],
    ['carried, without learning help', [{ text: '2x+6=10', mark: { verdict: 'ok', carried: true, rule: 'expanded' } }], false, 'en', null],
    [
      'right only against a line left unchecked',
      [
        { text: '√(t + 3) ≤ 4', mark: { verdict: 'given', thread: 0 } },
        { text: 't + 3 ≤ 16', mark: { verdict: 'unjudged', code: 'root_unavailable', thread: 1 } },
        { text: 't ≤ 13', mark: { verdict: 'ok', against: 1, thread: 1, restsOn: 1 } },
      ],
      true,
      'en',
      'It follows from line 2, which Kelvra could not check.',
    ],
    [
      'right by its values put in, no other solution looked for',
      [
        { text: 'ln(t) + t = 1', mark: { verdict: 'given', thread: 0 } },
        { text: 't = 1', mark: { verdict: 'ok', against: 0, substituted: true, unsought: true } },
      ],
      true,
      'en',
      'I checked it by putting its values into line 1. Kelvra did not look for other solutions.',
    ],
    ['wrong, with nothing to say', [{ text: 'x=1', mark: { verdict: 'wrong' } }], true, 'en', null],
    ['not yet marked', null, true, 'en', null],
  ] as Array<[string, CheckedLines | null, boolean, string, string | null]>)('%s', (_name, checked, learningHelp, locale, expected) => {
    expect(plain(typedMarkText(checked, learningHelp, locale))).toBe(expected);
  });

  it('says the page limit in both languages', () => {
    expect([keepProblemText('full', 'en'), keepProblemText('full', 'pt-BR')]).toEqual([
      'A page holds at most 100 lines.',
      'Uma página tem no máximo 100 linhas.',
    ]);
  });
});
