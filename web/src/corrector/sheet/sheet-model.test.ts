import { afterEach, describe, expect, it } from 'vitest';
import { notationById } from '../../notation';
import { scriptedCommands } from '../testing/scripted-commands';
import { balance_phases, beam_angle, phase_ms, read_weighing } from './balance';
import { book_work, forget_book_work_for_tests } from './book-work';
import {
  another_like,
  bounded_number,
  can_lessen,
  can_raise,
  check_prefill,
  hint_offered,
  mark_sheet,
  read_mark,
  sheet_solved,
  type LineMark,
} from './sheet-model';
import { kelvra_says } from './sheet-words';

afterEach(() => forget_book_work_for_tests());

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
    expect(sheet_solved(lines, marks)).toBe(solved);
  });

  it('reads a chain only from a list of links or true', () => {
    expect(read_mark({ verdict: 'ok', chain: [], solves: true }).solves).toBe(false);
    expect(read_mark({ verdict: 'ok', chain: [{ line: 1 }], solves: true }).solves).toBe(true);
    expect(read_mark({ verdict: 'maybe' }).verdict).toBe('unread');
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
    expect(check_prefill(first, value)).toBe(prefill);
  });
});

it('bounds the numbers of "What if" to 1 and 99', () => {
  expect([can_lessen(1), can_lessen(2), can_raise(99), can_raise(98)]).toEqual([false, true, false, true]);
  expect([bounded_number(0), bounded_number(100), bounded_number(7)]).toEqual([1, 99, 7]);
});

it('offers a hint after two wrongs or 25 s, only when a next step is known', () => {
  const base = { wrongs: 0, idleMs: 0, solved: false, nextKnown: true, declined: false };
  expect(hint_offered(base)).toBe(false);
  expect(hint_offered({ ...base, wrongs: 2 })).toBe(true);
  expect(hint_offered({ ...base, idleMs: 24_999 })).toBe(false);
  expect(hint_offered({ ...base, idleMs: 25_000 })).toBe(true);
  expect(hint_offered({ ...base, wrongs: 2, nextKnown: false })).toBe(false);
  expect(hint_offered({ ...base, wrongs: 2, declined: true })).toBe(false);
  expect(hint_offered({ ...base, wrongs: 2, solved: true })).toBe(false);
});

describe('book work calls', () => {
  it('share one pending call for equal requests and forget a failure', async () => {
    let release: (value: unknown) => void = () => {};
    const commands = scriptedCommands({ book_work: () => new Promise((resolve) => (release = resolve)) });
    const first = book_work(commands.invoke, 'like', { lines: ['2x+3=7', 'x=2'], seed: 1 });
    const second = book_work(commands.invoke, 'like', { seed: 1, lines: ['2x+3=7', 'x=2'] });
    release({ worked: { lines: [] } });
    expect(await first).toEqual(await second);
    expect(commands.callsOf('book_work')).toEqual([{ op: 'like', lines: ['2x+3=7', 'x=2'], seed: 1 }]);
    await book_work(commands.invoke, 'like', { lines: ['2x+3=7', 'x=2'], seed: 1 });
    expect(commands.callsOf('book_work')).toHaveLength(1);

    const failing = scriptedCommands();
    failing.fail('book_work', 'internal');
    failing.answer('book_work', { next: null });
    await expect(book_work(failing.invoke, 'next', { line: 'x=2' })).rejects.toThrow();
    await expect(book_work(failing.invoke, 'next', { line: 'x=2' })).resolves.toEqual({ next: null });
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
    const worked = await another_like(commands.invoke, '3x+5=11', 3);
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
    const marking = await mark_sheet(commands.invoke, ['3x+5=11', '3x=6', 'x=3'], row);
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
    const said = kelvra_says(['3x+5=11', '3x=6', 'x=3'], marking, true);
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
    const marking = await mark_sheet(commands.invoke, ['2(3x-1)=4x+10', '6x-1=4x+10', 'x=11/2'], row);
    const plain = (at: number) => (marking.notes[at] ?? []).map((part) => ('text' in part ? part.text : part.math)).join('');
    expect(plain(1)).toBe('When you multiply out a bracket, multiply every term inside it by the factor in front: k(a+b)=ka+kb.');
    expect(plain(2)).not.toBe('');
  });

  it('keeps the root the working lost, as the marked page names it', async () => {
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok', chain: [] }], lost }, book_work: { moves: [] } });
    const marking = await mark_sheet(commands.invoke, ['(x-2)(x-3)=0', 'x=2'], row);
    expect(marking.lost).toMatchObject({ symbol: 'x', lost: '3' });
    const whole = await mark_sheet(scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }] }, book_work: { moves: [] } }).invoke, ['(x-2)(x-3)=0', 'x=2 or x=3'], row);
    expect(whole.lost).toBeNull();
  });

  it('leaves every line unread when the marking fails', async () => {
    const commands = scriptedCommands();
    commands.fail('mark_lines', 'internal');
    const marking = await mark_sheet(commands.invoke, ['3x+5=11', 'x=2'], row);
    expect(marking.marks.map((mark) => mark.verdict)).toEqual(['unread', 'unread']);
    expect(commands.callsOf('book_work')).toHaveLength(0);
  });

  it('says what a reached value lacks when a check is expected', async () => {
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok', chain: [] }] }, book_work: { moves: [] } });
    const marking = await mark_sheet(commands.invoke, ['3x+5=11', 'x=2'], row);
    expect(kelvra_says(['3x+5=11', 'x=2'], marking, true)).toEqual([
      'You reached $x = 2$. The check is missing: put $2$ in place of $x$ on both sides.',
    ]);
    expect(kelvra_says(['3x+5=11', 'x=2'], marking, false)).toEqual(['You reached $x = 2$.']);
  });
});

describe('the balance', () => {
  const weighing = read_weighing({
    x: '2',
    lines: [
      { left: '11', right: '11', level: true },
      { left: '6', right: '8', level: false },
    ],
  })!;

  it('tilts 9° towards the heavier pan, level when equal', () => {
    expect(weighing.lines.map(beam_angle)).toEqual([0, 9]);
    expect(beam_angle({ left: '3/2', right: '1', level: false })).toBe(-9);
  });

  it('tells the step in timed phases', () => {
    const phases = balance_phases(weighing, null, {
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
    expect([0, 1, 2, 3].map(phase_ms)).toEqual([2_400, 3_000, 2_600, 2_600]);
  });

  it('reads only two weighed lines', () => {
    expect(read_weighing({ lines: [{ left: '1', right: '1' }] })).toBeNull();
  });
});
