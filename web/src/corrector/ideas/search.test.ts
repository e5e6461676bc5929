import { describe, expect, it } from 'vitest';
import type { SearchRow } from './model';
import { linkChoices, searchIdeas, snippetOf } from './search';

const row = (id: string, nome: string, diz: string, curso = 'algebra', tema: string | null = null): SearchRow => ({ id, nome, curso, tema, diz, onde: [] });

const INDEX = [
  row('sinal', 'Os números com Sinal', 'o sentido de cada passo. Um número diz quanto.', 'pre-algebra', 'numeros'),
  row('lado', 'Mudar de lado', 'as soluções. Ao passar um termo o SINAL troca.', 'algebra', 'equacoes'),
  row('nada', 'Isolar a incógnita', 'as soluções da equação.', 'algebra', 'equacoes'),
  row('geo', 'As noções comuns', 'a igualdade.', 'geometria'),
];

describe('searching the ideas', () => {
  it('finds the query in the name or in what the idea says, in any case, grouped by course', () => {
    const { groups, count } = searchIdeas(INDEX, { query: 'sinal' });
    expect(count).toBe(2);
    expect(groups.map((group) => [group.curso, group.results.map((result) => result.row.id)])).toEqual([
      ['pre-algebra', ['sinal']],
      ['algebra', ['lado']],
    ]);
    expect(groups[0].results[0].name).toEqual(['Os números com ', 'Sinal', '']);
    expect(searchIdeas(INDEX, { query: 'SINAL', course: 'algebra' }).count).toBe(1);
    expect(searchIdeas(INDEX, { query: '', topic: 'equacoes' }).count).toBe(2);
  });

  it.each([
    ['the beginning when there is no query', row('a', 'A', 'x'.repeat(90)), '', `${'x'.repeat(80)}…`],
    ['the beginning, cut before a formula left open', row('a', 'A', `${'y'.repeat(70)} $x + 3 = 7$ e mais`), '', `${'y'.repeat(70)}…`],
    ['the beginning when the name matches', row('a', 'Sinal', 'curto $x$'), 'sinal', 'curto $x$'],
    ['the text around the match without its "$"', row('a', 'A', `${'p'.repeat(40)} de $x + 3 = 7$ tira-se 3 ${'q'.repeat(60)}`), 'tira', `…${'p'.repeat(14)} de x + 3 = 7 tira-se 3 ${'q'.repeat(44)}…`],
  ])('makes the snippet: %s', (_case, given, query, snippet) => {
    expect(snippetOf(given, query)).toBe(snippet);
  });

  it('offers at most eight other ideas for an own link', () => {
    const many = Array.from({ length: 12 }, (_, at) => row(`i${at}`, `Ideia ${at}`, 'igual'));
    expect(linkChoices(many, 'i0', 'IGUAL').map((one) => one.id)).toEqual(['i1', 'i2', 'i3', 'i4', 'i5', 'i6', 'i7', 'i8']);
    expect(linkChoices(many, 'i0', '  ')).toEqual([]);
  });
});
