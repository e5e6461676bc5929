import { describe, expect, it } from 'vitest';
import type { TextSegments } from '../../math/marked';
import { english, portuguese } from '../../texts/corrector/lines';
import { correctorWordsFor } from '../../texts/corrector-words';
import { slipWords } from '../../texts/slips';
import { ln, marking, type LineSpec } from '../marking/fixtures';
import { scriptedCommands } from '../testing/scripted-commands';
import {
  canSave,
  editorOf,
  editorText,
  insertAt,
  pressKey,
  readLinesOf,
  saveCorrection,
  type EditorKey,
} from './correction';
import { buildExplanation } from './explanation';
import { buildOpenReason } from './open-reason';
import { cropAround } from './LineViews';
import { stepCountSentence } from './small-steps';

const plain = (parts: TextSegments) => parts.map((p) => ('text' in p ? p.text : `$${p.math}$`)).join('');

function explain(lines: LineSpec[], index: number, verdict: Record<string, unknown> = {}) {
  const page = marking([{ lines }], verdict);
  return buildExplanation({ marking: page, exercise: 0, index, words: english, slips: slipWords.en });
}

const nowOf = (lines: LineSpec[], index: number) => {
  const found = explain(lines, index);
  const now = found?.steps.at(-1);
  return now?.part === 'now' ? plain(now.parts) : null;
};

