import { describe, expect, it } from 'vitest';
import catalogueSource from '../../../core/slips/catalogue.cpp?raw';
import type { TextSegments } from '../math/marked';
import { SLIP_CODES, ruleToRemember, slipTexts, slipWords, slipWordsFor, slotsOf, type SlipValues } from './slips';

const languages = ['en', 'en-GB', 'pt'] as const;
const cases = languages.flatMap((language) => SLIP_CODES.map((code) => [language, code] as const));

// Text members must never show a template mark or a missing value.
function expectClean(segments: TextSegments) {
  expect(segments.length).toBeGreaterThan(0);
  for (const segment of segments) {
    if ('text' in segment) expect(segment.text).not.toMatch(/[{}$]|undefined|null/);
    else expect(segment.math).not.toMatch(/undefined|null|[«»]/);
  }
}

// The slots whose values choose among the templates of a text.
function choosingSlots(template: string | Readonly<Record<string, string>>): string[] {
  return typeof template === 'string' ? [] : Object.keys(template).flatMap((key) => (key ? [key.split('=')[0]] : []));
}

// Segments back as one line: formulas between dollars.
const oneLine = (segments: TextSegments) => segments.map((s) => ('text' in s ? s.text : `$${s.math}$`)).join('');

// The words between the values, one ellipsis for each value.
const wording = (segments: TextSegments) => segments.map((s) => ('text' in s ? s.text : '…')).join('');

// Values that answer every slot with its own number and remember what was read.
function sampleValues() {
  const read = new Map<string, string>();
  const values = new Proxy({} as SlipValues, {
    get(_, name) {
      if (typeof name !== 'string') return undefined;
      if (!read.has(name)) read.set(name, String(701 + read.size));
      return read.get(name);
    },
  });
  return { values, read };
}

