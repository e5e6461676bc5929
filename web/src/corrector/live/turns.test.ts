import { describe, expect, it } from 'vitest';
import { placeOfCard, readCards, turnsOfAnswer } from './turns';

describe('cards', () => {
  it('drops a reference over 120 characters, an unknown kind, a repeat and a seventh card', () => {
    const cards = readCards([
      { ref: `lesson:${'a'.repeat(121)}`, title: 'too long' },
      { ref: `lesson:${'a'.repeat(120)}`, title: 'longest' },
      { ref: 'video:x', title: 'unknown kind' },
      { ref: 'book:b1/c2#p3', title: 'x'.repeat(250) },
      { ref: 'book:b1/c2#p3', title: 'again' },
      { ref: 'scene:s1', title: 3 },
      { ref: 'idea:fractions', title: 'Fractions' },
      { ref: 'page:n1', title: 'A page' },
      { ref: 'lesson:two words', title: 'a space' },
      { ref: 'idea:ratio', title: 'Ratio' },
      { ref: 'idea:seventh', title: 'Seventh' },
    ]);
    expect(cards.map((card) => card.ref)).toEqual([
      `lesson:${'a'.repeat(120)}`,
      'book:b1/c2#p3',
      'scene:s1',
      'idea:fractions',
      'page:n1',
      'idea:ratio',
    ]);
    expect(cards[1].title).toHaveLength(200);
    expect(cards[2].title).toBe('');
  });

  it.each([
    ['lesson:l-3', { screen: 'licao', licao: 'l-3' }],
    ['book:b4', { screen: 'livro', livro: 'b4' }],
    ['book:b4/c2', { screen: 'leitor', livro: 'b4', capitulo: 'c2' }],
    ['book:b4/c2#k9', { screen: 'leitor', livro: 'b4', capitulo: 'c2', bloco: 'k9' }],
    ['page:n1', { screen: 'page', notebookId: 'n1' }],
    ['sheet:n1', null],
  ])('%s opens %j', (ref, place) => {
    expect(placeOfCard(ref)).toEqual(place);
  });
});

describe('a turn answer', () => {
  it('reads both turns, and none when quiet', () => {
    const answer = {
      ok: true,
      person: { id: 'p1', said: 'What is x?' },
      kelvra: { id: 'k1', text: '$x = 2$', parts: 2, about: { tab: 't1', line: 3 }, cards: [{ ref: 'idea:x', title: 'x' }] },
    };
    expect(turnsOfAnswer(answer)).toEqual([
      { who: 'person', id: 'p1', text: 'What is x?', parts: 0, cards: [] },
      { who: 'kelvra', id: 'k1', text: '$x = 2$', parts: 2, about: { tab: 't1', line: 3 }, cards: [{ ref: 'idea:x', title: 'x' }] },
    ]);
    expect(turnsOfAnswer({ ...answer, quiet: true })).toEqual([]);
  });
});