describe('explanation builders', () => {
  const start = ln('2x+1=5', 'given');
  const slip = (place: string) => ({ kind: 'moved-keeps-sign', values: { term: '1', place } });

  it.each([
    ['a slip whose place is in the reference line', [start, ln('2x=5+1', 'wrong', { against: 0, slip: slip('2x+1') })], 'Write line 2 again in your notebook, starting from line 1.'],
    ['a slip whose place is not in the reference line', [start, ln('2x=5+1', 'wrong', { against: 0, slip: slip('5+1') })], 'Look at $5 + 1$, on line 1, and write line 2 again in your notebook.'],
    ['one side equal in both lines', [start, ln('2x+1=6', 'wrong', { against: 0 })], 'Write line 2 again in your notebook, starting from line 1.'],
    ['carried lines between', [start, ln('2x=4', 'ok', { against: 0, carried: true }), ln('x=3', 'wrong', { against: 0 })], 'Redo the working from line 1 to line 3 and write line 3 again in your notebook.'],
    ['nothing found', [start, ln('x=7', 'wrong', { against: 0 })], 'Compare line 2 with line 1, part by part, and write line 2 again in your notebook.'],
    ['compared with the problem', [ln('x=7', 'wrong', { problem: true })], 'Write line 1 again in your notebook, starting from the problem.'],
    // The marker's word for a first line that differs from the exercise's statement.
    ['a first line that differs from the statement', [ln('6x-1=4x+10', 'wrong', { problem: false, slip: { kind: 'term-not-multiplied', values: { k: '2', left: '3', form: 'bracket', place: '2(3x-1)' } } })], 'Write line 1 again in your notebook, starting from the problem.'],
    ['a line holding a formula', [ln('A=(1,2)', 'given'), ln('B=(3,6)', 'given'), ln('m=3', 'wrong', { formula: { kind: 'slope', lines: [0, 1] } })], 'Write line 3 again in your notebook, putting the numbers into the formula one by one.'],
  ])('%s', (_name, lines, now) => {
    expect(nowOf(lines as LineSpec[], lines.length - 1)).toBe(now);
  });

  it.each([
    ['a drawn point', ln('P(-2;3)', 'wrong', { problem: true }, { kind: 'drawn', name: 'P' }), 'Why the point P is wrong'],
    ['a drawn line', ln('y=2x+1', 'wrong', { problem: true }, { kind: 'drawn' }), 'Why the line y=2x+1 is wrong'],
    ['a drawn curve', ln('curva (0;0) (1;1) (2;4)', 'wrong', { problem: true }, { kind: 'drawn' }), 'Why line 1 is wrong'],
    ['a typed point', ln('A=(1;2)', 'wrong', { problem: true }, { name: 'A' }), 'Why the point A is wrong'],
  ])('names %s in the title', (_name, line, title) => {
    expect(explain([line as LineSpec], 0)!.title).toBe(title);
  });

  it('reads the value tried and which line it solves from the exact sides the checker sends', () => {
    const r = (n: string) => ({ numerator: n, denominator: '1' });
    const witness = { symbol: 'x', value: r('2'), above: { left: r('5'), right: r('5'), residual: r('0') }, here: { left: r('4'), right: r('6'), residual: r('-2') } };
    const found = explain([start, ln('2x=5+1', 'wrong', { against: 0, witness })], 1)!;
    expect(plain(found.steps[1].parts)).toBe('I tried $x = 2$, which is a solution of line 1. It is not a solution of line 2.');
  });

  it('builds the general explanation in order, with the experiment of the witness', () => {
    const found = explain(
      [start, ln('2x=6', 'wrong', { against: 0, witness: { symbol: 'x', value: '2', solves: 'above', above: {}, here: {} } })],
      1,
    )!;
    expect(found.head).toBe('line 2, compared with line 1');
    expect(found.title).toBe('Why line 2 is wrong');
    expect(found.steps.map((s) => s.part)).toEqual(['checked', 'experiment', 'shows', 'rule', 'now']);
    expect(plain(found.steps[1].parts)).toBe('I tried $x = 2$, which is a solution of line 1. It is not a solution of line 2.');
    expect(plain(found.steps[3].parts)).toBe("I didn't find the rule that failed.");
  });

  // The marks below are those the marker sends for these workings.
  const r = (n: string) => ({ numerator: n, denominator: '1' });
  const explainIn = (words: typeof english, lines: LineSpec[], index: number) =>
    buildExplanation({ marking: marking([{ lines }]), exercise: 0, index, words, slips: slipWords.en })!;

  it('shows every relation of an experiment by its sign, never by its code', () => {
    const witness = {
      symbol: 'x',
      value: r('6'),
      above: {
        holds: true,
        joiner: 'and',
        relations: [
          { holds: true, left: r('9'), operator: 'eq', right: r('9') },
          { holds: true, left: r('3'), operator: 'ge', right: r('0') },
        ],
      },
      here: { holds: false, left: r('6'), right: r('6'), residual: r('0'), relations: [{ holds: false, left: r('6'), operator: 'ne', right: r('6') }] },
    };
    const lines = [
      ln('√(x + 3) = x − 3', 'given', { thread: 0 }),
      ln('x + 3 = x^2 + 9', 'unjudged', { code: 'root_unavailable', unweighed: { line: 0, what: 'root' } }),
      ln('x^2 − x + 6 = 0', 'ok', { against: 1 }),
      ln('no solution', 'wrong', { against: 0, witness }),
    ];
    const experiment = explainIn(english, lines, 3).steps.find((s) => s.part === 'experiment')!;
    expect(experiment.members!.map((m) => [m.label, `${m.left} ${m.sign} ${m.right}`, m.holds])).toEqual([
      ['line 1', '9 = 9', true],
      ['line 1', '3 ≥ 0', true],
      ['line 4', '6 ≠ 6', false],
    ]);
    // A relation of a code no sign is known for is left out rather than shown as a word.
    const odd = { ...witness, here: { relations: [{ holds: false, left: r('6'), operator: 'approx', right: r('6') }] } };
    const oddLines = [...lines.slice(0, 3), ln('no solution', 'wrong', { against: 0, witness: odd })];
    expect(explainIn(english, oddLines, 3).steps.find((s) => s.part === 'experiment')!.members!.map((m) => m.sign)).toEqual(['=', '≥']);
  });

  it('shows the condition a kept value fails, so that what it shows follows, in each language', () => {
    const witness = { symbol: 'x', value: r('3'), above: { left: r('13'), right: r('13'), residual: r('0') }, here: { left: r('3'), right: r('3'), residual: r('0') } };
    const slipOf = (condition: string, excluded: string) => ({ kind: 'excluded-kept', values: { excluded, letter: 'x', why: 'condition', condition } });
    const told = (words: typeof english, condition: string, excluded = '3', value = witness.value) => {
      const lines = [ln('4x + 1 = 13, x < 0', 'given', { thread: 0 }), ln('x = 3', 'wrong', { against: 0, witness: { ...witness, value }, slip: slipOf(condition, excluded) })];
      return explainIn(words, lines, 1).steps.map((s) => (s.part === 'experiment' || s.part === 'shows' ? plain(s.parts) : s.part));
    };
    expect(told(english, 'x < 0')).toEqual([
      'checked',
      'I tried $x = 3$, which is a solution of line 2, but the condition $x < 0$ leaves it out: $3 < 0$ is false.',
      'So line 2 no longer has the same solutions as line 1.',
      'rule',
      'now',
    ]);
    expect(told(portuguese, 'x < 0')[1]).toBe('Experimentei $x = 3$, que é solução da linha 2, mas a condição $x < 0$ exclui-o: $3 < 0$ é falso.');
    // A negative value goes in brackets after anything but a relation, and a
    // product sign goes before it after a number.
    expect(told(english, '-5 < x ∧ 2x ≤ -x', '-2', r('-2'))[1]).toBe(
      'I tried $x = -2$, which is a solution of line 2, but the condition $-5 < x \\land 2x \\le -x$ leaves it out: $-5 < -2 \\land 2 \\times (-2) \\le -(-2)$ is false.',
    );
    // A mark kept before the slip named its condition tells what it can.
    const kept = [ln('4x + 1 = 13, x < 0', 'given', { thread: 0 }), ln('x = 3', 'wrong', { against: 0, witness, slip: { kind: 'excluded-kept', values: { excluded: '3', letter: 'x', why: 'condition' } } })];
    expect(plain(explainIn(english, kept, 1).steps[1].parts)).not.toContain('condition');
  });

  it('explains a wrong angle by the value it gives, in each language', () => {
    const lines = [
      ln('6cos(x)=3', 'given'),
      ln('cos(x)=1/2', 'ok', { against: 0 }),
      ln('x=π/4', 'wrong', {
        against: 1,
        angle: { call: 'cos(π/4)', value: '√2/2', wanted: '1/2' },
        witness: { symbol: 'x', value: null, notation: '\\frac{\\pi}{3}', solves: 'above', above: {}, here: {} },
      }),
    ];
    const ruleOf = (words: typeof english) =>
      buildExplanation({ marking: marking([{ lines }]), exercise: 0, index: 2, words, slips: slipWords.en })!.steps.find(
        (s) => s.part === 'rule',
      )!;
    const math = '$\\cos\\left(\\frac{\\pi }{4}\\right) = \\frac{\\sqrt{2}}{2}$';
    expect(plain(ruleOf(english).parts)).toBe(`${math}, not $\\frac{1}{2}$.`);
    expect(plain(ruleOf(portuguese).parts)).toBe(`${math}, e não $\\frac{1}{2}$.`);
    expect(nowOf(lines, 2)).toBe('Write line 3 again in your notebook, starting from line 2.');
  });

  it('shows a line left open beside the line that holds what could not be weighed', () => {
    const lines = [
      ln('log(2x-2)=log(8)', 'given', { thread: 0 }),
      ln('2x-2=8', 'unjudged', { code: 'real_value', unweighed: { line: 0, what: 'logarithm' } }),
      ln('2x=10', 'unjudged', { code: 'real_value', unweighed: { line: 0, what: 'logarithm' } }),
    ];
    const open = buildOpenReason({
      marking: marking([{ lines }]),
      exercise: 0,
      index: 2,
      words: english,
      markingWords: correctorWordsFor('en').markingWords,
      slips: slipWords.en,
    })!;
    expect([open.line, open.against, open.againstAt]).toEqual([3, 1, 0]);
    expect(plain(open.reason)).toContain('Line 1 holds a logarithm');
  });

  it('heads an answer put into the problem by what that showed, in each language', () => {
    const lines = [
      ln('2^x + 2^x = 16', 'given', { thread: 0 }),
      ln('2^(2x) = 16', 'unjudged', { code: 'real_value', thread: 1 }),
      ln('x = 3', 'ok', { against: 0, thread: 1, substituted: true, unsought: true }),
    ];
    const headed = (words: typeof english, language: string) => {
      const open = buildOpenReason({ marking: marking([{ lines }]), exercise: 0, index: 2, words, markingWords: correctorWordsFor(language).markingWords, slips: slipWords.en })!;
      return [open.title, open.shownTitle, open.reasonTitle, plain(open.reason)];
    };
    expect(headed(english, 'en')).toEqual([
      "Line 3 solves the equation, but I didn't look for other solutions",
      'What I checked',
      'What it shows',
      'I checked it by putting its values into line 1. Kelvra did not look for other solutions.',
    ]);
    expect(headed(portuguese, 'pt-BR').slice(0, 3)).toEqual(['A linha 3 resolve a equação, mas não procurei outras soluções', 'O que conferi', 'O que mostra']);
  });

  it('explains a wrong term as a term of the sequence, not as a solution', () => {
    const r = (n: string) => ({ numerator: n, denominator: '1' });
    const witness = { symbol: 'n', value: r('3'), above: { left: r('7'), holds: true }, here: { left: r('8'), holds: false } };
    const found = explain([ln('a_1 = 3; a_{n+1} = a_n + 2', 'given'), ln('a_2 = 5', 'ok', { against: 0 }), ln('a_3 = 8', 'wrong', { against: 0, witness })], 2)!;
    expect(found.head).toBe('line 3, compared with line 1');
    expect(found.steps.map((s) => s.part)).toEqual(['checked', 'experiment', 'shows', 'now']);
    expect(found.steps.map((s) => plain(s.parts))).toEqual([
      'Every right step keeps the sequence. I checked whether the terms line 3 gives are those of the sequence of line 1.',
      'At $n = 3$ the sequence’s term is $7$, but line 3 gives $8$.',
      "So line 3 doesn't give the terms of the sequence of line 1.",
      'Work out the term of line 3 again from the sequence of line 1, and write line 3 again in your notebook.',
    ]);
  });

  it('says where a carried result comes from, on the verdict line only', () => {
    const lines = [start, ln('2x=6', 'wrong', { against: 0 }), ln('x=3', 'ok', { against: 1, carried: true })];
    const verdict = { code: 'fault_carried', exercise: 0, line: 1 };
    const found = explain(lines, 1, verdict)!;
    expect(found.steps.map((s) => s.part)).toEqual(['checked', 'shows', 'rule', 'result', 'now']);
    expect(plain(found.steps[3].parts)).toBe('Line 2 gives $x = 3$: that is why you reached that result.');
    expect(explain(lines, 1, { ...verdict, code: 'fault_last' })!.steps.map((s) => s.part)).not.toContain('result');
    const r = (n: string) => ({ numerator: n, denominator: '1' });
    const worth = (value: object) => [start, ln('2x=6', 'wrong', { against: 0, worth: value }), lines[2]];
    const said = (value: object) => plain(explain(worth(value), 1, verdict)!.steps.find((s) => s.part === 'result')!.parts);
    expect(said({ kind: 'solutions', set: 'finite', symbol: 'x', values: [r('1'), { numerator: '-1', denominator: '2' }] })).toBe(
      'Line 2 gives $x = 1$ or $x = -\\frac{1}{2}$: that is why you reached that result.',
    );
    expect(said({ kind: 'solutions', set: 'empty', symbol: 'x', values: [] })).toBe('Line 2 gives no solution: that is why you reached that result.');
  });

  it('names the lines a formula took its numbers from', () => {
    const found = explain([ln('A=(1,2)', 'given'), ln('B=(3,6)', 'given'), ln('m=3', 'wrong', { formula: { kind: 'slope', lines: [0, 1] } })], 2)!;
    expect(found.head).toBe('line 3, compared with the formula');
    expect(plain(found.steps[0].parts)).toBe('I worked out the slope with its formula, from the numbers of lines 1 and 2, and compared it with your line.');
  });

  it('takes a later check that disproves the line first', () => {
    const found = explain(
      [ln('12:4=4', 'wrong', { against: null }), ln('4×4=16', 'ok', { proof: { of: 0, confirms: false, gives: '16', expected: '12' } })],
      0,
    )!;
    expect(found.head).toBe('line 1, with the check on line 2');
    expect(plain(found.steps.at(-1)!.parts)).toBe('Do the calculation of line 1 again in your notebook, and then the check.');
  });

  it.each([
    ['a right line', [ln('x=2', 'ok')]],
    ['a verification line', [ln('x=2: 2·2=4', 'wrong', {}, { kind: 'check' })]],
    ['a proof line', [ln('4×4=16', 'wrong', { proof: { of: 0, confirms: false } })]],
  ])('gives none for %s', (_name, lines) => {
    expect(explain(lines as LineSpec[], 0)).toBeNull();
  });
});

