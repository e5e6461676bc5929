import { describe, expect, it } from 'vitest';
import { entryWordSpan, highlightIn, markerOffset } from './markers';

describe('note markers', () => {
  it.each([
    ['after the words', 'A fraction is a quotient.', 'fraction', 10],
    ['stars ignored, closing stars kept with the words', 'A **fraction** is.', 'fraction', 14],
    ['words not there', 'A fraction.', 'number', 11],
    ['no words', 'A fraction.', undefined, 11],
    ['inside a formula', 'Take $a + b$ now.', 'a + b', 17],
    ['escaped star counts as a character', 'Take 2\\*3 now.', '2\\*3', 9],
  ])('%s', (_name, text, words, offset) => expect(markerOffset(text, words)).toBe(offset));

  it.each([
    ['plain words', 'A fraction is a quotient.', 'fraction', [2, 10]],
    ['the emphasis around the words goes with them', 'A **fraction** is.', 'fraction', [2, 14]],
    ['inside an emphasis that goes on', 'Take *the same thing* now.', 'same', null],
    ['inside a formula', 'Take $a + b$ now.', 'a + b', null],
    ['words not there', 'A fraction.', 'number', null],
  ])('entry words: %s', (_name, text, words, span) => expect(entryWordSpan(text, words)).toEqual(span));

  it('cuts a highlight to a piece', () => {
    expect(highlightIn([5, 15], 0, 10)).toEqual([5, 10]);
    expect(highlightIn([5, 15], 10, 20)).toEqual([0, 5]);
    expect(highlightIn([5, 15], 15, 20)).toBeUndefined();
  });
});
