import { describe, expect, it } from 'vitest';
import { literal, type Choice, type CountingSpecification } from '../../workspace-parts/choices';
import {
  arrangementTargets,
  eventOfKind,
  memberValuesAt,
  offeredEventKinds,
  offeredVariableKinds,
  pathTargets,
  readEventExpr,
  readVariableExpr,
  totalTargets,
  unionTargets,
  variableOfKind,
  withCountingSpace,
  type EventExpr,
  type VariableExpr,
} from './expressions';
import { declaredInputs, startingPoint, withParameters } from './model';
import { type ProbabilitySpecification } from '../../workspace-parts/probability-model';

const ids = () => {
  let n = 0;
  return () => `id${++n}`;
};

const member = (id: string) => ({ memberId: id, poolId: 'people' });
const drawOf = (id: string): Choice => ({ kind: 'draw', id, poolId: 'people', length: literal('2'), order: 'ordered', repetition: 'forbidden' });
// A first stage drawn from the people, then a morning draw under a
// condition or an evening arrangement of a multiset.
const STAGES: Choice = {
  kind: 'product',
  id: 'stages',
  parts: [
    { id: 'first', label: 'First', choice: drawOf('first-draw') },
    {
      id: 'then',
      label: 'Then',
      choice: {
        kind: 'taggedUnion',
        id: 'day',
        alternatives: [
          { id: 'morning', label: 'Morning', choice: { kind: 'constrained', id: 'c', base: drawOf('morning-draw'), predicate: { kind: 'positionIs', position: 0, member: member('ann') } } },
          { id: 'evening', label: 'Evening', choice: { kind: 'multisetArrangement', id: 'm', types: [{ id: 'x', label: 'X', multiplicity: literal('1') }] } },
        ],
      },
    },
  ],
};
const COUNTING: CountingSpecification = {
  kind: 'countingInvestigation',
  name: 'Stages',
  parameters: [],
  pools: [{ kind: 'named', id: 'people', name: 'People', members: ['ann', 'bo', 'cy'].map((id) => ({ id, label: id })) }],
  root: STAGES,
};
const model = (change: Partial<ProbabilitySpecification> = {}): ProbabilitySpecification => ({
  kind: 'probabilityInvestigation',
  name: 'Stages',
  experiment: '',
  parameters: [{ id: 'k', name: 'k' }],
  space: { kind: 'counting', specification: COUNTING },
  law: { kind: 'uniform' },
  events: [],
  variables: [],
  ...change,
});
const first = { kind: 'productPart', partId: 'first' } as const;
const then = { kind: 'productPart', partId: 'then' } as const;

