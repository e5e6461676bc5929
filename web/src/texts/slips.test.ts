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
    expect(new Set(SLIP_CODES).size).toBe(84);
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
    for (const sample of read.values()) expect(math).toContain(sample);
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
