import { describe, expect, it } from 'vitest';
import { spokenLatex } from './spoken';
import { spokenMathWords } from '../texts/notebook-words';

describe('mathematics as a screen reader says it', () => {
  // The headings of the workspaces, as their notation or their typed text
  // names them: words alone, with no markup left.
  it.each([
    ['x^{2}-5\\cdot x+6=0', 'x squared minus 5 x plus 6 equals 0'],
    ['x^2 - 5x + 6 = 0', 'x squared minus 5 x plus 6 equals 0'],
    ['f(x) = x^{2} - 1', 'f(x) equals x squared minus 1'],
    ['\\begin{gathered}a_{0}=3 \\\\ a_{n+1}=a_{n}+2\\end{gathered}', 'a sub 0 equals 3, a sub n plus 1, equals a sub n plus 2'],
    ['\\text{Assign roles}', 'Assign roles'],
    ['\\text{Weighted outcomes}', 'Weighted outcomes'],
    ['\\frac{1}{2} \\le \\sqrt{x+1}', '1 over 2 is at most the square root of x plus 1'],
    ['x^{n+1} \\cdot 12', 'x to the power n plus 1, times 12'],
    ['\\left(a\\,b\\right) \\in \\mathbb{R}', '(a b) in R'],
    ['P \\rightarrow Q', 'P implies Q'],
  ])('%s', (latex, said) => {
    const spoken = spokenLatex(latex, spokenMathWords);
    expect(spoken).toBe(said);
    expect(spoken).not.toMatch(/[\\{}^_]|begin|end\(|text\(/);
  });
});
