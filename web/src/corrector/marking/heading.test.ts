import { describe, expect, it } from 'vitest';
import type { TextSegments } from '../../math/marked';
import { correctorWordsFor } from '../../texts/corrector-words';
import { slipWordsFor } from '../../texts/slips';
import { exerciseList, pageHeading, pageStrip } from './heading';
import { ln, marking } from './fixtures';
import type { Marking } from './record';

const en = correctorWordsFor('en').markingWords;
const pt = correctorWordsFor('pt-BR').markingWords;
const plain = (parts: TextSegments) => parts.map((p) => ('text' in p ? p.text : p.math)).join('');

const start = ln('2x + 1 = 5', 'given', { thread: 0 });
const one = (code: string, lines: ReturnType<typeof ln>[], verdict: Record<string, unknown> = {}) =>
  marking([{ code, lines }], { code, ...verdict });

// x² − 5x + 6 = 0 split into two cases on line 2, and only x = 2 followed.
const lostRoot = {
  kind: 'root-lost',
  line: 1,
  right: 'x=2 ∨ x=3',
  symbol: 'x',
  values: { equation: '(x − 2)(x − 3) = 0', kept: '2', lost: '3', place: '(x − 2)(x − 3) = 0' },
};
const splitLines = [ln('x² − 5x + 6 = 0', 'given'), ln('(x − 2)(x − 3) = 0', 'ok'), ln('x − 2 = 0', 'ok'), ln('x = 2', 'ok')];
const rootLostVerdict = { line: 1, checked: 3, right: 3, wrong: 0, unchecked: 0, firstUnchecked: null, returnsAt: null, lost: lostRoot };

// √(t + 3) ≤ 4 squared unchecked on line 2, and the answer drawn from it.
const restingLines = [
  ln('√(t + 3) ≤ 4', 'given', { thread: 0 }),
  ln('t + 3 ≤ 16', 'unjudged', { code: 'root_unavailable', thread: 1 }),
  ln('t ≤ 13', 'ok', { against: 1, thread: 1, restsOn: 1 }),
];
const restingVerdict = { checked: 1, unchecked: 1, firstUnchecked: { line: 1, code: 'root_unavailable' } };