describe('an expression read back from what the service wrote', () => {
  // Every event kind as the probability reader takes it.
  const events: [string, EventExpr][] = [
    ['empty', { kind: 'empty' }],
    ['whole', { kind: 'whole' }],
    ['outcomes', { kind: 'outcomes', keys: [{ kind: 'atom', id: 'a' }, { kind: 'atom', id: 'b' }] }],
    ['primitive', { kind: 'primitive', path: [first], predicate: { kind: 'occurrences', member: member('bo'), comparison: 'eq', bound: literal('1') } }],
    ['tagIs', { kind: 'tagIs', path: [then], alternativeId: 'evening' }],
    ['ref', { kind: 'ref', eventId: 'e2' }],
    ['not', { kind: 'not', term: { kind: 'ref', eventId: 'e2' } }],
    ['all', { kind: 'all', terms: [{ kind: 'whole' }, { kind: 'tagIs', path: [then], alternativeId: 'morning' }] }],
    ['any', { kind: 'any', terms: [{ kind: 'empty' }, { kind: 'not', term: { kind: 'whole' } }] }],
    ['valueCompare', { kind: 'valueCompare', variableId: 'x', comparison: 'le', value: { kind: 'parameter', parameterId: 'k' } }],
  ];
  it.each(events)('the event %s reads as written', (_, expression) => {
    expect(readEventExpr(JSON.parse(JSON.stringify(expression)))).toEqual(expression);
  });

  const variables: [string, VariableExpr][] = [
    ['valueTable', { kind: 'valueTable', entries: [{ outcome: { kind: 'atom', id: 'a' }, inputId: 'va' }] }],
    ['indicator', { kind: 'indicator', eventId: 'e1' }],
    ['occurrences', { kind: 'occurrences', path: [first], member: member('cy') }],
    ['memberSum', { kind: 'memberSum', path: [], values: [{ member: member('ann'), inputId: 'v-ann' }] }],
  ];
  it.each(variables)('the variable %s reads as written', (_, definition) => {
    expect(readVariableExpr(JSON.parse(JSON.stringify(definition)))).toEqual(definition);
  });

  it.each([
    ['a path step of no kind', { kind: 'tagIs', path: [{ partId: 'then' }], alternativeId: 'evening' }],
    ['a comparison no variable takes', { kind: 'valueCompare', variableId: 'x', comparison: 'equals', value: literal('1') }],
    ['a compared value that is bare text', { kind: 'valueCompare', variableId: 'x', comparison: 'eq', value: '1' }],
    ['a condition that does not read', { kind: 'primitive', path: [], predicate: { kind: 'positionIs', position: '0', member: member('ann') } }],
    ['a term deep inside that does not read', { kind: 'all', terms: [{ kind: 'whole' }, { kind: 'not', term: { kind: 'every' } }] }],
    ['a member value without its input', { kind: 'memberSum', path: [], values: [{ member: member('ann') }] }],
  ])('%s does not read', (_, value) => {
    expect(readEventExpr(value) ?? readVariableExpr(value)).toBeNull();
  });
});

describe('the parts a path leads to', () => {
  it('names every choice by the parts and alternatives on the way, looking through a condition to its base', () => {
    const shown = (targets: ReturnType<typeof pathTargets>) => targets.map((target) => [target.labels.join(' · '), target.path]);
    expect(shown(pathTargets(STAGES))).toEqual([
      ['', []],
      ['First', [first]],
      ['Then', [then]],
      ['Then · Morning', [then, { kind: 'alternative', alternativeId: 'morning' }]],
      ['Then · Evening', [then, { kind: 'alternative', alternativeId: 'evening' }]],
    ]);
    // Conditions go on arrangements, constrained or not; an alternative is
    // named on the union itself; a variable needs a part every outcome has.
    expect(shown(arrangementTargets(STAGES)).map(([label]) => label)).toEqual(['First', 'Then · Morning', 'Then · Evening']);
    expect(shown(unionTargets(STAGES))).toEqual([['Then', [then]]]);
    expect(shown(totalTargets(STAGES))).toEqual([['First', [first]]]);
  });
});