describe('slip words', () => {
  it('holds each catalogue code of the core exactly once', () => {
    const catalogue = [...catalogueSource.matchAll(/^\s+"([a-z-]+)",\s+\/\/ \d+$/gm)].map((m) => m[1]);
    expect(catalogue.length).toBeGreaterThan(70);
    expect(catalogue.filter((code) => !(SLIP_CODES as readonly string[]).includes(code))).toEqual([]);
    expect(new Set(SLIP_CODES).size).toBe(87);
  });

  it.each(cases)('%s %s: title, rule and reminder read without values', (language, code) => {
    const entry = slipWords[language][code];
    expect(entry.title.trim()).not.toBe('');
    expectClean(entry.rule());
    if (entry.remind) expectClean(entry.remind());
  });

  it.each(cases)('%s %s: the fact shows every value it reads', (language, code) => {
    const { values, read } = sampleValues();
    const fact = slipWords[language][code].fact(values);
    expectClean(fact);
    expect(read.size).toBeGreaterThan(0);
    const math = fact.flatMap((s) => ('math' in s ? [s.math] : [])).join(' ');
    // A slot that only chooses the text is not shown.
    const choosing = choosingSlots(slipTexts[language][code][1]);
    for (const [name, sample] of read) if (!choosing.includes(name)) expect(math).toContain(sample);
  });

  it.each(SLIP_CODES)('%s: every language reads the same values', (code) => {
    const english = new Set(slotsOf(slipTexts.en[code][1]));
    expect(new Set(slotsOf(slipTexts.pt[code][1]))).toEqual(english);
    expect(new Set(slotsOf(slipTexts['en-GB'][code][1]))).toEqual(english);
  });

  it('falls back to the rule when a value of the fact is missing', () => {
    const entry = slipWords.en['moved-keeps-sign'];
    expect(entry.fact({})).toEqual(entry.rule());
    expect(entry.fact({ term: '3x' })).toEqual([
      { text: 'You moved ' },
      { math: '3x' },
      { text: ' to the other side without changing its sign.' },
    ]);
  });

  it('adds the known square to the rule of minus-square, only with every value', () => {
    const plain = slipWords.en['minus-square'].rule();
    const known = slipWords.en['minus-square'].rule({ a: '3', square: '9' });
    expect(known.slice(0, plain.length)).toEqual(plain);
    expect(known.slice(plain.length)).toEqual([{ text: ' So ' }, { math: '-{3}^{2}=-{9}' }, { text: '.' }]);
    expect(slipWords.en['minus-square'].rule({ square: '9' })).toEqual(plain);
  });

  const byFormula = 'The vertex, and the axis of symmetry through it, lie at $x=-\\frac{b}{2a}$: keep the minus in front.';
  const byVertexForm = 'In $y=a(x-h)^{2}+k$ the vertex is $(h, k)$: $(x-3)^{2}$ gives $h=3$.';
  // Each row holds the values that one detector of the code sends.
  it.each([
    ['en', 'term-not-multiplied', { k: '2', left: '3', form: 'bracket', place: '2(x + 3)' }, 'When you multiply out a bracket, multiply every term inside it by the factor in front: $k(a+b)=ka+kb$.'],
    ['en', 'term-not-multiplied', { k: '2', left: '3', form: 'equation', place: '3' }, 'When you multiply both sides of an equation, multiply every term, including the terms without fractions.'],
    ['pt', 'term-not-multiplied', { k: '2', left: '3', form: 'bracket', place: '2(x + 3)' }, 'Ao desembaraçar de parênteses, multiplica todos os termos lá dentro pelo fator da frente: $k(a+b)=ka+kb$.'],
    ['pt', 'term-not-multiplied', { k: '2', left: '3', form: 'equation', place: '3' }, 'Ao multiplicar os dois membros de uma equação, multiplica todos os termos, também os que não têm frações.'],
    ['en', 'part-not-raised', { raised: 'x', left: '2', form: 'product', place: '(2x)^2' }, 'A power of a product raises every factor: $(ab)^{n}=a^{n}b^{n}$.'],
    ['en', 'part-not-raised', { raised: 'x', left: '3', form: 'fraction', place: '(x/3)^2' }, 'A power of a fraction raises the numerator and the denominator: $\\left(\\frac{a}{b}\\right)^{n}=\\frac{a^{n}}{b^{n}}$.'],
    ['en', 'minus-times-minus', { a: '-2', b: '-3', product: '6', op: 'times', place: '(-2)·(-3)' }, 'The product of two negative numbers is positive.'],
    ['en', 'minus-times-minus', { a: '-6', b: '-3', product: '2', op: 'divide', place: '(-6)/(-3)' }, 'The quotient of two negative numbers is positive.'],
    ['en', 'slope-sign', { rise: '7 - 3', run: '5 - 1', slope: '(7 - 3)/(5 - 1)', wrong: '(7 - 3)/(1 - 5)' }, 'Subtract in the same order above and below the fraction: $m=\\frac{y_{2}-y_{1}}{x_{2}-x_{1}}$.'],
    ['en', 'slope-sign', { m: '2', b: '1', line: 'y = 2x + 1', wrong: 'y = -2x + 1' }, 'A line that goes down from left to right has a negative slope.'],
    ['en', 'vertex-sign', { function: 'x^2 - 6x + 5', a: '1', vertex: '(3;-4)', drawn: 'x^2 + 6x + 5' }, byVertexForm],
    ['en', 'vertex-sign', { vertex: '-(-6)/(2·1)', wrong: '(-6)/(2·1)' }, byFormula],
    ['en', 'vertex-sign', { axis: 'x=-3' }, byFormula],
    ['en', 'vertex-sign', { asked: '(2;1)', marked: '(-2;1)' }, byFormula],
  ] as const)('%s %s with %j: the rule fits where the slip was found', (language, code, values, rule) => {
    expect(oneLine(slipWords[language][code].rule(values))).toBe(rule);
  });

  it.each([
    ['part-not-raised', { raised: 'x', left: '3', form: 'fraction', wrong: 'x^2/3', right: 'x^2/9' }, 'You raised only part of the fraction: … instead of ….'],
    ['part-not-raised', { raised: 'x', left: '2', form: 'product', wrong: '2x^3', right: '8x^3' }, 'You raised only part of the product: … instead of ….'],
    ['minus-times-minus', { op: 'divide', wrong: '-2', right: '2' }, 'You wrote …, but the quotient of two negative numbers is positive: ….'],
    ['quotient-reversed', { equation: '2x + 3=0', given: '-2/3', value: '-3/2', unknown: 'x' }, 'You divided the wrong way round in …: … instead of ….'],
  ] as const)('%s with %j: the fact fits where the slip was found', (code, values, fact) => {
    expect(wording(slipWords.en[code].fact(values))).toBe(fact);
  });

  // The values the marker sends for a periodic answer cut to some values: it
  // names what was lost and nothing kept, its alternatives joined by the
  // language's "or".
  it.each([
    ['en', { kept: 'x = 30°', lost: 'x=150°+k·360°', among: 'x=30°+k·360°', how: 'both' }, 'You kept $x = 30^\\circ$ and lost the solution $x = 150^\\circ + k \\times 360^\\circ$, and the other solutions of $x = 30^\\circ + k \\times 360^\\circ$.'],
    ['pt', { kept: 'x = π', among: 'x=kπ', how: 'others' }, 'Ficaste com $x = \\pi$ e perdeste as outras soluções de $x = k\\pi$.'],
    ['en', { kept: 'x = 0', lost: 'x=π/3+2kπ∨x=5π/3+2kπ' }, 'You kept $x = 0$ and lost the solution $x = \\frac{\\pi }{3} + 2k\\pi$ or $x = \\frac{5\\pi }{3} + 2k\\pi$.'],
    ['pt', { kept: 'x = 0', lost: 'x=π/3+2kπ∨x=5π/3+2kπ' }, 'Ficaste com $x = 0$ e perdeste a solução $x = \\frac{\\pi }{3} + 2k\\pi$ ou $x = \\frac{5\\pi }{3} + 2k\\pi$.'],
  ] as const)('%s solution-lost with %j names only what was lost', (language, values, fact) => {
    expect(oneLine(slipWords[language]['solution-lost'].fact(values))).toBe(fact);
  });

  it('ends every table of templates with the key that always holds', () => {
    const tables = languages.flatMap((language) =>
      SLIP_CODES.flatMap((code) => slipTexts[language][code].slice(1, 3).filter((t) => typeof t !== 'string')),
    );
    expect(tables.length).toBeGreaterThan(0);
    for (const table of tables) expect(Object.keys(table as object).at(-1)).toBe('');
  });

  it.each([
    ['moved-keeps-sign', 'remind'],
    ['minus-lost', 'rule'],
  ] as const)('ruleToRemember of %s gives its %s', (code, member) => {
    const entry = slipWords.pt[code];
    expect(ruleToRemember(slipWords.pt, code)).toEqual(member === 'remind' ? entry.remind?.() : entry.rule());
  });

  it('remembers nothing for an unknown code', () => {
    expect(ruleToRemember(slipWords.en, 'no-such-slip')).toBeNull();
  });

  it.each([
    ['en', 'en'],
    ['en-GB', 'en-GB'],
    ['pt-BR', 'pt'],
    ['fr-FR', 'en'],
  ] as const)('the word table %s takes the %s slip words', (tableName, language) => {
    expect(slipWordsFor(tableName)).toBe(slipWords[language]);
  });
});
