import { describe, expect, it } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { answersMatch } from './answers';
import { judgeLines, linesReach, photographedLines, type JudgedLine } from './line-judge';

const verdicts = (lines: JudgedLine[]) => lines.map((line) => line.verdict);
const plain = (parts: JudgedLine['reason']) => (parts ?? []).map((part) => ('text' in part ? part.text : part.math)).join('');

describe('judging the lines of a working sheet', () => {
  it('sends equations to the marker with a leading "=" read on the left side, and keeps a repeated line from it', async () => {
    const commands = scriptedCommands({
      mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }, { verdict: 'ok' }] },
    });
    const judged = await judgeLines(commands.invoke, ['2x + 3 = 11'], ['2x = 8', '2x = 8', '= 8', 'x = 4']);
    expect(verdicts(judged)).toEqual(['given', 'right', 'repeated', 'repeated', 'right']);
    expect(judged[3].read).toBe('2x = 8');
    expect(commands.callsOf('mark_lines')[0].lines).toEqual([
      { text: '2x + 3 = 11', joined: false },
      { text: '2x = 8', joined: true },
      { text: 'x = 4', joined: true },
    ]);
  });

  it('gives the last right line the exercise\'s note when the working lost a root there', async () => {
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }], lost } });
    const judged = await judgeLines(commands.invoke, ['(x - 2)(x - 3) = 0'], ['x = 2']);
    expect(judged[1]).toMatchObject({ verdict: 'right', note: 'x = 3 was lost.' });
    const whole = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }] } });
    expect((await judgeLines(whole.invoke, ['(x - 2)(x - 3) = 0'], ['x = 2 or x = 3']))[1].note).toBeNull();
  });

  it('says of a wrong line what the marked page says, and a later right line comes from it', async () => {
    const commands = scriptedCommands({
      mark_lines: {
        lines: [
          { verdict: 'given' },
          { verdict: 'wrong', slip: null, against: 0, witness: { symbol: 'x', value: '7', solves: 'here' } },
          { verdict: 'ok', carried: true },
        ],
      },
    });
    const judged = await judgeLines(commands.invoke, ['2x + 3 = 11'], ['2x = 14', 'x = 7']);
    expect(verdicts(judged)).toEqual(['given', 'wrong', 'carried']);
    expect(plain(judged[1].reason)).toBe("It doesn't say the same as line 1. x = 7 solves this line, but not line 1.");
    expect(judged[2].note).toBe('Right, but it comes from the mistake in line 2.');
  });

  it("names a wrong line's slip and an unchecked line's reason, numbered as the sheet numbers its lines", async () => {
    const commands = scriptedCommands({
      mark_lines: {
        lines: [
          { verdict: 'given' },
          { verdict: 'wrong', against: 0, slip: { kind: 'term-not-multiplied', values: { k: '2', left: '3', form: 'bracket', place: '2(3x - 1)' } } },
          { verdict: 'unjudged', code: 'too_long' },
        ],
      },
    });
    const judged = await judgeLines(commands.invoke, ['2(3x - 1) = 4x + 10'], ['6x - 1 = 4x + 10', '3 + 4 = 7', 'x = 11/2']);
    expect(verdicts(judged)).toEqual(['given', 'wrong', 'right', 'unread']);
    expect(judged[1].slip).toBe('term-not-multiplied');
    expect(plain(judged[1].reason)).toBe('When you multiply out a bracket, multiply every term inside it by the factor in front: k(a+b)=ka+kb.');
    expect(plain(judged[3].reason)).not.toBe('');
    // The statement goes first, the student's first line joined to it.
    expect((commands.callsOf('mark_lines')[0].lines as unknown[]).slice(0, 2)).toEqual([
      { text: '2(3x - 1) = 4x + 10', joined: false },
      { text: '6x - 1 = 4x + 10', joined: true },
    ]);
  });

  it.each([
    ['resting on an unchecked line', { restsOn: 1 }, 'It follows from line 2, which Kelvra could not check.'],
    [
      'with no other solution looked for',
      { unsought: true, against: 0 },
      'I checked it by putting its values into line 1. Kelvra did not look for other solutions.',
    ],
  ])('calls no answer %s right, nor the expected answer reached', async (_case, open, says) => {
    const marks = [{ verdict: 'given' }, { verdict: 'unjudged' }, { verdict: 'ok', ...open }];
    const commands = scriptedCommands({ mark_lines: { lines: marks } });
    const judged = await judgeLines(commands.invoke, ['3x + 5 = 11'], ['3x = 6', 'x = 2']);
    expect(verdicts(judged)).toEqual(['given', 'unread', 'unread']);
    expect(plain(judged[2].reason)).toBe(says);
    expect(linesReach(judged, '2', answersMatch)).toBe(false);
  });

  it('leaves every line unread without a side, with an empty side, or when the marker fails', async () => {
    const commands = scriptedCommands();
    commands.fail('mark_lines', 'service_unavailable');
    const judged = await judgeLines(commands.invoke, ['2x + 3 = 11'], ['2x 8', '2x =', 'x = 4']);
    expect(verdicts(judged)).toEqual(['given', 'unread', 'unread', 'unread']);
  });

  it('judges calculations here: chains by their values, approximations by the places written', async () => {
    const commands = scriptedCommands();
    const judged = await judgeLines(commands.invoke, [], ['3 + 4 · 2 = 3 + 8 = 11', '7/2 = 3,5', '2 + 2 = 5', '√2 ≈ 1,41', '√2 ≈ 1,42']);
    expect(verdicts(judged)).toEqual(['right', 'right', 'unequal', 'right', 'unequal']);
    expect(judged[2].note).toBe('The two sides are not equal: 4 and 5.');
    expect(commands.callsOf('mark_lines')).toEqual([]);
  });

  it('sees the expected answer reached by the last right line, or by every letter of a system', () => {
    const line = (read: string, verdict: JudgedLine['verdict'] = 'right'): JudgedLine => ({ text: read, read, verdict, slip: null, note: null });
    expect(linesReach([line('2x + 3 = 11', 'given'), line('x = 4')], '4', answersMatch)).toBe(true);
    expect(linesReach([line('2x + 3 = 11', 'given'), line('x = 4', 'wrong')], '4', answersMatch)).toBe(false);
    expect(linesReach([line('3 + 8 = 11')], '11', answersMatch)).toBe(true);
    expect(linesReach([line('x + y = 5', 'given'), line('x = 2'), line('y = 3')], 'x = 2; y = 3', answersMatch)).toBe(true);
    expect(linesReach([line('x + y = 5', 'given'), line('x = 2')], 'x = 2; y = 3', answersMatch)).toBe(false);
  });
});

describe("a photographed page's lines on the sheet", () => {
  it.each<[string, string[], string[], string[]]>([
    ['a first line equal to the given one, blanks aside', ['2x+3=11', '2x=8'], ['2x + 3 = 11'], ['2x=8']],
    ['a first line that is not the given one', ['2x=8', 'x=4'], ['2x + 3 = 11'], ['2x=8', 'x=4']],
    ["a system's equations copied", ['x+y=5', 'x-y=1', '2x=6'], ['x + y = 5', 'x - y = 1'], ['2x=6']],
    ["a system's first equation only", ['x+y=5', 'x=3'], ['x + y = 5', 'x - y = 1'], ['x=3']],
    ['only the given line', ['2x+3=11'], ['2x + 3 = 11'], []],
  ])('drops %s', (_case, read, given, own) => {
    expect(photographedLines(read, given)).toEqual(own);
  });
});
