import { describe, expect, it } from 'vitest';
import type { TextSegments } from '../../math/marked';
import { correctorWordsFor } from '../../texts/corrector-words';
import { slipWordsFor } from '../../texts/slips';
import { pageHeading } from './heading';
import { lineNumbers } from './numbering';
import { ln, marking, type LineSpec } from './fixtures';
import { exerciseRows } from './rows';

const en = correctorWordsFor('en').markingWords;
const pt = correctorWordsFor('pt-BR').markingWords;
const plain = (parts: TextSegments | null) => (parts === null ? null : parts.map((p) => ('text' in p ? p.text : p.math)).join(''));
const rowsOf = (lines: LineSpec[], learningHelp = true, words = en) =>
  exerciseRows(marking([{ code: 'faults', lines }], { code: 'faults' }), 0, words, slipWordsFor(words === en ? 'en' : 'pt'), learningHelp).rows;
const notes = (lines: LineSpec[]) => rowsOf(lines).map((r) => plain(r.note));
const start = ln('2x + 1 = 5', 'given', { thread: 0 });

describe('line numbers', () => {
  it('gives the drawn lines of one written row one number', () => {
    const drawn = (text: string, row: number) => ln(text, 'ok', {}, { kind: 'drawn', row });
    const page = marking([
      { lines: [ln('y = 2x', 'given', {}, { row: 0 }), drawn('A(0, 0)', 1), drawn('B(1, 2)', 1), drawn('y = 2x', 1)] },
      { lines: [drawn('C(2, 4)', 2), ln('x = 2', 'ok', {}, { row: 3 }), drawn('D(2, 4)', 3)] },
    ]);
    expect(lineNumbers(page)).toEqual([
      [1, 2, 2, 2],
      [3, 4, 4],
    ]);
    // The eyebrow counts the drawing once.
    expect(pageHeading(marking([page.exercises[0] as never]), en, slipWordsFor('en')).eyebrow).toBe('Your page · 1 line · 1 drawing');
  });
});

describe('threads, lanes and connectors', () => {
  it('draws the working after a mistake on the second lane until it returns', () => {
    const rows = rowsOf([
      start,
      ln('2x = 4', 'ok', { thread: 0, against: 0 }),
      ln('x = 3', 'wrong', { thread: 0, against: 1 }),
      ln('3 = 3', 'ok', { thread: 0, carried: true }),
      ln('x = 2', 'ok', { thread: 0, returns: true, against: 1 }),
      ln('x = 2: 2·2 + 1 = 5', 'ok', {}, { kind: 'check' }),
      ln('so 2', 'ok'),
    ]);
    expect(rows.map((r) => [r.thread, r.lane, r.above])).toEqual([
      [0, 1, null],
      [0, 1, 'line'],
      [0, 1, 'line'],
      [0, 2, 'branch'],
      [0, 1, 'line'],
      [null, 1, null],
      [0, 1, null],
    ]);
    expect(rows.map((r) => r.below)).toEqual(['line', 'line', 'branch', 'line', null, null, null]);
  });

  it('dashes the join to a line with no thread of its own, and lets a check on the second lane follow it', () => {
    const rows = rowsOf([
      start,
      ln('2x = 4', 'wrong', { thread: 0 }),
      ln('x = 2', 'ok', { carried: true }),
      ln('x = 2: 5 = 5', 'ok', { chain: [{ member: '5', value: '5', right: true, expected: '5' }] }),
    ]);
    expect(rows.map((r) => [r.thread, r.lane, r.above])).toEqual([
      [0, 1, null],
      [0, 1, 'line'],
      [0, 2, 'dashed'],
      [null, 2, null],
    ]);
  });

  it('sets a side calculation apart only while the main working goes on after it', () => {
    const exercise = (tail: LineSpec[]) =>
      exerciseRows(
        marking([{ lines: [start, ln('2x = 4', 'ok', { thread: 0 }), ln('4 : 2', 'given', { thread: 2 }), ln('2', 'ok', { thread: 2 }), ...tail] }]),
        0,
        en,
        slipWordsFor('en'),
        true,
      );
    const withMain = exercise([ln('x = 2', 'ok', { thread: 0 })]);
    expect(withMain.blocks.map((b) => [b.aside, b.rows.map((r) => r.index)])).toEqual([
      [false, [0, 1]],
      [true, [2, 3]],
      [false, [4]],
    ]);
    // No connector crosses the aside's edges.
    expect(withMain.rows.map((r) => r.above)).toEqual([null, 'line', null, 'line', null]);
    expect(exercise([]).blocks.map((b) => b.aside)).toEqual([false]);
  });

  it('follows a case to the thread of its line, and puts a point or a formula on the main thread', () => {
    const rows = rowsOf([
      start,
      ln('(x - 1)(x - 2) = 0', 'given', { thread: 1 }),
      ln('x - 1 = 0', 'ok', { case: 1 }),
      ln('x - 2 = 0', 'ok', { case: 2 }),
      ln('A(1, 0)', 'ok', { thread: 1 }, { name: 'A' }),
      ln('A = πr²', 'given', { thread: 5, formula: { name: 'circle_area' } }),
      ln('A = 4π', 'ok', { thread: 5 }),
    ]);
    expect(rows.map((r) => r.thread)).toEqual([0, 1, 1, 1, 0, 0, 0]);
    expect(rows.map((r) => r.chip && [r.chip.text, r.chip.link])).toEqual([
      null,
      null,
      ['one of the cases of line 2', false],
      ['one of the cases of line 3', false],
      null,
      null,
      null,
    ]);
  });
});

