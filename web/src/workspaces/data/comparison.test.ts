import { describe, expect, it } from 'vitest';
import { OUTSIDE, lawOutcomes, modelArgument, optionTarget, outcomeKey, proposedCategoryMapping, readMembership, targetOption, unmappedCategories, type ModelChoice } from './comparison';
import type { Column } from './model';

const interpretation = { trimWhitespace: true, decimalMark: '.' as const, missingTokens: [], categoryTokenMap: {}, booleanTokenMap: {} };
const categorical = (levels: [string, string][]): Column => ({
  id: 'pet',
  name: 'pet',
  kind: 'categorical',
  unitLabel: '',
  categoryLevels: levels.map(([id, label]) => ({ id, label })),
  interpretation,
});
const numeric: Column = { ...categorical([]), id: 'n', kind: 'numeric' };
const OFFERED = [
  { key: 'A', label: 'cat' },
  { key: 'B', label: 'dog' },
  { key: 'C', label: 'C' },
];

describe('the category mapping', () => {
  it('keeps a target that still fits, else proposes the outcome named like the category, else leaves it open', () => {
    // l1 by its label, l2 kept, l3 stale (no such outcome) and without a
    // match, l4 by an outcome key equal to its label, l5 kept outside.
    const column = categorical([
      ['l1', 'cat'],
      ['l2', 'dog'],
      ['l3', 'bird'],
      ['l4', 'C'],
      ['l5', 'eel'],
    ]);
    const before = { l2: 'A', l3: 'D', l5: OUTSIDE, gone: 'B' };
    const mapping = proposedCategoryMapping(column, 'outcomes', OFFERED, before);
    expect(mapping).toEqual({ l1: 'A', l2: 'A', l4: 'C', l5: OUTSIDE });
    expect(unmappedCategories(column, 'outcomes', mapping)).toEqual(['bird']);
  });

  it('maps an event by membership only, and a numeric column not at all', () => {
    const column = categorical([
      ['h', 'heads'],
      ['t', 'tails'],
    ]);
    // An outcome key is no event membership; true, false and outside are.
    expect(proposedCategoryMapping(column, 'event', OFFERED, { h: 'A', t: false })).toEqual({ t: false });
    expect(proposedCategoryMapping(column, 'event', OFFERED, { h: true, t: OUTSIDE })).toEqual({ h: true, t: OUTSIDE });
    expect(unmappedCategories(column, 'event', { t: false })).toEqual(['heads']);
    expect(proposedCategoryMapping(numeric, 'variable', OFFERED, { x: 'A' })).toEqual({});
    expect(unmappedCategories(numeric, 'variable', {})).toEqual([]);
    expect(unmappedCategories(column, 'variable', {})).toEqual([]);
  });

  it('round-trips each target through the field', () => {
    for (const target of ['A', 'outcome:x', true, false, OUTSIDE]) expect(optionTarget(targetOption(target))).toEqual(target);
    expect(optionTarget('')).toBeUndefined();
    expect(targetOption(undefined)).toBe('');
  });

  it('keys an atom by its id and an arrangement by its sorted compact text, as the comparison does', () => {
    expect(outcomeKey({ kind: 'atom', id: 'A' })).toBe('A');
    expect(outcomeKey([{ poolId: 'urn', memberId: 'a' }, { memberId: 'b', poolId: 'urn' }])).toBe('[{"memberId":"a","poolId":"urn"},{"memberId":"b","poolId":"urn"}]');
    const law = { rows: [{ outcome: { kind: 'atom', id: 'A' } }, { outcome: { kind: 'atom', id: 'A' } }, { outcome: ['x'] }, 'junk'] };
    expect(lawOutcomes(law, () => '')).toEqual([
      { key: 'A', label: 'A' },
      { key: '["x"]', label: '["x"]' },
    ]);
  });
});

describe('the model request', () => {
  const choice: ModelChoice = {
    item: { itemId: 'p', versionId: 'pv' },
    contextId: 'pc',
    kind: 'event',
    eventId: 'e',
    variableId: 'v',
    categoryMapping: { h: true },
    mappingConfirmed: true,
  };

  it('sends only what its kind reads', () => {
    const column = categorical([['h', 'heads']]);
    expect(modelArgument(choice, column)).toEqual({ item: choice.item, contextId: 'pc', mappingConfirmed: true, kind: 'event', eventId: 'e', categoryMapping: { h: true } });
    expect(modelArgument({ ...choice, kind: 'variable' }, numeric)).toEqual({ item: choice.item, contextId: 'pc', mappingConfirmed: true, kind: 'variable', variableId: 'v' });
    expect(modelArgument({ ...choice, kind: 'event' }, { ...column, kind: 'boolean' })).not.toHaveProperty('categoryMapping');
  });

  it('drops a membership of another dataset version', () => {
    const membership = { datasetVersionId: 'ds-1', arguments: { operation: 'data_frequency' }, resultPath: '/bins/0' };
    expect(readMembership(membership, 'ds-1')).toEqual(membership);
    expect(readMembership(membership, 'ds-2')).toBeNull();
    expect(readMembership({ ...membership, resultPath: 3 }, null)).toBeNull();
  });
});
