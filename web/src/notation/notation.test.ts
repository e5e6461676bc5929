import katex from 'katex';
import { describe, expect, it } from 'vitest';
import { NOTATION_ROWS, notationById } from './rows';
import { lettersOf, typedToLatex } from './latex';
import { convertTypedNotation, hasUnbalancedBrackets, latexToPlain, localizeLatex, localizeNumbers } from './convert';

const { en, pt, fr, es } = NOTATION_ROWS;
const enGB = NOTATION_ROWS['en-GB'];

describe('typedToLatex', () => {
  it.each([
    ['pt', '2,5x', '2{,}5x'],
    ['en', '1,234.5', '1{,}234.5'],
    ['en', '2,5', '2 ,\\; 5'],
    ['pt', 'mdc(12, 18)', '\\operatorname{mdc}(12 ,\\; 18)'],
    ['en', 'mdc(12, 18)', '\\operatorname{gcd}(12 ,\\; 18)'],
    ['pt', 'm.m.c.(4, 6)', '\\operatorname{mmc}(4 ,\\; 6)'],
    ['pt', 'sen^2 x', '\\operatorname{sen}^{2} x'],
    ['en', 'sen^2 x', '\\sin^{2} x'],
    ['en', '\\sinx', '\\sin x'],
    ['pt', 'sen(x)', '\\operatorname{sen}(x)'],
    ['pt', '|x-1|', '\\left|x - 1\\right|'],
    ['pt', '||x||', '\\left|\\left|x\\right|\\right|'],
    ['pt', '1/2x', '\\frac{1}{2}x'],
    ['pt', '(a+b)/c', '\\frac{a + b}{c}'],
    ['pt', '1/(x+1)', '\\frac{1}{x + 1}'],
    ['pt', 'x = (7)/(2)', 'x = \\frac{7}{2}'],
    ['pt', '6 ÷ 1/2', '6 \\div \\frac{1}{2}'],
    ['pt', '(1/2)', '\\frac{1}{2}'],
    ['pt', '(1/2)x', '\\left(\\frac{1}{2}\\right)x'],
    ['en', '17 : 5 = 3, resto 2', '17 : 5 = 3,\\ \\text{remainder}\\ 2'],
    ['pt', '17 : 5 = 3, resto 1 2', '17 : 5 = 3,\\ \\text{resto}\\ 12'],
    ['pt', '20% de 40', '20\\% \\text{ de } 40'],
    ['en', '20% de 40', '20\\% \\text{ of } 40'],
    ['en', '⁵A₂', '{}^{5}P_{2}'],
    ['pt', '5C2 + 1', '{}^{5}C_{2} + 1'],
    ['pt', 'x^2 - 3x <= 4', '{x}^{2} - 3x \\le 4'],
    ['pt', 'x^(n+1)', '{x}^{n + 1}'],
    ['pt', 'x^{-1}', '{x}^{-1}'],
    ['pt', '-x ± 2', '-x \\pm 2'],
    ['en', 'x = +-7', 'x = \\pm 7'],
    ['en', 'x=+−7', 'x = \\pm 7'],
    ['pt', '3 +- √2', '3 \\pm \\sqrt{2}'],
    // A logarithm's base of several digits, braced or not, is one subscript.
    ['en', 'log_10(x) = 3', '\\log_{10}(x) = 3'],
    ['pt', 'log_{25}(x)', '\\log_{25}(x)'],
    ['fr', 'log_125 x', '\\log_{125} x'],
    // abs(…) is the absolute value; the letters alone stay letters.
    ['en', 'abs(3x - 1) = 2', '\\left|3x - 1\\right| = 2'],
    ['pt', '2abs (x)', '2\\left|x\\right|'],
    ['en', 'abs(abs(x) - 1)', '\\left|\\left|x\\right| - 1\\right|'],
    ['en', 'abs x', 'absx'],
    // "~" is drawn as typed, and "≈" as itself.
    ['en', 'x ~ 1.76', 'x \\sim 1.76'],
    ['pt', 'x ≈ ±3,32', 'x \\approx \\pm 3{,}32'],
    ['pt', '2·(-3)', '2 \\times (-3)'],
    ['pt', '√(x+1)', '\\sqrt{x + 1}'],
    ['en', 'sqrt(x-1)', '\\sqrt{x - 1}'],
    ['en', '2sqrt x', '2\\sqrt{x}'],
    ['en', 'sqrtx', 'sqrtx'],
    ['pt', '∛8', '\\sqrt[3]{8}'],
    ['pt', '\\frac{1}{x}', '\\frac{1}{x}'],
    ['pt', 'πr^2', '\\pi {r}^{2}'],
    ['pt', '30°', '30^\\circ'],
    ['pt', 'n!', 'n!'],
    ['pt', 'x = 1 ∨ x = 2', 'x = 1 \\lor x = 2'],
    // Answer lines: joining words, sets, intervals and the empty set.
    ['en', 'x = 2 or x = 3', 'x = 2 \\text{ or } x = 3'],
    ['en', 'x = 2 and y = 3', 'x = 2 \\text{ and } y = 3'],
    ['pt', 'x = 2 ou x = 3', 'x = 2 \\text{ ou } x = 3'],
    ['pt', 'x = 2 e y = 3', 'x = 2 \\text{ e } y = 3'],
    ['pt', 'x = 2 ou', 'x = 2 \\text{ ou }'],
    ['en', 'color = 2', 'color = 2'],
    ['en', 'x = 2or x = 3', 'x = 2orx = 3'],
    ['pt', 'y = e^x', 'y = {e}^{x}'],
    ['pt', '2 e ^x = 2', '2{e}^{x} = 2'],
    ['pt', 'x = 2 e', 'x = 2e'],
    // Only the row's own words join: Spanish "y" is a letter elsewhere.
    ['es', 'x = 2 o x = 3', 'x = 2 \\text{ o } x = 3'],
    ['es', '2 y + 1 = 3', '2y + 1 = 3'],
    ['en', 'x = 2 ou x = 3', 'x = 2oux = 3'],
    ['pt', 'x = 2 ∨ x = 3', 'x = 2 \\lor x = 3'],
    ['en', 'x = 2 \\lor x = 3', 'x = 2 \\lor x = 3'],
    ['en', 'x = 2, x = 3', 'x = 2 ,\\; x = 3'],
    ['en', 'x ∈ {2, 3}', 'x \\in \\{2 ,\\; 3\\}'],
    ['pt', 'S = {2; 3}', 'S = \\{2 ;\\; 3\\}'],
    ['pt', 'x ∉ \\{2\\}', 'x \\notin \\{2\\}'],
    ['pt', 'S = ∅', 'S = \\emptyset'],
    ['pt', 'x ∈ ]−3, 3[', 'x \\in \\left]-3 ,\\; 3\\right['],
    ['pt', 'x ∈ [−3, 3[', 'x \\in \\left[-3 ,\\; 3\\right['],
    ['en', 'x ∈ [−3, 3)', 'x \\in \\left[-3 ,\\; 3\\right)'],
    ['en', 'x ∈ (−3, 3)', 'x \\in (-3 ,\\; 3)'],
    ['pt', 'x ∈ ]1/2, 3]', 'x \\in \\left]\\frac{1}{2} ,\\; 3\\right]'],
    ['en', 'no solution', '\\text{no solution}'],
    ['pt', 'sem solução', '\\text{sem solução}'],
    ['pt', 'Impossível', '\\text{Impossível}'],
    ['pt', 'xV = 2', '{x}_{V} = 2'],
    ['pt', '\\text{área} = 2', '\\text{área} = 2'],
    ['pt', 'ñ', '\\text{ñ}'],
    ['pt', '  ', ''],
  ])('in %s reads %j as %j', (row, line, latex) => {
    expect(typedToLatex(line, notationById(row))).toBe(latex);
  });

  // The words typed for ∈ and ∞ are the signs; a name holding the letters stays a name.
  it.each([
    ['en', 'x in {2, 3}', 'x \\in \\{2 ,\\; 3\\}'],
    ['en', 'x in (-inf, 4)', 'x \\in (-\\infty ,\\; 4)'],
    ['pt', 'x in ]-inf, 4[', 'x \\in \\left]-\\infty ,\\; 4\\right['],
    ['en', 'x ∈ [2, infinity)', 'x \\in \\left[2 ,\\; \\infty \\right)'],
    ['en', 'x IN (-INF, 0)', 'x \\in (-\\infty ,\\; 0)'],
    ['en', 'sin(x) = 0', '\\sin(x) = 0'],
    ['en', 'min = 2', 'min = 2'],
    ['en', 'infinite = 2', 'infinite = 2'],
    ['en', 'xin {2}', 'xin\\{2\\}'],
    ['en', 'in {2}', 'in\\{2\\}'],
    ['en', 'x = in', 'x = in'],
  ])('in %s reads the sign words of %j as %j', (row, line, latex) => {
    expect(typedToLatex(line, notationById(row))).toBe(latex);
  });

  it.each([
    ['x + (', 'x + ('],
    ['(]', '( ]'],
    ['x = {', 'x = \\{'],
    ['x^', 'x \\text{}'],
  ])('falls back to the flat form for %j', (line, latex) => {
    expect(typedToLatex(line, pt)).toBe(latex);
  });

  it('typesets every answer line in KaTeX', () => {
    const lines = ['x = 2 or x = 3', 'x ∈ {2, 3}', 'S = {2; 3}', 'S = ∅', 'x ∈ ]−3, 3[', 'x ∈ [−3, 3[', 'x ∈ ]1/2, 3]', 'sem solução'];
    for (const line of lines) expect(() => katex.renderToString(typedToLatex(line, pt), { throwOnError: true })).not.toThrow();
  });

  // What KaTeX draws: bars, not the letters a·b·s; a tilde between x and the
  // number; the base as the logarithm's subscript.
  it.each([
    ['abs(3x − 1)', ['<mo fence="true">∣</mo>'], ['<mi>a</mi>', '<mi>s</mi>']],
    ['x ~ 1.76', ['<mi>x</mi><mo>∼</mo><mn>1.76</mn>'], ['<mtext>']],
    ['log_10(x) = 3', ['<msub><mrow><mi>log</mi><mo>⁡</mo></mrow><mn>10</mn></msub>'], ['<mn>0</mn>']],
  ])('draws %j as typed', (line, drawn, absent) => {
    const mathml = katex.renderToString(typedToLatex(line, en), { throwOnError: true, output: 'mathml' });
    for (const part of drawn) expect(mathml).toContain(part);
    for (const part of absent) expect(mathml).not.toContain(part);
  });

  it('lists the letters of a line in order of first use', () => {
    expect(lettersOf('y = 2x + sen(x) - y·a')).toEqual(['y', 'x', 'a']);
  });
});