// The witness as the marker sends it: exact rationals, and on a line of a
// system every letter of the point.
const r = (numerator: number, denominator = 1) => ({ numerator: String(numerator), denominator: String(denominator) });
const point = (x: ReturnType<typeof r>, y: ReturnType<typeof r>) => [
  { symbol: 'x', value: x },
  { symbol: 'y', value: y },
];

describe('the witness under a line', () => {
  const system = ln('2x + y = 5, x − y = 1', 'given', { thread: 0, system: true });
  const wrongInSystem = (text: string, witness: Record<string, unknown>, more: Record<string, unknown> = {}) =>
    ln(text, 'wrong', { thread: 0, system: true, witness, ...more });
  const swapped = { symbol: 'x', value: r(2), values: point(r(2), r(1)), above: { holds: true }, here: { holds: false } };
  // x = 5 after x²/(x − 5) = 25/(x − 5): line 1 has no value there.
  const excluded = {
    symbol: 'x',
    value: r(5),
    above: { left: null, right: null, residual: null, undefined: true },
    here: { left: r(25), right: r(25), residual: r(0) },
  };
  const quotient = ln('x²/(x − 5) = 25/(x − 5)', 'given', { thread: 0 });
  const answer = ln('x = −5', 'ok', { thread: 0, against: 0 });

  it.each([
    [
      'a wrong step of a system that carries one equation: the whole point',
      'en',
      [system, wrongInSystem('3x = 7, x − y = 1', swapped)],
      'For x = 2 and y = 1 the system is true, but this line is not.',
    ],
    [
      'the same in Portuguese',
      'pt',
      [system, wrongInSystem('3x = 7; x − y = 1', swapped)],
      'Para x = 2 e y = 1 o sistema é verdadeiro, mas esta linha não.',
    ],
    [
      'a line that says less than the system: true at a point the system is not',
      'en',
      [system, wrongInSystem('2x + y = 5, 4x + 2y = 10', { ...swapped, value: r(5, 2), values: point(r(5, 2), r(0)), above: { holds: false }, here: { holds: true } })],
      'For x = \\frac{5}{2} and y = 0 this line is true, but the system is not.',
    ],
    [
      'a single equation weighed by its residual at the system\'s solution',
      'pt',
      [system, wrongInSystem('x = 3', { ...swapped, here: { left: r(2), right: r(3), residual: r(-1) } })],
      'Para x = 2 e y = 1 o sistema é verdadeiro, mas esta linha não.',
    ],
    [
      'a swapped pair says its slip, which names the right pair',
      'en',
      [system, wrongInSystem('x = 1, y = 2', swapped, { slip: { kind: 'coordinates-swapped', values: { asked: '(2;1)', marked: '(1;2)' }, right: '(2;1)' } })],
      plain(slipWordsFor('en')['coordinates-swapped'].fact({ asked: '(2;1)', marked: '(1;2)', right: '(2;1)', wrong: 'x = 1, y = 2' })),
    ],
    [
      'a wrong line against a line above, its value an exact rational, every letter of it',
      'en',
      [start, ln('2x = 6', 'wrong', { against: 0, witness: { symbol: 'x', value: r(3), values: point(r(3), r(1)), solves: 'here' } })],
      "It doesn't say the same as line 1. x = 3 ,\\; y = 1 solves this line, but not line 1.",
    ],
    [
      'a right step whose excluded value the answer leaves out',
      'en',
      [quotient, ln('x² = 25', 'ok', { thread: 0, against: 0, witness: excluded }), answer],
      'x = 5 is excluded: line 1 has no value there. The answer rightly leaves it out.',
    ],
    [
      'the same in Portuguese',
      'pt',
      [quotient, ln('x² = 25', 'ok', { thread: 0, against: 0, witness: excluded }), answer],
      'x = 5 fica excluído: a linha 1 não tem valor aí. A resposta deixa-o de fora, e bem.',
    ],
    [
      'a right step whose witness names no value without one',
      'en',
      [quotient, ln('x² = 25', 'ok', { thread: 0, against: 0, witness: { ...excluded, above: { residual: r(1) } } }), answer],
      null,
    ],
  ])('%s (%s)', (_, language, lines, note) => {
    expect(plain(rowsOf(lines, true, language === 'en' ? en : pt)[1].note)).toBe(note);
  });
});

