import { describe, expect, it } from 'vitest';
import { shownSequenceLatex } from './shown-latex';

describe('a sequence formula on screen', () => {
  it.each([
    ['a whole side', 'a_{n}=\\left(3+4\\cdot n\\right)', 'a_{n}=3+4\\cdot n'],
    ['a whole sum and a lone power base', '\\left(2\\cdot \\left(m\\right)^{2}+m\\right)', '2\\cdot m^{2}+m'],
    ['a sum inside a sum', '\\left(\\left(1+n\\right)+2\\right)', '1+n+2'],
    ['a subtraction', 'a_{n}=\\left(3+-\\left(n\\right)\\right)', 'a_{n}=3-n'],
    ['a sum over a fraction bar', '\\frac{\\left(n+1\\right)}{2}', '\\frac{n+1}{2}'],
    ['a recurrence row', 'a_{n}=\\left(a_{n-1}+2\\right)\\quad(n\\ge 1)', 'a_{n}=a_{n-1}+2\\quad(n\\ge 1)'],
  ])('drops the brackets of %s', (_case, latex, shown) => {
    expect(shownSequenceLatex(latex)).toBe(shown);
  });

  it.each([
    ['a sum times a factor', '\\left(n+1\\right)\\cdot 3', '\\left(n+1\\right)\\cdot 3'],
    ['a factor times a sum', '3\\cdot \\left(n+1\\right)', '3\\cdot \\left(n+1\\right)'],
    ['a negated sum', '-\\left(n+1\\right)', '-\\left(n+1\\right)'],
    ['a subtracted sum', '\\left(2+-\\left(n+1\\right)\\right)', '2-\\left(n+1\\right)'],
    ['a sum raised to a power', '\\left(\\left(n+1\\right)^{2}+1\\right)', '\\left(n+1\\right)^{2}+1'],
    ['a negative base', '\\left(-2\\right)^{n}', '\\left(-2\\right)^{n}'],
    ['an earlier term as a base', '\\left(a_{n-1}\\right)^{2}', '\\left(a_{n-1}\\right)^{2}'],
  ])('keeps the brackets that matter in %s', (_case, latex, shown) => {
    expect(shownSequenceLatex(latex)).toBe(shown);
  });
});
