import { describe, expect, it } from 'vitest';
import type { ItemSummary } from './types';
import { compareCandidates, keepCheckedSolutions } from './working';

const rational = (numerator: string) => ({ kind: 'rational', value: { denominator: '1', numerator } });

// The solve answer of x^2 - 9 = 0 as the service writes it.
const solved = {
  domain: 'real',
  kind: 'solutions',
  set: '\\left\\{-3, 3\\right\\}',
  targetSymbolId: 's:x',
  values: [
    { exact: rational('-3'), multiplicity: 1 },
    { exact: rational('3'), multiplicity: 1 },
  ],
};

describe('the solution set kept in Working', () => {
  it('keeps the whole answer when nothing is left out and drops only the values left out', () => {
    expect(keepCheckedSolutions(solved, [])).toEqual(solved);
    // The checkbox's value may be written with its members in another order.
    const withoutMinusThree = keepCheckedSolutions(solved, [{ value: { numerator: '-3', denominator: '1' }, kind: 'rational' }]);
    expect(withoutMinusThree).toEqual({ ...solved, values: [solved.values[1]] });
    expect(keepCheckedSolutions(solved, [rational('-3'), rational('3')])?.values).toEqual([]);
    expect(solved.values).toHaveLength(2);
  });

  it('answers null for an answer without solution values', () => {
    expect(keepCheckedSolutions(null, [])).toBeNull();
    expect(keepCheckedSolutions({ kind: 'scalar', exact: { numerator: '1', denominator: '1' } }, [])).toBeNull();
  });
});

describe('the statements an item can be compared with', () => {
  const item = (itemId: string, contextVersionId: string | null): ItemSummary => ({
    itemId,
    versionId: `${itemId}-v`,
    authoredText: itemId,
    kind: 'relation',
    functionDomain: null,
    contextVersionId,
  });

  it('are the other items of the same recorded context', () => {
    const items = [item('a', 'c1'), item('b', 'c1'), item('c', 'c2'), item('d', null)];
    expect(compareCandidates(items, items[0]).map((entry) => entry.itemId)).toEqual(['b']);
    expect(compareCandidates([...items, item('e', null)], items[3])).toEqual([]);
  });
});