describe('chips', () => {
  it.each([
    ['a line of a system', { system: true, problem: true }, null],
    ['compared with the problem', { problem: false }, 'with the problem'],
    ['compared with the triangle', { problem: true, triangle: true }, 'with the triangle'],
    ['a case', { case: 0 }, 'one of the cases of line 1'],
    ['compared with an earlier line', { against: 0 }, 'with line 1'],
    ['compared with the line just above', { against: 1 }, null],
    ['a wrong line compared with an earlier line', { against: 0, verdict: 'wrong' }, null],
    ['a returning line', { against: 0, returns: true }, null],
  ])('%s', (_, mark, chip) => {
    const rows = rowsOf([start, ln('2x = 4', 'ok', { thread: 0 }), ln('x = 2', 'ok', mark)]);
    expect(rows[2].chip?.text ?? null).toBe(chip);
  });

  it('shows a chip that starts a new thread as a link', () => {
    const rows = rowsOf([start, ln('2x = 4', 'ok', { thread: 0 }), ln('y = 1', 'given', { thread: 2, against: 0 })]);
    expect(rows[2].chip).toEqual({ text: 'with line 1', link: true });
  });
});

describe('notes', () => {
  const proof = (confirms: boolean) => ({ of: 1, confirms, gives: '8', expected: '12' });
  // The note of the last row, or of the row given last.
  it.each<[string, LineSpec[], string | null, number?]>([
    ['a wrong calculation in a check', [start, ln('x = 2: 2·2 + 1 = 6', 'wrong', { chain: [{ member: '2·2+1', value: '6', right: false, expected: '5' }] })], "The calculation isn't right: 2 \\times 2 + 1 should give 5."],
    ['a value that solves', [start, ln('x = 2: 2·2 + 1 = 5', 'ok', { solves: true }, { kind: 'check' })], '2 solves the equation.'],
    ['a value that does not', [start, ln('x = 3: 2·3 + 1 = 7', 'ok', { solves: false }, { kind: 'check' })], '3 does not solve the equation.'],
    ['a check that agrees', [start, ln('12 : 4 = 3', 'ok'), ln('3 × 4 = 12', 'ok', { proof: { ...proof(true), gives: '12' } })], 'It is the check of the line above: it agrees.'],
    ['a check that does not agree', [start, ln('12 : 4 = 2', 'wrong'), ln('2 × 4 = 8', 'given', { proof: proof(false) })], "It is the check of the line above: it doesn't agree. It gives 8, not 12."],
    ['a wrong check', [start, ln('12 : 4 = 3', 'ok'), ln('3 × 4 = 11', 'wrong', { proof: { ...proof(false), gives: '12' } })], "It is the check of the line above, but its calculation isn't right: it gives 12."],
    ['a line a check disproves', [ln('12 : 4 = 2', 'wrong'), ln('2 × 4 = 8', 'given', { proof: { ...proof(false), of: 0 } })], "The check, on line 2, doesn't agree: this calculation isn't right.", 0],
    [
      'a line a check disproves, with its slip',
      [ln('17 : 5 = 3', 'wrong', { slip: { kind: 'remainder-dropped', values: { remainder: '2' }, right: null } }), ln('3 × 5 = 15', 'given', { proof: { ...proof(false), of: 0 } })],
      plain(slipWordsFor('en')['remainder-dropped'].fact({ remainder: '2', wrong: '17 : 5 = 3' })),
      0,
    ],
    ['a remainder too large', [start, ln('17 : 5 = 2 r 7', 'wrong', { remainder: { large: true, remainder: '7', divisor: '5' } })], 'The remainder, 7, is not smaller than the divisor, 5: 5 still goes in once more.'],
    ['an answer checked by putting its values in', [start, ln('2x = 9', 'unjudged', { code: 'real_value' }), ln('x = 2', 'ok', { against: 0, substituted: true })], 'I checked it by putting its values into line 1.'],
    ['an answer put in and weighed approximately', [ln('log_2(x) = 5', 'given'), ln('x = 32', 'ok', { against: 0, substituted: true, approximate: true })], 'I checked it approximately, by putting its values into line 1.'],
    ['a slip with its values', [start, ln('2x = 5 + 1', 'wrong', { against: 0, slip: { kind: 'moved-keeps-sign', values: { term: '1' }, right: '2x = 5 - 1' } })], 'You moved 1 to the other side without changing its sign.'],
    [
      'values put in, then the comparison',
      [start, ln('2·3 + 1 = 5', 'wrong', { against: 0, putIn: [{ symbol: 'x', value: '3', from: { line: 0 }, sound: true }] })],
      "With x = 3 (from line 1). It doesn't say the same as line 1.",
    ],
    [
      'a wrong line with a value that solves only the line above',
      [start, ln('2x = 6', 'wrong', { against: 0, witness: { symbol: 'x', value: '2', solves: 'above' } })],
      "It doesn't say the same as line 1. x = 2 solves line 1, but not this one.",
    ],
    [
      'a wrong term of a sequence',
      [
        ln('a_1 = 3; a_{n+1} = a_n + 2', 'given'),
        ln('a_3 = 8', 'wrong', { against: 0, witness: { symbol: 'n', value: { numerator: '3', denominator: '1' }, above: { left: { numerator: '7', denominator: '1' }, holds: true }, here: { left: { numerator: '8', denominator: '1' }, holds: false } } }),
      ],
      "It doesn't give the terms of the sequence of line 1: at n = 3 the term is 7, not 8.",
    ],
    ['a wrong line against the problem', [ln('2x = 5', 'wrong', { problem: false })], "It doesn't say the same as the problem."],
    ['a line restating the problem', [ln('2x = 4', 'ok', { problem: true })], 'It says the same as the problem.'],
    ['a line restating the triangle', [ln('a² + b² = c²', 'ok', { problem: true, triangle: true })], 'It says the same as the triangle.'],
    ['a given line of a system', [ln('x + y = 3', 'given', { system: true })], 'An equation of the system.'],
    [
      'a returning line, past a wrong check',
      [start, ln('2x = 6', 'wrong'), ln('x = 3: 7 = 5', 'wrong', {}, { kind: 'check' }), ln('2x = 4', 'ok', { returns: true, against: 0 })],
      'It has the same value as line 1. The mistake on line 2 is left behind.',
    ],
    ['a returning line of a system', [start, ln('x = 6', 'wrong'), ln('x = 2', 'ok', { returns: true, system: true })], 'It is true again for the solution of the system. The mistake on line 2 is left behind.'],
    ['one carried line', [start, ln('2x = 6', 'wrong'), ln('x = 3', 'ok', { carried: true })], 'The step is right, but it comes from the mistake on line 2.'],
    [
      'a line drawn through a wrong point',
      [ln('A(1, 3)', 'wrong', {}, { kind: 'drawn', name: 'A', row: 0 }), ln('y = 3x', 'ok', { carried: true }, { kind: 'drawn', row: 0 })],
      'The line is drawn well, but it passes through the wrong point A.',
    ],
    ['a right line with values put in', [start, ln('2·2 + 1 = 5', 'ok', { putIn: [{ symbol: 'x', value: '2', from: null, sound: true }] })], 'With x = 2.'],
    ['a value that could not be worked out', [start, ln('2y = 5', 'unjudged', { code: 'value_put_in', putIn: [{ symbol: 'y', value: null, from: null, sound: true }] })], "I couldn't work out the value of y."],
  ])('%s', (_, lines, note, at = lines.length - 1) => {
    expect(notes(lines)[at]).toBe(note);
  });

  it('puts the carried note on the last line of a run', () => {
    expect(notes([start, ln('2x = 6', 'wrong'), ln('x = 3', 'ok', { carried: true }), ln('3 = 3', 'ok', { carried: true })])).toEqual([
      null,
      null,
      null,
      'From line 3 to line 4 the steps are right, but they come from the mistake on line 2.',
    ]);
  });

  it('gives the reason of two open rows with one reason only to the second', () => {
    const open = (code: string) => ln('x', 'unjudged', { code });
    expect(notes([start, open('too_long'), open('too_long'), open('value_unavailable')])).toEqual([
      null,
      null,
      en.reasons.too_long,
      en.reasons.value_unavailable,
    ]);
  });

  it('says why an open line was not checked, for every code', () => {
    const reason = (mark: Record<string, unknown>, text = 'x', words = en) =>
      plain(rowsOf([start, ln('2x = 4', 'ok'), ln(text, 'unjudged', mark)], true, words)[2].note);
    const fixed = Object.keys(en.reasons).filter((code) => code !== 'general');
    for (const code of fixed) expect(reason({ code })).toBe(en.reasons[code]);
    for (const code of fixed) expect(reason({ code }, 'x', pt)).toBe(pt.reasons![code]);
    expect(fixed).toHaveLength(25);
    expect([
      reason({ code: 'general' }),
      reason({ code: 'never_heard_of' }),
      reason({}, '2(x + 1 = 4'),
      reason({ code: 'premise_unchecked', differsFrom: 0 }),
      reason({ code: 'premise_unchecked' }),
      reason({ code: 'needs_context', witness: { values: [{ symbol: 'a' }, { symbol: 'b' }] } }),
      reason({ code: 'needs_context', witness: { values: [{ symbol: 'a' }, { symbol: 'b' }] } }, 'x', pt),
      reason({ code: 'value_stated', putIn: [{ symbol: 'x', value: '2', from: { line: 1 }, sound: false }] }),
      reason({ code: 'derivative_unavailable' }),
    ]).toEqual([
      "I can't check a line written like this yet.",
      "I can't check a line written like this yet.",
      "A parenthesis is left open. As it is, I can't check it.",
      "It differs from line 1, and that line was not checked. So I don't mark it.",
      "I can't check a line written like this yet.",
      "I don't check calculations with more than one variable yet, and this one has 2: a and b.",
      'Ainda não confiro contas com mais de uma variável, e esta tem 2: a e b.',
      'With x = 2 (from line 2).',
      "I don't take this derivative yet: of |x|, of an angle in degrees, or beyond the third.",
    ]);
  });

  // An open line whose comparison could not be weighed names what and where,
  // says it is Kelvra's limit and that the line may be right or wrong (never
  // that it is no mistake: Kelvra does not know); a right and a wrong step
  // after the same line get the same note, in each language.
  it('tells a line left open by what Kelvra could not weigh, as its limit', () => {
    const open = (mark: Record<string, unknown>, words = en) =>
      plain(rowsOf([ln('log(2x − 2) = log 8', 'given', { thread: 0 }), ln('2x − 2 = 8', 'unjudged', mark)], true, words)[1].note);
    const cases: Array<[Record<string, unknown>, string, string]> = [
      [
        { code: 'real_value', unweighed: { line: 0, what: 'logarithm' } },
        "Line 1 holds a logarithm, which I can't work out exactly yet, so I couldn't compare this line with it. That is my limit: this line may be right or wrong.",
        'A linha 1 tem um logaritmo, que ainda não consigo calcular de forma exata, por isso não consegui comparar esta linha com ela. É um limite meu: esta linha pode estar certa ou errada.',
      ],
      [
        { code: 'root_unavailable', unweighed: { line: 0, what: 'root' } },
        "Line 1 holds a root of an expression with a letter, which I can't work out exactly yet, so I couldn't compare this line with it. That is my limit: this line may be right or wrong.",
        'A linha 1 tem uma raiz de uma expressão com letras, que ainda não consigo calcular de forma exata, por isso não consegui comparar esta linha com ela. É um limite meu: esta linha pode estar certa ou errada.',
      ],
      [
        { code: 'real_value', unweighed: { line: 1, what: 'power' } },
        "This line holds a power with a letter or a fraction in its exponent, which I can't work out exactly yet, so I couldn't check it. That is my limit: the line may be right or wrong.",
        'Esta linha tem uma potência com uma letra ou uma fração no expoente, que ainda não consigo calcular de forma exata, por isso não a consegui conferir. É um limite meu: a linha pode estar certa ou errada.',
      ],
      // A marking kept before the checker named the part still gives a reason.
      [
        { code: 'real_value' },
        "This line, or the one it comes from, holds a value I can't work out exactly yet (a logarithm, a root or a power), so I couldn't check it. That is my limit: the line may be right or wrong.",
        'Esta linha, ou a linha de onde vem, tem um valor que ainda não consigo calcular de forma exata (um logaritmo, uma raiz ou uma potência), por isso não a consegui conferir. É um limite meu: a linha pode estar certa ou errada.',
      ],
      [
        { code: 'root_unavailable' },
        'So far I only work out square roots of numbers, and not here.',
        'Ainda só calculo raízes quadradas de números, e não aqui.',
      ],
      // A part the words do not know falls back to the code's reason.
      [
        { code: 'real_value', unweighed: { line: 0, what: 'spell' } },
        "This line, or the one it comes from, holds a value I can't work out exactly yet (a logarithm, a root or a power), so I couldn't check it. That is my limit: the line may be right or wrong.",
        'Esta linha, ou a linha de onde vem, tem um valor que ainda não consigo calcular de forma exata (um logaritmo, uma raiz ou uma potência), por isso não a consegui conferir. É um limite meu: a linha pode estar certa ou errada.',
      ],
    ];
    for (const [mark, english, portuguese] of cases) {
      expect(open(mark)).toBe(english);
      expect(open(mark, pt)).toBe(portuguese);
    }
    for (const words of [en, pt]) {
      for (const said of [words.reasons.real_value, words.unweighed('a logarithm', null), words.unweighed('a logarithm', 1)]) {
        expect(said).not.toMatch(/not a mistake|não um erro|may well|pode bem/);
      }
    }
  });

  it('tells a wrong angle by the value it gives', () => {
    const angle = { call: 'cos(π/4)', value: '√2/2', wanted: '1/2' };
    const note = (words = en) =>
      rowsOf([start, ln('cos(x) = 1/2', 'ok', { thread: 0, against: 0 }), ln('x = π/4', 'wrong', { thread: 0, against: 1, angle })], true, words)[2]
        .note;
    expect(note()).toEqual([{ math: '\\cos\\left(\\frac{\\pi }{4}\\right) = \\frac{\\sqrt{2}}{2}' }, { text: ', not ' }, { math: '\\frac{1}{2}' }, { text: '.' }]);
    expect(plain(note(pt))).toContain(', e não ');
  });

  it('leaves the lines of a statement without notes', () => {
    const page = marking([{ statement: { solvable: true }, lines: [ln('2x + 1 = 5', 'unjudged')] }]);
    expect(exerciseRows(page, 0, en, slipWordsFor('en'), true).rows.map((r) => r.note)).toEqual([null]);
  });

  it('tells what it read when the checker read the line otherwise', () => {
    const read = { source: 'reading' };
    const rows = rowsOf([start, ln('Zx = 4', 'ok', { reading: '2x = 4' }, read), ln('x = 2', 'ok', { reading: 'x=2' }, read)]);
    expect(rows.map((r) => plain(r.readAs))).toEqual([null, 'I read Zx = 4 as 2x = 4.', null]);
  });

  // What a row says of its reading: "I read … as …" only for a read line the
  // checker read as something else; the doubt only for a reading below full
  // confidence on a line that is not right.
  it.each([
    ['typed, read with its product written out', ln('2(x+3)=10', 'given', { reading: '2×(x+3)=10' }), null, false],
    ['typed, read otherwise', ln('Zx = 4', 'wrong', { reading: '2x = 4' }), null, false],
    ['photographed at 0.99, read otherwise', ln('Zx = 4', 'wrong', { reading: '2x = 4' }, { source: 'reading', confidence: 0.99 }), 'I read Zx = 4 as 2x = 4.', true],
    ['photographed at 0.99, its product written out', ln('2 \\cdot 3x = 6', 'given', { reading: '2·3x=6' }, { source: 'reading', confidence: 0.99 }), null, true],
    ['photographed at 0.9995', ln('x = 2', 'wrong', {}, { source: 'reading', confidence: 0.9995 }), null, false],
    ['photographed at 0.5, right', ln('x = 2', 'ok', {}, { source: 'reading', confidence: 0.5 }), null, false],
    ['photographed at 0.5, carried', ln('x = 2', 'ok', { carried: true }, { source: 'reading', confidence: 0.5 }), null, false],
    ['handwritten at 0.9, not checked', ln('x = ?', 'unjudged', {}, { source: 'hand', confidence: 0.9 }), null, true],
    ['corrected, read otherwise', ln('Zx = 4', 'wrong', { reading: '2x = 4' }, { source: 'correction' }), 'I read Zx = 4 as 2x = 4.', false],
  ])('%s', (_name, line, readAs, unsure) => {
    const [row] = rowsOf([line]);
    expect([plain(row.readAs), row.flags.unsure]).toEqual([readAs, unsure]);
  });

  it('sets the lead of a checking line apart', () => {
    const [row] = rowsOf([ln('x = 2: 2·2 + 1 = 5', 'ok', {}, { kind: 'check' })]);
    expect([row.lead, row.text]).toEqual(['x = 2', '2·2 + 1 = 5']);
  });
});

