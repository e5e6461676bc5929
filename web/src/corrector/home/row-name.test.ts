import { describe, expect, it } from 'vitest';
import { pageRowName } from './row-name';
import { readPageSummary, rowWords, type PageSummary } from './summaries';

const WORDS = { row: rowWords.en, typed: 'Typed', byHand: 'Written by hand', photographed: 'Photographed', read: 'Read' };
const WRONG = { code: 'fault_last', exercise: 0, line: 1, wrong: 1, unchecked: 0 };

function summary(fields: Record<string, unknown>): PageSummary {
  const read = readPageSummary({ notebookId: 'n', updatedAt: '2026-12-01T10:00:00.000Z', ...fields });
  if (read === null) throw new Error('fixture names no notebook');
  return read;
}

describe("a listed page's name", () => {
  it('tells two pages in the same state apart by their first lines', () => {
    const first = pageRowName(summary({ firstLine: '2x+1=5', verdict: WRONG }), WORDS, 'today');
    const second = pageRowName(summary({ firstLine: 'x^2=9', verdict: WRONG }), WORDS, 'today');
    expect(first).toBe('Typed, 2x+1=5, Mistake on line 2, today');
    expect(second).toBe('Typed, x²=9, Mistake on line 2, today');
  });

  it.each([
    ['a line in a notation of decimal points', { firstLine: 'x=1,5', notation: 'en', verdict: { ...WRONG, code: 'clean' } }, 'Typed, x=1.5, No mistakes, today'],
    ['whole powers as the line shows them', { firstLine: 'x^2−5x^{10}+6=0', verdict: { ...WRONG, code: 'clean' } }, 'Typed, x²−5x¹⁰+6=0, No mistakes, today'],
    ['a power of a letter', { firstLine: 'x^n=1', verdict: { ...WRONG, code: 'clean' } }, 'Typed, xⁿ=1, No mistakes, today'],
    ['a power of a fraction, with the sign it is shown with', { firstLine: 'y^(2/3) >= 9', verdict: { ...WRONG, code: 'clean' } }, 'Typed, y²⁄³ ≥ 9, No mistakes, today'],
    ['a power with a part that has no superscript left as typed', { firstLine: 'x^(Q+1)=1', verdict: { ...WRONG, code: 'clean' } }, 'Typed, x^(Q+1)=1, No mistakes, today'],
    ['a page written by hand', { firstLine: 'x=2', byHand: true, verdict: { ...WRONG, code: 'clean' } }, 'Written by hand, x=2, No mistakes, today'],
    ['a photograph not read yet', { firstLine: '', thumbnailAssetId: 'a' }, 'Photographed · today, Not read yet, Read'],
  ])('names %s', (_, fields, name) => {
    expect(pageRowName(summary(fields), WORDS, 'today')).toBe(name);
  });
});