describe('the heading of a marked page', () => {
  const cases: Array<[string, Marking, string, string]> = [
    ['no lines', marking([], { code: 'empty' }), 'I found no lines of mathematics in this photograph.', 'One exercise per page and good light help me read.'],
    [
      'nothing checked',
      one('none_checked', [start, ln('2x = 4', 'unjudged', { code: 'degree_unavailable' })], { firstUnchecked: { line: 1, code: 'degree_unavailable' }, unchecked: 1 }),
      "I can't check this page yet.",
      'So far I check equations up to degree 12, and up to degree 2 when their solutions may be complex.',
    ],
    ['a lone given line', one('none_checked', [start]), 'I only have the first line.', 'It stays as the starting point. I check from the next line on.'],
    ['clean, one step', one('clean', [start, ln('2x = 4', 'ok', { thread: 0, against: 0 })], { checked: 1 }), 'I found no mistakes.', 'I checked 1 step, and it is right.'],
    ['clean, three steps', one('clean', [start], { checked: 3 }), 'I found no mistakes.', 'I checked the 3 steps, and they are all right.'],
    [
      'the answer holds',
      one('answer_holds', [start, ln('2x = 4', 'ok'), ln('2y = 4', 'unjudged', { code: 'letter_changed' }), ln('x = 2', 'ok', { problem: true })], {
        checked: 2,
        unchecked: 1,
        firstUnchecked: { line: 2, code: 'letter_changed' },
      }),
      'The answer solves the equation.',
      "I checked 2 of the 3 steps, and they are right. The letter changed from the line above. I don't compare lines written in different letters.",
    ],
    [
      'the result holds after one step',
      one('result_holds', [start, ln('2x = 4', 'ok'), ln('x = (2', 'unjudged', { code: 'general' })], { checked: 1, unchecked: 1, firstUnchecked: { line: 2, code: 'general' } }),
      'The result is right.',
      "I checked 1 of the 2 steps, and it is right. A parenthesis is left open. As it is, I can't check it.",
    ],
    [
      'clean in part',
      one('clean_in_part', [start, ln('2x = 4 +', 'unjudged'), ln('2x = 4', 'ok'), ln('x = 2', 'ok')], { checked: 2, unchecked: 1, firstUnchecked: { line: 1, code: 'general' } }),
      'I found no mistakes in what I checked.',
      "I checked 2 steps, from line 3 on, and they are right. I couldn't check line 2, so I can't say whether the result is right.",
    ],
    [
      'an answer resting on a line left unchecked',
      one('answer_unchecked', restingLines, restingVerdict),
      'The answer was not checked against the problem.',
      'It follows from line 2, which Kelvra could not check. So far I only work out square roots of numbers, and not here.',
    ],
    [
      'an answer put into the problem, no other solution looked for',
      one('answer_unsought', [ln('ln(t) + t = 1', 'given', { thread: 0 }), ln('t = 1', 'ok', { against: 0, thread: 1, substituted: true, approximate: true, unsought: true })], { checked: 1 }),
      "The answer solves the equation, but I didn't look for other solutions.",
      'I checked it approximately, by putting its values into line 1. Kelvra did not look for other solutions.',
    ],
    [
      'a carried mistake',
      one('fault_carried', [start, ln('2x = 6', 'wrong', { against: 0 }), ln('x = 3', 'ok', { carried: true })], { line: 1, checked: 2 }),
      'The mistake is on line 2.',
      'The next steps are right, but they come from that mistake. So the result is wrong.',
    ],
    [
      'a mistake in the last step',
      one('fault_last', [start, ln('2x = 4', 'ok'), ln('x = 3', 'wrong')], { line: 2, checked: 2 }),
      'The mistake is on line 3.',
      'The lines above are right. The mistake is in the last step.',
    ],
    [
      'a mistake in the last step, some lines unchecked',
      one('fault_last', [start, ln('2x = 4 +', 'unjudged'), ln('x = 3', 'wrong')], { line: 2, checked: 1, unchecked: 1 }),
      'The mistake is on line 3.',
      'The lines above that I checked are right. The mistake is in the last step.',
    ],
    ['a wrong first line', one('fault_last', [ln('2x = 5', 'wrong', { problem: false })], { line: 0, checked: 1 }), 'The mistake is on line 1.', 'It is the first line of the page: the mistake is right at the start.'],
    [
      'a mistake a check disproves',
      one('fault_last', [ln('12 : 4 = 2', 'wrong'), ln('2 × 4 = 8', 'given', { proof: { of: 0, confirms: false, gives: '8', expected: '12' } })], { line: 0, checked: 1 }),
      'The mistake is on line 1.',
      "Line 2 is the check of line 1. It doesn't agree, and that is how the slip came to light.",
    ],
    [
      'a mistake left behind',
      one('fault_returned', [start, ln('2x = 6', 'wrong'), ln('2x = 4', 'ok', { returns: true, against: 0 })], { line: 1, returnsAt: 2, checked: 2 }),
      'The mistake stayed on line 2.',
      'Line 3 is worth the same as line 1 again, and from there down it is right.',
    ],
    [
      'a mistake left behind in a system',
      one('fault_returned', [start, ln('x = 6', 'wrong'), ln('x = 2', 'ok', { returns: true, system: true })], { line: 1, returnsAt: 2, checked: 2 }),
      'The mistake stayed on line 2.',
      'Line 3 is true again for the solution of the system, and from there down it is right.',
    ],
    [
      'two mistakes',
      one('faults', [start, ln('2x = 6', 'wrong', { against: 0 }), ln('x = 3', 'ok'), ln('x = 4', 'wrong')], { line: 1, checked: 3 }),
      'There are mistakes on lines 2 and 4.',
      "Start with line 2: It doesn't say the same as line 1.",
    ],
    [
      'one mistake with checked lines after it',
      one('faults', [start, ln('2x = 6', 'wrong', { against: 0 }), ln('y = 1', 'ok', { thread: 2 })], { line: 1, checked: 2 }),
      'There are mistakes on line 2.',
      "Start with line 2: It doesn't say the same as line 1.",
    ],
    [
      'a wrong drawn point',
      one('fault_last', [start, ln('A(2, 3)', 'wrong', {}, { kind: 'drawn', name: 'A', row: 1 })], { line: 1, checked: 1 }),
      'The mistake is at the point A.',
      'The lines above are right. The mistake is in the last step.',
    ],
    [
      'a wrong drawn line',
      one('fault_carried', [start, ln('y = 2x + 1', 'wrong', {}, { kind: 'drawn', row: 1 }), ln('x = 1', 'ok', { carried: true })], { line: 1, checked: 2 }),
      'The mistake is in the line y = 2x + 1.',
      'The next steps are right, but they come from that mistake. So the result is wrong.',
    ],
    [
      'a wrong drawn curve',
      one('fault_last', [start, ln('y = x^2 - 1', 'wrong', {}, { kind: 'drawn', row: 1 })], { line: 1, checked: 1 }),
      'The mistake is in the curve.',
      'The lines above are right. The mistake is in the last step.',
    ],
    [
      'a root lost',
      one('root_lost', splitLines, rootLostVerdict),
      'x = 3 was lost.',
      'Every step is right, but from line 2 on only x = 2 is followed. The answer is x = 2 \\lor x = 3.',
    ],
    ['a root lost, sent without the root', one('root_lost', splitLines, { ...rootLostVerdict, lost: null }), "I can't check this page yet.", ''],
    ['an unknown code', one('something_new', [start]), "I can't check this page yet.", ''],
  ];

  it.each(cases)('%s', (_, page, title, explanation) => {
    const heading = pageHeading(page, en, slipWordsFor('en'));
    expect(heading.title).toBe(title);
    expect(plain(heading.explanation)).toBe(explanation);
  });

  it('says in Portuguese that the answer rests on a line left unchecked', () => {
    const heading = pageHeading(one('answer_unchecked', restingLines, restingVerdict), pt, slipWordsFor('pt-BR'));
    expect(heading.title).toBe('A resposta não foi conferida com o problema.');
    expect(plain(heading.explanation)).toMatch(/^Vem da linha 2, que a Kelvra não conseguiu conferir\. /);
  });

  it('names the exercise on a page of several', () => {
    const page = (code: string, exercise: number, firstLabel = '') =>
      marking(
        [
          { label: firstLabel, code: 'clean', lines: [start, ln('2x = 4', 'ok')] },
          { label: 'b)', code, lines: [start, ln('2x = 4', 'unjudged', { code: 'value_unavailable' }), ln('x = 3', 'wrong')] },
        ],
        { code, exercise, line: code === 'clean' ? null : 2, checked: 1, unchecked: 1, firstUnchecked: { line: 1, code: 'value_unavailable' } },
      );
    const cases: Array<[Marking, typeof en, string]> = [
      [page('fault_last', 1), en, 'In exercise b, the mistake is on line 5.'],
      [page('fault_last', 1), pt, 'No exercício b, o erro está na linha 5.'],
      [page('clean', 0), en, 'At the start of the page, I found no mistakes.'],
      [page('clean', 0, '1.'), en, 'In exercise 1, I found no mistakes.'],
      [page('none_checked', 0), en, "I can't check the start of the page yet."],
      [page('none_checked', 1), en, "I can't check exercise b yet."],
      [page('none_checked', 1), pt, 'Ainda não consigo conferir o exercício b.'],
    ];
    for (const [marked, words, title] of cases) {
      const heading = pageHeading(marked, words, slipWordsFor('en'));
      expect(heading.title).toBe(title);
      expect(heading.eyebrow).toBe(words === en ? 'Your page · 2 exercises' : 'A tua página · 2 exercícios');
    }
    // Lines left unchecked on a page with a mistake get a quiet line.
    expect(pageHeading(page('fault_last', 1), en, slipWordsFor('en')).quiet).toBe('1 line was left unchecked.');
    expect(pageHeading(page('fault_last', 1), pt, slipWordsFor('pt')).quiet).toBe('1 linha ficou por conferir.');
  });

  it.each([
    [en, 'x = 3 was lost.', 'Every step is right, but from line 2 on only ', ' is followed. The answer is ', 'In exercise b, x = 3 was lost.'],
    [pt, 'Perdeu-se x = 3.', 'Todos os passos estão certos, mas a partir da linha 2 só se segue ', '. A resposta é ', 'No exercício b, perdeu-se x = 3.'],
  ])('names the root lost, with the answer set as mathematics (%#)', (words, title, before, between, inExercise) => {
    const heading = pageHeading(one('root_lost', splitLines, rootLostVerdict), words, slipWordsFor('en'));
    expect(heading).toMatchObject({ title, tick: false, quiet: null });
    expect(heading.explanation).toEqual([{ text: before }, { math: 'x = 2' }, { text: between }, { math: 'x = 2 \\lor x = 3' }, { text: '.' }]);
    const second = marking(
      [
        { code: 'clean', lines: [start, ln('2x = 4', 'ok')] },
        { label: 'b)', code: 'root_lost', lost: lostRoot, lines: splitLines },
      ],
      { code: 'root_lost', exercise: 1, ...rootLostVerdict },
    );
    expect(pageHeading(second, words, slipWordsFor('en')).title).toBe(inExercise);
  });

  it('says so when the page holds only statements, and ticks a clean page', () => {
    const statements = marking(
      [
        { label: 'a)', statement: { solvable: true }, code: 'none_checked', lines: [start] },
        { label: 'b)', statement: { solvable: false }, code: 'none_checked', lines: [ln('3x = 9', 'given')] },
      ],
      { code: 'none_checked' },
    );
    const heading = pageHeading(statements, en, slipWordsFor('en'));
    expect([heading.title, plain(heading.explanation), heading.tick]).toEqual([
      'This page has only statements.',
      "Choose one and solve it with me: I'll check each line you write.",
      false,
    ]);
    expect(pageHeading(one('clean', [start, ln('2x = 4', 'ok')], { checked: 1 }), en, slipWordsFor('en'))).toMatchObject({
      tick: true,
      quiet: null,
      eyebrow: 'Your page · 2 lines',
    });
  });
});