describe('names, step headings and flags', () => {
  const lines = [
    ln('x² - 1 = 0', 'given', { thread: 0 }),
    ln('(x - 1)(x + 1) = 0', 'ok', { thread: 0, against: 0, rule: 'factorised', steps: { links: [{}], failed: false } }),
    ln('x - 1 = 0 ∨ x + 1 = 0', 'ok', { thread: 0, rule: 'unknown_rule' }),
    ln('x = 2', 'wrong', { thread: 0 }, { source: 'reading', confidence: 0.9 }),
    ln('x = 1', 'ok', { thread: 0, carried: true, rule: 'collected' }, { source: 'reading', confidence: 0.9 }),
    ln('1 + 1 = 2', 'ok', { proof: { of: 4, confirms: true, gives: '2', expected: '2' } }, { source: 'correction' }),
    ln('x = 2: 3 = 3', 'wrong', { chain: [{ member: '3', value: '3', right: false, expected: '4' }] }),
  ];
  const flags = (help: boolean) =>
    rowsOf(lines, help).map((r) => [r.name, r.flags.explain, r.flags.opens, r.flags.corrected, r.flags.unsure, r.flags.proof]);

  it('names the rule and flags the rows with learning help on', () => {
    expect(flags(true)).toEqual([
      [null, false, false, false, false, false],
      ['You factored.', false, true, false, false, false],
      [null, false, false, false, false, false],
      [null, true, false, false, true, false],
      ['You combined like terms.', false, false, false, false, false],
      [null, false, false, true, false, true],
      [null, false, false, false, false, false],
    ]);
  });

  it('hides step names and what opens from a row with learning help off', () => {
    const off = flags(false);
    expect(off.map(([name, explain, opens]) => [name, explain, opens]).flat().every((v) => v === null || v === false)).toBe(true);
    expect(off.map((f) => f.slice(3))).toEqual(flags(true).map((f) => f.slice(3)));
  });

  it('heads a row with its step', () => {
    const rows = exerciseRows(
      marking([{ steps: [{ at: 0, label: 'a' }, { at: 2, label: '' }], lines: lines.slice(0, 3) }]),
      0,
      pt,
      slipWordsFor('pt'),
      true,
    ).rows;
    expect(rows.map((r) => r.step)).toEqual(['Passo a', null, 'Passo 2']);
  });

  it('marks a written row corrected by the student', () => {
    const page = marking([{ lines: [ln('x = 2', 'given', {}, { row: 0, source: 'hand', confidence: 1 })] }], {}, { rows: [{ text: 'x = 2', corrected: true }] });
    expect(exerciseRows(page, 0, en, slipWordsFor('en'), true).rows[0].flags.corrected).toBe(true);
  });
});
