import { describe, expect, it } from 'vitest';
import { readTutorText } from './tutor-text';

describe("Kelvra's written turns", () => {
  it('splits text, formulas and her marks, inside formulas too', () => {
    expect(readTutorText('So $2x \\hl{+ 3} = \\blank$, not \\errada{$x = 1$}.')).toEqual([
      { kind: 'text', text: 'So ' },
      { kind: 'math', latex: '2x ', display: false },
      { kind: 'mark', mark: 'hl', pieces: [{ kind: 'math', latex: '+ 3', display: false }] },
      { kind: 'math', latex: ' = ', display: false },
      { kind: 'blank' },
      { kind: 'text', text: ', not ' },
      { kind: 'mark', mark: 'errada', pieces: [{ kind: 'math', latex: 'x = 1', display: false }] },
      { kind: 'text', text: '.' },
    ]);
  });

  it('takes the marks out of a formula where they sit inside its structure', () => {
    expect(readTutorText('$$\\frac{\\hl{a}}{\\blank}$$')).toEqual([{ kind: 'math', latex: '\\frac{{a}}{\\square }', display: true }]);
  });

  it('keeps an escaped dollar, an open formula and an open mark as text', () => {
    expect(readTutorText('Costs \\$5 and $x')).toEqual([{ kind: 'text', text: 'Costs $5 and $x' }]);
    expect(readTutorText('\\hl{never closed')).toEqual([{ kind: 'text', text: '\\hl{never closed' }]);
  });
});
