import { beforeEach, describe, expect, it } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { forgetBookWorkForTests } from '../sheet/book-work';
import { calculate } from './calculate';

beforeEach(() => forgetBookWorkForTests());

// The program's reader has no exact value for it.
const noValue = { tipo: 'calcular', value: null, text: null, latex: null };

describe('calculate', () => {
  it('gives the exact value the program reads, a root as its LaTeX', async () => {
    const commands = scriptedCommands({
      run_tool: [
        { tipo: 'calcular', value: { numerator: '1', denominator: '2' }, text: '1/2', latex: '\\frac{1}{2}' },
        { tipo: 'calcular', value: null, text: null, latex: '2\\sqrt{2}' },
      ],
    });
    expect(await calculate(commands.invoke, ' 1/3 + 1/6 ')).toEqual({ kind: 'exact', value: '1/2' });
    expect(await calculate(commands.invoke, 'sqrt(8)')).toEqual({ kind: 'exactForm', latex: '2\\sqrt{2}' });
    expect(commands.callsOf('run_tool')).toEqual([
      { tipo: 'calcular', expressao: '1/3 + 1/6' },
      { tipo: 'calcular', expressao: 'sqrt(8)' },
    ]);
  });

  // Where the program gives no value, or cannot be asked, the calculation is
  // read here.
  it.each([
    ['0,5 × 3', noValue, { kind: 'exact', value: '3/2' }],
    ['log 1000', noValue, { kind: 'real', value: '3' }],
    ['sqrt(2)', undefined, { kind: 'real', value: '1.41421356237' }],
    ['21-8', undefined, { kind: 'exact', value: '13' }],
    ['2a + 1', noValue, { kind: 'unread' }],
    ['1/0', noValue, { kind: 'unread' }],
    ['2 + 3 = 5', noValue, { kind: 'unread' }],
  ])('%s', async (text, reply, wanted) => {
    const commands = scriptedCommands(reply === undefined ? {} : { run_tool: reply });
    expect(await calculate(commands.invoke, text)).toEqual(wanted);
    expect(commands.calls.map((call) => call.name)).toEqual(['run_tool']);
  });

  it('asks nothing for an empty calculation', async () => {
    const commands = scriptedCommands();
    expect(await calculate(commands.invoke, '  ')).toEqual({ kind: 'unread' });
    expect(commands.calls).toEqual([]);
  });

  it('solves an equation with the working engine, and says so when it cannot', async () => {
    const commands = scriptedCommands({
      run_tool: noValue,
      book_work: [{ lines: [], x: '4' }, { lines: null }],
    });
    expect(await calculate(commands.invoke, '5x-2=3x+6')).toEqual({ kind: 'solution', value: '4' });
    expect(commands.callsOf('book_work')).toEqual([{ op: 'weigh', first: '5x-2=3x+6', lines: ['5x-2=3x+6'] }]);
    expect(await calculate(commands.invoke, 'x^5 = x + 1')).toEqual({ kind: 'unsolved' });
  });
});