describe('the strip counts', () => {
  it.each([
    ['all right: the marks say it all', [start, ln('a', 'ok'), ln('b', 'ok')], null],
    [
      'wrong, carried, right, open',
      [start, ln('a', 'ok'), ln('b', 'wrong'), ln('c', 'ok', { carried: true }), ln('d', 'ok', { carried: true }), ln('e', 'unjudged')],
      '1 wrong step · 2 right, but from the mistake · 1 right · 1 not checked',
    ],
    ['right and open', [start, ln('a', 'ok'), ln('b', 'ok'), ln('c', 'unjudged')], '2 right steps · 1 not checked'],
    [
      'a check that does not agree',
      [ln('a', 'wrong'), ln('b', 'given', { proof: { of: 0, confirms: false, gives: '8', expected: '12' } })],
      "1 wrong step · 1 check that doesn't agree",
    ],
  ])('%s', (_, lines, counts) => {
    const strip = pageStrip(one('faults', lines), en);
    expect(strip.counts).toBe(counts);
    expect(strip.segments.reduce((n, s) => n + s.length, 0)).toBe(lines.length);
  });
});

describe('the exercise list', () => {
  it('gives each exercise its state', () => {
    const twoNames = { code: 'needs_context', witness: { values: [{ symbol: 'a' }, { symbol: 'b' }] } };
    const page = marking([
      { label: 'a)', code: 'fault_last', lines: [start, ln('x = 3', 'wrong')] },
      { label: 'b)', code: 'faults', lines: [start, ln('x = 3', 'wrong'), ln('x = 1', 'ok'), ln('x = 4', 'wrong')] },
      { label: 'c)', code: 'clean', lines: [start, ln('x = 2', 'ok')] },
      { label: 'd)', code: 'result_holds', lines: [start, ln('x = 2', 'ok'), ln('y', 'unjudged')] },
      { label: 'e)', code: 'none_checked', lines: [start, ln('a + b = 2', 'unjudged', twoNames)] },
      { label: 'f)', code: 'none_checked', lines: [start, ln('y', 'unjudged')] },
      { label: 'g)', statement: { solvable: true }, code: 'none_checked', lines: [start] },
      { label: 'h)', code: 'empty', lines: [] },
      { label: 'i)', code: 'root_lost', lost: lostRoot, lines: splitLines },
    ]);
    expect(exerciseList(page, en).map((e) => [e.name, e.mark, e.state])).toEqual([
      ['a', 'wrong', '1 mistake, on line 2'],
      ['b', 'wrong', '2 mistakes, on lines 4 and 6'],
      ['c', 'right', 'No mistakes'],
      ['d', 'open', 'No mistakes in what I checked'],
      ['e', 'open', 'Still to check: 2 variables'],
      ['f', 'open', 'Not checked yet'],
      ['g', null, 'Statement'],
      ['i', 'right', 'x = 3 was lost'],
    ]);
    expect(exerciseList(page, pt).at(-1)?.state).toBe('Perdeu-se x = 3');
    expect(exerciseList(one('clean', [start]), en)).toEqual([]);
  });
});
