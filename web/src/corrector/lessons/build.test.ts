import { describe, expect, it } from 'vitest';
import { conditionHolds } from './build';

describe('the numbers chosen for letters', () => {
  it.each([
    ['a + b = 10', { a: '7', b: '3' }, true],
    ['a + b = 10', { a: '7', b: '4' }, false],
    ['a + b = 10', { a: '7,5', b: '2,5' }, true],
    ['2a = b', { a: '3', b: '6' }, true],
    ['2a = b', { a: '3', b: '-6' }, false],
    ['a < b ≤ 5', { a: '1', b: '5' }, true],
    ['a < b ≤ 5', { a: '5', b: '5' }, false],
    ['a ≠ b', { a: '2', b: '2' }, false],
    ['a + b = 10', { a: '', b: '3' }, null],
    ['a + b = 10', { a: 'sete', b: '3' }, null],
    ['a + b', { a: '1', b: '2' }, null],
  ])('%s with %j', (condition, chosen, holds) => {
    expect(conditionHolds(condition, ['a', 'b'], chosen)).toBe(holds);
  });
});