describe('step counts', () => {
  it.each([
    [english, 1, 'From line 1 to line 2 is a single step.'],
    [english, 3, 'Between line 1 and line 2 there are three small steps. You did them in your head.'],
    [english, 14, 'Between line 1 and line 2 there are 14 small steps. You did them in your head.'],
    [portuguese, 2, 'Entre a linha 1 e a linha 2 há dois passos pequenos. Fizeste-os de cabeça.'],
  ])('%#: %i small steps', (words, count, sentence) => {
    expect(stepCountSentence(words, 1, 2, count)).toBe(sentence);
  });
});

// Every name the marking engines give a small step: a step shown without
// its title reads as a bare letter.
const STEP_NAMES = [
  'cancel', 'collect', 'common', 'common-bracket', 'distribute', 'each-term', 'group', 'pairs', 'part-with', 'products',
  'share', 'square', 'square-parts', 'tidy', 'left', 'right', 'add', 'subtract', 'multiply', 'divide', 'roots', 'factors', 'each',
];

describe('small step titles', () => {
  it.each(STEP_NAMES)('"%s" has a title in both languages', (name) => {
    expect(english.does[name]).toBeTruthy();
    expect(portuguese.does[name]).toBeTruthy();
  });
});

describe('correction editor', () => {
  const keys = (text: string, pressed: Array<EditorKey | { type: string }>) =>
    pressed.reduce((e, k) => (typeof k === 'string' ? pressKey(e, k) : insertAt(e, k.type)), editorOf(text));

  it.each([
    ['moves by pieces and deletes at the caret', '2x=5', ['Home', 'ArrowRight', 'Delete', { type: 'y' }], '2y=5'],
    ['keeps a LaTeX command and a root whole', '\\pi+√(2)', ['End', 'ArrowLeft', 'ArrowLeft', 'Backspace'], '\\pi+2)'],
    ['stops at both ends', 'ab', ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'Backspace', 'End', 'ArrowRight', 'Delete'], 'ab'],
    ['refuses a key past 240 characters', 'x'.repeat(239), [{ type: '1' }, { type: '2' }], 'x'.repeat(239) + '1'],
  ])('%s', (_name, text, pressed, after) => {
    expect(editorText(keys(text, pressed as never))).toBe(after);
  });

  it.each([
    ['the same text', '2x=4', '2x=4', false],
    ['an empty text', '', '2x=4', false],
    ['a different text', '2x=6', '2x=4', true],
  ])('Save with %s: %s', (_name, text, reading, enabled) => {
    expect(canSave(text, reading)).toBe(enabled);
  });
});

