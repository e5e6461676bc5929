import { afterEach, describe, expect, it } from 'vitest';
import { notationById } from '../../notation';
import { scriptedCommands } from '../testing/scripted-commands';
import { balancePhases, beamAngle, phaseMs, readWeighing } from './balance';
import { bookWork, forgetBookWorkForTests } from './book-work';
import {
  anotherLike,
  boundedNumber,
  canLessen,
  canRaise,
  checkPrefill,
  hintOffered,
  markSheet,
  readMark,
  sheetSolved,
  type LineMark,
} from './sheet-model';
import { kelvraSays } from './sheet-words';

afterEach(() => forgetBookWorkForTests());

const ok = (extra: Partial<LineMark> = {}): LineMark => ({ verdict: 'ok', against: null, chain: false, solves: false, carried: false, ...extra });
const given = ok({ verdict: 'given' });

describe('a sheet is solved', () => {
  it.each([
    [['2x+3=0', 'x=-3/2'], [given, ok()], true],
    [['2x+3=0', 'x = −1,5'], [given, ok()], true],
    [['2x+3=0', 'x=-3/2'], [given, ok({ verdict: 'wrong' })], false],
    [['2x+3=0', '2x=-3'], [given, ok()], false],
    [['3x+5=11', 'x=2', '3·2+5=11'], [given, ok(), ok({ chain: true, solves: true })], true],
    [['2x+3=0'], [given], false],
  ])('%j', (lines, marks, solved) => {
    expect(sheetSolved(lines, marks)).toBe(solved);
  });

  it('reads a chain only from a list of links or true', () => {
    expect(readMark({ verdict: 'ok', chain: [], solves: true }).solves).toBe(false);
    expect(readMark({ verdict: 'ok', chain: [{ line: 1 }], solves: true }).solves).toBe(true);
    expect(readMark({ verdict: 'maybe' }).verdict).toBe('unread');
  });
});

describe('the check line', () => {
  it.each([
    ['3x+5=11', '2', '3·2+5='],
    ['3x+5=11', '-1', '3·(-1)+5='],
    ['3x+5=11', '−1', '3·(-1)+5='],
    ['x+9=14', '5', '5+9='],
    ['2x+3=0', '-3/2', '2·(-3/2)+3='],
    ['4(x-1)=2x', '3/2', '4((3/2)-1)='],
  ])('%s with x = %s', (first, value, prefill) => {
    expect(checkPrefill(first, value)).toBe(prefill);
  });
});

it('bounds the numbers of "What if" to 1 and 99', () => {
  expect([canLessen(1), canLessen(2), canRaise(99), canRaise(98)]).toEqual([false, true, false, true]);
  expect([boundedNumber(0), boundedNumber(100), boundedNumber(7)]).toEqual([1, 99, 7]);
});

it('offers a hint after two wrongs or 25 s, only when a next step is known', () => {
  const base = { wrongs: 0, idleMs: 0, solved: false, nextKnown: true, declined: false };
  expect(hintOffered(base)).toBe(false);
  expect(hintOffered({ ...base, wrongs: 2 })).toBe(true);
  expect(hintOffered({ ...base, idleMs: 24_999 })).toBe(false);
  expect(hintOffered({ ...base, idleMs: 25_000 })).toBe(true);
  expect(hintOffered({ ...base, wrongs: 2, nextKnown: false })).toBe(false);
  expect(hintOffered({ ...base, wrongs: 2, declined: true })).toBe(false);
  expect(hintOffered({ ...base, wrongs: 2, solved: true })).toBe(false);
});