describe('the expression a kind starts as', () => {
  // "Two selections from five people": two ordered draws with repetition.
  const selections = startingPoint('twoSelections', ids()).specification;
  const counting = (selections.space as Extract<ProbabilitySpecification['space'], { kind: 'counting' }>).specification;
  const pool = counting.pools[0] as Extract<CountingSpecification['pools'][number], { kind: 'named' }>;
  const person1 = { memberId: pool.members[0].id, poolId: pool.id };

  it.each<[string, Parameters<typeof eventOfKind>[0], EventExpr | null, ProbabilitySpecification, EventExpr]>([
    ['a condition on the selections: the first person at least once', 'primitive', null, selections, { kind: 'primitive', path: [], predicate: { kind: 'occurrences', member: person1, comparison: 'ge', bound: literal('1') } }],
    ['an alternative: the first alternative of the first union', 'tagIs', null, model(), { kind: 'tagIs', path: [then], alternativeId: 'morning' }],
    ['a reference: the first other event', 'ref', null, model({ events: [{ id: 'me', name: 'Me', expression: { kind: 'whole' } }, { id: 'other', name: 'Other', expression: { kind: 'empty' } }] }), { kind: 'ref', eventId: 'other' }],
    ['a negation of the event shown', 'not', { kind: 'ref', eventId: 'other' }, model(), { kind: 'not', term: { kind: 'ref', eventId: 'other' } }],
    ['an intersection starting with the event shown', 'all', { kind: 'empty' }, model(), { kind: 'all', terms: [{ kind: 'empty' }, { kind: 'whole' }] }],
    ['a union keeping the terms of an intersection', 'any', { kind: 'all', terms: [{ kind: 'empty' }, { kind: 'whole' }] }, model(), { kind: 'any', terms: [{ kind: 'empty' }, { kind: 'whole' }] }],
    ['a comparison of the first variable', 'valueCompare', null, model({ variables: [{ id: 'x', name: 'X', definition: { kind: 'indicator', eventId: 'me' } }] }), { kind: 'valueCompare', variableId: 'x', comparison: 'eq', value: literal('1') }],
  ])('%s', (_, kind, before, specification, expected) => {
    expect(eventOfKind(kind, before, specification, 'me')).toEqual(expected);
  });

  it('offers conditions and alternatives on a construction, listed outcomes on atoms, references only to other events', () => {
    expect(offeredEventKinds(model(), 'me', null)).toEqual(['empty', 'whole', 'primitive', 'tagIs', 'not', 'all', 'any']);
    const atoms = startingPoint('namedOutcomes', ids()).specification;
    expect(offeredEventKinds({ ...atoms, events: [{ id: 'me', name: 'Me', expression: null }] }, 'me', null)).toEqual(['empty', 'whole', 'outcomes', 'not', 'all', 'any']);
    // An event already of a kind keeps it, so a stored one shows.
    expect(offeredEventKinds(atoms, 'me', { kind: 'tagIs', path: [], alternativeId: 'a' })).toContain('tagIs');
    expect(offeredVariableKinds(model(), null)).toEqual(['indicator', 'occurrences', 'memberSum']);
    expect(offeredVariableKinds(atoms, null)).toEqual(['valueTable', 'indicator']);
  });

  it('sums over one value per member of the part, each an input of its own that stays with its member', () => {
    const sum = variableOfKind('memberSum', null, model(), ids());
    expect(sum).toEqual({ kind: 'memberSum', path: [first], values: ['ann', 'bo', 'cy'].map((id, index) => ({ member: member(id), inputId: `id${index + 1}` })) });
    expect(variableOfKind('occurrences', null, model(), ids())).toEqual({ kind: 'occurrences', path: [first], member: member('ann') });

    // A member added to the pool gets a value of its own; the others keep theirs.
    const specification = model({ variables: [{ id: 'total', name: 'T', definition: sum }] });
    const people = COUNTING.pools[0] as Extract<CountingSpecification['pools'][number], { kind: 'named' }>;
    const grown = withCountingSpace(specification, { ...COUNTING, pools: [{ ...people, members: [...people.members, { id: 'di', label: 'di' }] }] });
    const values = (readVariableExpr(grown.variables[0].definition) as Extract<VariableExpr, { kind: 'memberSum' }>).values;
    expect(values.slice(0, 3)).toEqual(sum.kind === 'memberSum' ? sum.values : []);
    expect(values[3].member).toEqual(member('di'));
    expect(declaredInputs(grown).map((input) => input.label)).toEqual(['k', 'T(ann)', 'T(bo)', 'T(cy)', 'T(di)']);
    // The construction uses the model's parameters, in name and identity.
    expect(grown.space.kind === 'counting' && grown.space.specification.parameters).toEqual([{ id: 'k', name: 'k' }]);
    const renamed = withParameters(grown, [{ id: 'k', name: 'n' }]);
    expect(renamed.space.kind === 'counting' && renamed.space.specification.parameters).toEqual([{ id: 'k', name: 'n' }]);
    expect(memberValuesAt(COUNTING, [then], [])).toEqual([]);
  });
});