describe('saving a correction', () => {
  const ink = { strokes: [] };
  const written = marking(
    [{ lines: [ln('2x+1=5', 'given', {}, { row: 0, source: 'hand' }), ln('2x=4', 'ok', {}, { row: 1, source: 'hand' }), ln('x=3', 'wrong', {}, { row: 1, source: 'hand' })] }],
    {},
    { rows: [{ text: '2x+1=5', ink }, { text: '2x=4=x=3', ink, confidence: 0.9 }] },
  );
  const opened = { notebook: { revision: 7 } };
  const answer = { id: 'm-2', verdict: { code: 'clean' }, exercises: [] };

  it('replaces a row read as two lines whole', async () => {
    const read = readLinesOf(written, 0, 2)!;
    expect(read).toMatchObject({ indices: [1, 2], text: '2x=4=x=3' });
    const commands = scriptedCommands({ open_notebook: opened, write_page: answer });
    const saved = await saveCorrection(commands.invoke, 'n-1', written, read, '2x=4=x=2');
    expect(saved?.id).toBe('m-2');
    expect(commands.callsOf('write_page')[0].payload).toEqual({
      lines: [
        { read: '2x+1=5', ink, confidence: null, corrected: false },
        { read: '2x=4=x=2', ink, confidence: null, corrected: true },
      ],
    });
  });

  it.each([
    ['one conflict is retried', ['revision_conflict'], 2, 'm-2'],
    ['a second conflict gives up', ['revision_conflict', 'revision_conflict'], 2, null],
    ['another failure gives up at once', ['storage_failed'], 1, null],
  ])('a photographed page by amend_page_marking: %s', async (_name, failures, sent, id) => {
    const photo = marking([{ lines: [ln('2x+1=5', 'given', {}, { source: 'reading' }), ln('2x=6', 'wrong', {}, { source: 'reading' })] }], {}, { pageVersionId: 'pv-1', image: { assetId: 'a', width: 10, height: 10 } });
    const commands = scriptedCommands({ open_notebook: opened, amend_page_marking: answer });
    for (const code of [...failures].reverse()) commands.fail('amend_page_marking', code);
    const saved = await saveCorrection(commands.invoke, 'n-1', photo, readLinesOf(photo, 0, 1)!, '2x=4');
    expect(saved?.id ?? null).toBe(id);
    const calls = commands.callsOf('amend_page_marking');
    expect(calls).toHaveLength(sent);
    expect(calls[0]).toMatchObject({
      notebookId: 'n-1',
      expectedRevision: 7,
      payload: { markingId: 'm-1', exercise: 0, change: { kind: 'replace', at: 1, text: '2x=4' } },
    });
  });
});

describe('the part of the photograph around a line', () => {
  it.each([
    ['in the middle', { x: 0.2, y: 0.5, w: 0.5, h: 0.1 }, { x: 0.17, y: 0.46, w: 0.56, h: 0.18 }],
    ['at the corner, clamped to the image', { x: 0.01, y: 0.02, w: 0.98, h: 0.1 }, { x: 0, y: 0, w: 1, h: 0.16 }],
  ])('%s', (_name, box, crop) => {
    const got = cropAround(box);
    for (const key of ['x', 'y', 'w', 'h'] as const) expect(got[key]).toBeCloseTo(crop[key], 6);
  });
});