describe('book work calls', () => {
  it('share one pending call for equal requests and forget a failure', async () => {
    let release: (value: unknown) => void = () => {};
    const commands = scriptedCommands({ book_work: () => new Promise((resolve) => (release = resolve)) });
    const first = bookWork(commands.invoke, 'like', { lines: ['2x+3=7', 'x=2'], seed: 1 });
    const second = bookWork(commands.invoke, 'like', { seed: 1, lines: ['2x+3=7', 'x=2'] });
    release({ worked: { lines: [] } });
    expect(await first).toEqual(await second);
    expect(commands.callsOf('book_work')).toEqual([{ op: 'like', lines: ['2x+3=7', 'x=2'], seed: 1 }]);
    await bookWork(commands.invoke, 'like', { lines: ['2x+3=7', 'x=2'], seed: 1 });
    expect(commands.callsOf('book_work')).toHaveLength(1);

    const failing = scriptedCommands();
    failing.fail('book_work', 'internal');
    failing.answer('book_work', { next: null });
    await expect(bookWork(failing.invoke, 'next', { line: 'x=2' })).rejects.toThrow();
    await expect(bookWork(failing.invoke, 'next', { line: 'x=2' })).resolves.toEqual({ next: null });
    expect(failing.callsOf('book_work')).toHaveLength(2);
  });

  it('follows "next" from the first line, then asks "like" with the working and the seed', async () => {
    const steps: Record<string, string | undefined> = { '3x+5=11': '3x=6', '3x=6': 'x=2' };
    const commands = scriptedCommands({
      book_work: (args: Record<string, unknown>) => {
        if (args.op === 'next') {
          const text = steps[args.line as string];
          return { next: text ? { text, latex: text, moved: true } : null };
        }
        return { worked: { lines: [{ text: '2x+7=13', latex: '2x+7=13' }, { text: 'x=3', latex: 'x=3' }], check: {} } };
      },
    });
    const worked = await anotherLike(commands.invoke, '3x+5=11', 3);
    expect(worked?.[0].text).toBe('2x+7=13');
    expect(commands.callsOf('book_work').at(-1)).toEqual({ op: 'like', lines: ['3x+5=11', '3x=6', 'x=2'], seed: 3 });
  });
});

