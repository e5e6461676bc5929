import { describe, expect, it } from 'vitest';
import { parseMarkup, plainText } from './markup';
import { formulaParts } from './formula';

const shape = (text: string) =>
  parseMarkup(text).map((s) => (s.kind === 'math' ? `$${s.latex}$` : `${s.bold ? 'B' : ''}${s.italic ? 'I' : ''}${s.text}`));

describe('inline markup', () => {
  it.each([
    ['toggles bold and italic', 'a **b *c* d** e', ['a ', 'Bb ', 'BIc', 'B d', ' e']],
    ['an unclosed formula runs to the end', 'so $x + 1 and *more*', ['so ', '$x + 1 and *more*$']],
    ['escaped star and dollar stay literal', 'costs \\$3, \\*not\\* *this*', ['costs $3, *not* ', 'Ithis']],
    ['a backslash before a letter is kept', 'a \\b', ['a \\b']],
  ])('%s', (_name, text, expected) => {
    expect(shape(text)).toEqual(expected);
  });

  it('keeps the source span of every segment, escapes included', () => {
    const text = 'a \\*b\\* $x$ **c**';
    for (const segment of parseMarkup(text)) {
      const source = text.slice(segment.start, segment.end);
      if (segment.kind === 'math') expect(source).toBe(`$${segment.latex}$`);
      else expect(source.replace(/\\(.)/g, '$1')).toBe(segment.text);
    }
  });

  it.each([
    ['markup goes, formulas give their inside', '  **Uma**  *equação*:\n $x + 3 = 7$ ', 'Uma equação: x + 3 = 7'],
    ['escaped star and dollar stay', 'custa \\$3 e \\*não\\*', 'custa $3 e *não*'],
    ['an unclosed formula', 'e $p = 6', 'e p = 6'],
  ])('plain form: %s', (_name, text, expected) => {
    expect(plainText(text)).toBe(expected);
  });
});

describe('formula parts', () => {
  it.each<[string, string, string[], boolean]>([
    ['an axiom label after \\qquad', 'a = b \\qquad \\text{[Axioma 1]}', ['a = b'], true],
    ['an axiom label without \\qquad', 'a = b\\text{[Axioma 2]}', ['a = b'], true],
    ['parts split at \\qquad', 'x + 3 = 7 \\qquad x = 4', ['x + 3 = 7', 'x = 4'], false],
    ['a part with unbalanced braces keeps it whole', '\\underbrace{x \\qquad x}_{2x}', ['\\underbrace{x \\qquad x}_{2x}'], false],
    ['\\begin keeps it whole', '\\begin{aligned} a &= 1 \\qquad b \\end{aligned}', ['\\begin{aligned} a &= 1 \\qquad b \\end{aligned}'], false],
    ['a label that is not an axiom stays', 'x = 1 \\qquad \\text{(i)}', ['x = 1', '\\text{(i)}'], false],
  ])('%s', (_name, latex, parts, removed) => {
    expect(formulaParts(latex)).toEqual({ parts, axiomLabelRemoved: removed });
  });
});