describe('convertTypedNotation', () => {
  it.each([
    ['sen(x) = 0,5', en, pt, 'sin(x) = 0.5'],
    ['(1; 2)', en, pt, '(1, 2)'],
    ['mdc(4; 6)', en, pt, 'gcd(4; 6)'],
    ['tg x + cotg x', fr, pt, 'tan x + cotan x'],
    ['sin(x) = 0.5', pt, en, 'sen(x) = 0,5'],
    ['(1, 2)', pt, en, '(1; 2)'],
    ['20% of 40', es, en, '20% de 40'],
    ['17 : 5 = 3, resto 2', en, pt, '17 : 5 = 3, remainder 2'],
    ['1\u202f000 + \\text{(sen)}', en, pt, '1,000 + \\text{(sen)}'],
    ['sen x', pt, pt, 'sen x'],
    ['x = 2 ou x = 3', en, pt, 'x = 2 or x = 3'],
    ['x = 2 and y = 3', pt, en, 'x = 2 e y = 3'],
    ['y = 2 e ^x', en, pt, 'y = 2 e ^x'],
  ])('converts %j', (line, to, from, expected) => {
    expect(convertTypedNotation(line, to, from)).toBe(expected);
  });
});

describe('localizing LaTeX and numbers', () => {
  it.each([
    ['\\operatorname{sen} x', en, '\\sin x'],
    ['\\operatorname{sen}x', en, '\\sin x'],
    ['\\operatorname{cosec} x', en, '\\csc x'],
    ['\\operatorname{cosec} x', enGB, '\\operatorname{cosec} x'],
    ['\\operatorname{mdc}(4 ;\\; 6)', en, '\\operatorname{gcd}(4 ,\\; 6)'],
    ['2{,}5 \\text{ de } 40', en, '2.5 \\text{ of } 40'],
    ['2{,}5', fr, '2{,}5'],
    ['3,\\ \\text{resto}\\ 2', en, '3,\\ \\text{remainder}\\ 2'],
    ['\\operatorname{sen} x', pt, '\\operatorname{sen} x'],
  ])('localizeLatex(%j)', (latex, row, expected) => {
    expect(localizeLatex(latex, row)).toBe(expected);
  });

  it('localizes decimals, separators and digit groups', () => {
    expect(localizeNumbers('(2,5;  1\u202f000)', en)).toBe('(2.5, 1,000)');
    expect(localizeNumbers('(2,5; 1)', fr)).toBe('(2,5 ; 1)');
  });
});

describe('plain text and brackets', () => {
  it('reads LaTeX as plain text', () => {
    expect(latexToPlain('\\sqrt{x} \\cdot \\pi - 1 \\le \\infty')).toBe('√(x) × π − 1 ≤ ∞');
    expect(latexToPlain('\\left(a\\,b\\right)·2')).toBe('(a b) × 2');
  });

  it.each([
    ['(]', true],
    ['((', true],
    ['\\{x\\}', false],
    ['[(x)]{}', false],
    [')', true],
  ])('hasUnbalancedBrackets(%j) is %s', (text, expected) => {
    expect(hasUnbalancedBrackets(text)).toBe(expected);
  });
});