describe('marking a sheet', () => {
  const row = notationById('en');

  it('asks the move of a right line and the broken step of a wrong one', async () => {
    const commands = scriptedCommands({
      mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok', against: 0, chain: [] }, { verdict: 'wrong', against: 1 }] },
      book_work: (args: Record<string, unknown>) =>
        args.op === 'annotate'
          ? { moves: [{ does: 'none' }, { does: 'subtract', by: '5', by_latex: '5', axioms: [2] }] }
          : { broken: { left: { does: 'divide', by: '3', by_latex: '3' }, right: { does: 'subtract', by: '3', by_latex: '3' }, axiom: 4 } },
    });
    const marking = await markSheet(commands.invoke, ['3x+5=11', '3x=6', 'x=3'], row);
    expect(commands.callsOf('mark_lines')[0]).toEqual({
      lines: [
        { text: '3x+5=11', joined: false },
        { text: '3x=6', joined: true },
        { text: 'x=3', joined: true },
      ],
      notation: 'en',
    });
    expect(marking.moves[1]?.does).toBe('subtract');
    expect(commands.callsOf('book_work')).toContainEqual({ op: 'broken', above: '3x=6', below: 'x=3' });
    const said = kelvraSays(['3x+5=11', '3x=6', 'x=3'], marking, true);
    expect(said[0]).toBe('Wrong. On the left you divided by $3$; on the right you took away $3$. That breaks axiom 4: do the same to both sides.');
    // The row says of the wrong line what the marked page says.
    expect(marking.notes).toEqual([null, null, [{ text: "It doesn't say the same as line 2." }]]);
  });

  it("names a wrong line's slip and an unchecked line's reason as the marked page does", async () => {
    const slip = { kind: 'term-not-multiplied', values: { k: '2', left: '3', form: 'bracket', place: '2(3x-1)' } };
    const commands = scriptedCommands({
      mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'wrong', against: 0, slip }, { verdict: 'unjudged', code: 'too_long' }] },
      book_work: {},
    });
    const marking = await markSheet(commands.invoke, ['2(3x-1)=4x+10', '6x-1=4x+10', 'x=11/2'], row);
    const plain = (at: number) => (marking.notes[at] ?? []).map((part) => ('text' in part ? part.text : part.math)).join('');
    expect(plain(1)).toBe('When you multiply out a bracket, multiply every term inside it by the factor in front: k(a+b)=ka+kb.');
    expect(plain(2)).not.toBe('');
  });

  it('keeps the root the working lost, as the marked page names it', async () => {
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok', chain: [] }], lost }, book_work: { moves: [] } });
    const marking = await markSheet(commands.invoke, ['(x-2)(x-3)=0', 'x=2'], row);
    expect(marking.lost).toMatchObject({ symbol: 'x', lost: '3' });
    const whole = await markSheet(scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }] }, book_work: { moves: [] } }).invoke, ['(x-2)(x-3)=0', 'x=2 or x=3'], row);
    expect(whole.lost).toBeNull();
  });

  it('leaves every line unread when the marking fails', async () => {
    const commands = scriptedCommands();
    commands.fail('mark_lines', 'internal');
    const marking = await markSheet(commands.invoke, ['3x+5=11', 'x=2'], row);
    expect(marking.marks.map((mark) => mark.verdict)).toEqual(['unread', 'unread']);
    expect(commands.callsOf('book_work')).toHaveLength(0);
  });

  // Right against the line above, but resting on a line Kelvra could not
  // check, or with no other solution looked for: never right, nor solved.
  it.each([
    ['resting on an unchecked line', { restsOn: 1 }, 'It follows from line 2, which Kelvra could not check.'],
    [
      'with no other solution looked for',
      { unsought: true, against: 0 },
      'I checked it by putting its values into line 1. Kelvra did not look for other solutions.',
    ],
  ])('neither solves nor calls right an answer %s', async (_case, open, says) => {
    const lines = ['3x+5=11', '3x=6', 'x=2'];
    const commands = scriptedCommands({
      mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'unjudged' }, { verdict: 'ok', chain: [], ...open }] },
      book_work: { moves: [] },
    });
    const marking = await markSheet(commands.invoke, lines, row);
    expect(marking.marks[2].verdict).toBe('open');
    expect(sheetSolved(lines, marking.marks)).toBe(false);
    expect(kelvraSays(lines, marking, true)).toEqual([says]);
    expect(marking.notes[2]).toEqual([{ text: says }]);
    expect(commands.callsOf('book_work')).toEqual([]);
  });

  it('says what a reached value lacks when a check is expected', async () => {
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok', chain: [] }] }, book_work: { moves: [] } });
    const marking = await markSheet(commands.invoke, ['3x+5=11', 'x=2'], row);
    expect(kelvraSays(['3x+5=11', 'x=2'], marking, true)).toEqual([
      'You reached $x = 2$. The check is missing: put $2$ in place of $x$ on both sides.',
    ]);
    expect(kelvraSays(['3x+5=11', 'x=2'], marking, false)).toEqual(['You reached $x = 2$.']);
  });
});

describe('the balance', () => {
  const weighing = readWeighing({
    x: '2',
    lines: [
      { left: '11', right: '11', level: true },
      { left: '6', right: '8', level: false },
    ],
  })!;

  it('tilts 9° towards the heavier pan, level when equal', () => {
    expect(weighing.lines.map(beamAngle)).toEqual([0, 9]);
    expect(beamAngle({ left: '3/2', right: '1', level: false })).toBe(-9);
  });

  it('tells the step in timed phases', () => {
    const phases = balancePhases(weighing, null, {
      left: { does: 'subtract', by: '5', by_latex: '5', axioms: [] },
      right: { does: 'subtract', by: '3', by_latex: '3', axioms: [] },
      axiom: 2,
    });
    expect(phases.map((phase) => phase.text)).toEqual([
      'The first line, weighed with $x = 2$: both pans hold the same.',
      'Now the line is rewritten: the step is done on the pans.',
      'Unequal: on the left took away $5$, on the right took away $3$.',
      'The balance falls: the line no longer says the same.',
    ]);
    expect([0, 1, 2, 3].map(phaseMs)).toEqual([2_400, 3_000, 2_600, 2_600]);
  });

  it('reads only two weighed lines', () => {
    expect(readWeighing({ lines: [{ left: '1', right: '1' }] })).toBeNull();
  });
});
