import { beforeEach, describe, expect, it } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { forget_book_work_for_tests } from '../sheet/book-work';
import { calculate } from './calculate';

beforeEach(() => forget_book_work_for_tests());

describe('calculate', () => {
  it.each([
    ['21-8', { kind: 'exact', value: '13' }],
    ['1/3 + 1/6', { kind: 'exact', value: '1/2' }],
    ['2^10 : 4', { kind: 'exact', value: '256' }],
    ['0,5 × 3', { kind: 'exact', value: '3/2' }],
    ['log 1000', { kind: 'real', value: '3' }],
    ['sqrt(2)', { kind: 'real', value: '1.41421356237' }],
    ['2a + 1', { kind: 'unread' }],
    ['1/0', { kind: 'unread' }],
    ['2 + 3 = 5', { kind: 'unread' }],
    ['', { kind: 'unread' }],
  ])('%s', async (text, wanted) => {
    const commands = scriptedCommands();
    expect(await calculate(commands.invoke, text)).toEqual(wanted);
    expect(commands.calls).toEqual([]);
  });

  it('solves an equation with the working engine, and says so when it cannot', async () => {
    const commands = scriptedCommands({
      book_work: [{ lines: [], x: '4' }, { lines: null }],
    });
    expect(await calculate(commands.invoke, '5x-2=3x+6')).toEqual({ kind: 'solution', value: '4' });
    expect(commands.callsOf('book_work')).toEqual([{ op: 'weigh', first: '5x-2=3x+6', lines: ['5x-2=3x+6'] }]);
    expect(await calculate(commands.invoke, 'x^5 = x + 1')).toEqual({ kind: 'unsolved' });
  });
});
