import { describe, expect, it } from 'vitest';
import { shownFactoredLatex } from './lenses';

describe('the factored form on screen', () => {
  it.each([
    ['\\left(x - \\left(2\\right)\\right)\\left(x - \\left(3\\right)\\right)', '\\left(x - 2\\right)\\left(x - 3\\right)'],
    ['2\\left(x - \\left(\\frac{1}{2}\\right)\\right)\\left(x - \\left(1\\right)\\right)', '2\\left(x - \\frac{1}{2}\\right)\\left(x - 1\\right)'],
    ['\\left(x - \\left(-\\frac{\\sqrt{8}}{2}\\right)\\right)\\left(x - \\left(\\frac{\\sqrt{8}}{2}\\right)\\right)', '\\left(x + \\frac{\\sqrt{8}}{2}\\right)\\left(x - \\frac{\\sqrt{8}}{2}\\right)'],
    ['\\left(x - \\left(-i\\right)\\right)\\left(x - \\left(i\\right)\\right)', '\\left(x + i\\right)\\left(x - i\\right)'],
    ['-\\left(x + 2\\right)\\left(x - \\left(2\\right)\\right)', '-\\left(x + 2\\right)\\left(x - 2\\right)'],
    ['\\left(x + 1\\right)^{2}', '\\left(x + 1\\right)^{2}'],
    // A root of two terms keeps its brackets.
    ['\\left(x - \\left(1 + 2i\\right)\\right)\\left(x - \\left(1 - 2i\\right)\\right)', '\\left(x - \\left(1 + 2i\\right)\\right)\\left(x - \\left(1 - 2i\\right)\\right)'],
  ])('%s is shown as %s', (factored, shown) => {
    expect(shownFactoredLatex(factored)).toBe(shown);
  });
});
