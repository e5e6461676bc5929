import { describe, expect, it } from 'vitest';
import { literal, type Choice, type CountingSpecification, type Draw } from './choices';
import { arrangementOf, memberOptions, offeredPredicateKinds, positionLabels, predicateOfKind, readPredicate, type Predicate } from './predicates';

const ann = { memberId: 'ann', poolId: 'people' };
const bo = { memberId: 'bo', poolId: 'people' };
const draw = (change: Partial<Draw> = {}): Draw => ({ kind: 'draw', id: 'd', poolId: 'people', length: literal('3'), order: 'ordered', repetition: 'forbidden', ...change });
const multiset: Choice = {
  kind: 'multisetArrangement',
  id: 'm',
  types: [
    { id: 'a', label: 'A', multiplicity: literal('2') },
    { id: 'b', label: 'B', multiplicity: literal('1') },
  ],
};
const SPECIFICATION: CountingSpecification = {
  kind: 'countingInvestigation',
  name: 'Pools',
  parameters: [{ id: 'n', name: 'n' }],
  pools: [
    { kind: 'named', id: 'people', name: 'People', members: [{ id: 'ann', label: 'Ann' }, { id: 'bo', label: 'Bo' }] },
    { kind: 'indexed', id: 'three', name: 'Three', size: literal('3') },
    { kind: 'indexed', id: 'many', name: 'Many', size: { kind: 'parameter', parameterId: 'n' } },
  ],
  root: draw(),
};

describe('a condition read back from what the service wrote', () => {
  // Every kind as the counting reader takes it, nested as deep as it goes.
  const valid: [string, Predicate][] = [
    ['occurrences', { kind: 'occurrences', member: ann, comparison: 'le', bound: { kind: 'parameter', parameterId: 'n' } }],
    ['positionIs', { kind: 'positionIs', position: 2, member: { typeId: 'a' } }],
    ['all', { kind: 'all', terms: [{ kind: 'occurrences', member: ann, comparison: 'eq', bound: literal('1') }, { kind: 'positionIs', position: 0, member: bo }] }],
    ['any of a negation', { kind: 'any', terms: [{ kind: 'not', term: { kind: 'positionIs', position: 0, member: ann } }, { kind: 'occurrences', member: bo, comparison: 'ge', bound: literal('2') }] }],
  ];
  it.each(valid)('%s reads as written', (_, predicate) => {
    expect(readPredicate(JSON.parse(JSON.stringify(predicate)))).toEqual(predicate);
  });

  it.each([
    ['a comparison occurrences do not take', { kind: 'occurrences', member: ann, comparison: 'ne', bound: literal('1') }],
    ['a bound that is no number reference', { kind: 'occurrences', member: ann, comparison: 'eq', bound: '1' }],
    ['a position written as text', { kind: 'positionIs', position: '0', member: ann }],
    ['a negative position', { kind: 'positionIs', position: -1, member: ann }],
    ['a position without its member', { kind: 'positionIs', position: 0 }],
    ['an unreadable term deep inside', { kind: 'all', terms: [{ kind: 'not', term: { kind: 'nothing' } }, { kind: 'positionIs', position: 0, member: ann }] }],
    ['an unknown kind', { kind: 'equals', member: ann }],
  ])('%s does not read', (_, value) => {
    expect(readPredicate(value)).toBeNull();
  });
});

describe('what an arrangement offers', () => {
  it('lists named members, the types of a multiset and a small numbered pool; a pool sized by a parameter takes an index', () => {
    const listed = (choice: Choice) => {
      const options = memberOptions(SPECIFICATION, arrangementOf(choice));
      return options.kind === 'listed' ? options.choices.map((choice) => [choice.label, choice.member]) : options;
    };
    expect(listed(draw())).toEqual([
      ['Ann', ann],
      ['Bo', bo],
    ]);
    expect(listed(multiset)).toEqual([
      ['A', { typeId: 'a' }],
      ['B', { typeId: 'b' }],
    ]);
    expect(listed(draw({ poolId: 'three' }))).toEqual(['0', '1', '2'].map((index) => [`#${index}`, { index, poolId: 'three' }]));
    expect(listed(draw({ poolId: 'many' }))).toEqual({ kind: 'numbered', poolId: 'many' });
    // A constrained choice offers its base's members; a product offers none.
    expect(listed({ kind: 'constrained', id: 'c', base: multiset, predicate: null })).toHaveLength(2);
    expect(arrangementOf({ kind: 'product', id: 'p', parts: [] })).toBeNull();
  });

  it('names the positions of an ordered arrangement by its roles; an unordered draw has none, a length by parameter is typed', () => {
    expect(positionLabels(draw({ slotLabels: ['Chair', ''] }))).toEqual(['Chair', 'Position 2', 'Position 3']);
    expect(positionLabels(arrangementOf(multiset))).toEqual(['Position 1', 'Position 2', 'Position 3']);
    expect(positionLabels(draw({ order: 'unordered' }))).toEqual([]);
    expect(positionLabels(draw({ length: { kind: 'parameter', parameterId: 'n' } }))).toBeNull();
    expect(offeredPredicateKinds(draw({ order: 'unordered' }), null)).toEqual(['occurrences', 'all', 'any', 'not']);
    // A condition already at a position keeps its kind offered, so it shows.
    expect(offeredPredicateKinds(draw({ order: 'unordered' }), { kind: 'positionIs', position: 0, member: ann })).toContain('positionIs');
  });
});

describe('the condition a kind starts as', () => {
  const options = memberOptions(SPECIFICATION, draw());
  const atMost: Predicate = { kind: 'occurrences', member: bo, comparison: 'le', bound: literal('1') };
  const once: Predicate = { kind: 'occurrences', member: ann, comparison: 'ge', bound: literal('1') };

  it.each<[string, Parameters<typeof predicateOfKind>[0], Predicate | null, Predicate]>([
    ['a first condition: the first member at least once', 'occurrences', null, once],
    ['a position keeps the member chosen', 'positionIs', atMost, { kind: 'positionIs', position: 0, member: bo }],
    ['a conjunction starts with the condition shown', 'all', atMost, { kind: 'all', terms: [atMost, { ...once, member: bo }] }],
    ['an alternative keeps the terms of a conjunction', 'any', { kind: 'all', terms: [atMost, once] }, { kind: 'any', terms: [atMost, once] }],
    ['a negation negates the condition shown', 'not', atMost, { kind: 'not', term: atMost }],
  ])('%s', (_, kind, before, expected) => {
    expect(predicateOfKind(kind, before, options)).toEqual(expected);
  });
});
