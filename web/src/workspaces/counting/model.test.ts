import { describe, expect, it } from 'vitest';
import { STARTING_POINTS, claimRequest, countingReviewRequest, effectiveMode, listingArguments, newCountingDraft, parameterValues, readClaimDraft, readCountingView, readOperationDraft, rowCount, startingSpecification, withSpecification, type InputBinding, type OutcomeMode } from './model';
import { choiceNodes, labelsOf, newMemberLabel, withPools, outcomeText, type Choice, type Draw, type CountingSpecification } from '../../workspace-parts/choices';

const ids = () => {
  let n = 0;
  return () => `id${++n}`;
};

// Every identity the engine holds unique: parameters, pools, members,
// choices, parts and multiset types.
function identities(specification: CountingSpecification): string[] {
  const found = specification.parameters.map((parameter) => parameter.id);
  for (const pool of specification.pools) {
    found.push(pool.id);
    if (pool.kind === 'named') found.push(...pool.members.map((member) => member.id));
  }
  for (const choice of choiceNodes(specification.root)) {
    found.push(choice.id);
    if (choice.kind === 'product') found.push(...choice.parts.map((part) => part.id));
    if (choice.kind === 'taggedUnion') found.push(...choice.alternatives.map((part) => part.id));
    if (choice.kind === 'multisetArrangement') found.push(...choice.types.map((type) => type.id));
  }
  return found;
}

describe('the starting points', () => {
  it.each(STARTING_POINTS)('%s is complete, named after itself, with identities of its own', (point) => {
    const specification = startingSpecification(point, ids());
    expect(specification.kind).toBe('countingInvestigation');
    expect(specification.name).not.toBe('');
    const found = identities(specification);
    expect(new Set(found).size).toBe(found.length);
    for (const choice of choiceNodes(specification.root)) {
      if (choice.kind === 'draw') expect(specification.pools.map((pool) => pool.id)).toContain(choice.poolId);
    }
  });

  it('assigns three roles of five people in order, and chooses a group without order', () => {
    const roles = startingSpecification('assignRoles', ids());
    expect(roles.pools).toMatchObject([{ kind: 'named', name: 'People' }]);
    expect(roles.pools[0].kind === 'named' && roles.pools[0].members).toHaveLength(5);
    expect(roles.root).toMatchObject({
      kind: 'draw',
      length: { kind: 'literal', value: '3' },
      order: 'ordered',
      repetition: 'forbidden',
      slotLabels: ['Chair', 'Secretary', 'Treasurer'],
    });
    expect(startingSpecification('chooseGroup', ids()).root).toMatchObject({ order: 'unordered', repetition: 'forbidden' });
    expect(startingSpecification('chooseGroup', ids()).root).not.toHaveProperty('slotLabels');
    expect(startingSpecification('repeatSelections', ids()).root).toMatchObject({ length: { value: '2' }, order: 'ordered', repetition: 'allowed' });
    expect(startingSpecification('arrangeMultiset', ids()).root).toMatchObject({
      types: [
        { label: 'A', multiplicity: { value: '2' } },
        { label: 'B', multiplicity: { value: '1' } },
      ],
    });
    expect(startingSpecification('independentStages', ids()).root).toMatchObject({ kind: 'product', parts: [{ label: 'First stage' }, { label: 'Second stage' }] });
    expect(startingSpecification('taggedAlternatives', ids()).root).toMatchObject({ kind: 'taggedUnion', alternatives: [{ label: 'Morning' }, { label: 'Evening' }] });
  });
});

describe('bindings follow the parameters', () => {
  const local = (parameterId: string, value: string | null): InputBinding => ({ parameterId, binding: { kind: 'local', value }, sources: [] });

  it('keeps the binding of a parameter kept, adds a local one without value and drops the removed ones, in parameter order', () => {
    const start = startingSpecification('chooseGroup', ids());
    const linked: InputBinding = { parameterId: 'n', binding: { kind: 'scalar', symbolId: 's:n' }, sources: [{ kind: 'typed' }], copiedFrom: { value: '5' } };
    let draft = newCountingDraft({ specification: { ...start, parameters: [{ id: 'k', name: 'k' }, { id: 'n', name: 'n' }] }, bindings: [local('k', '3'), linked, local('gone', '9')] });
    expect(draft.bindings).toEqual([local('k', '3'), linked]);
    draft = withSpecification(draft, { ...draft.specification, parameters: [{ id: 'n', name: 'n' }, { id: 'm', name: 'm' }] });
    expect(draft.bindings).toEqual([linked, local('m', null)]);
    draft = withSpecification(draft, { ...draft.specification, parameters: [] });
    expect(draft.bindings).toEqual([]);
  });

  it('sends typed values trimmed and empty ones as null, with the draft references', () => {
    const specification = { ...startingSpecification('chooseGroup', ids()), parameters: [{ id: 'k', name: 'k' }, { id: 'n', name: 'n' }, { id: 's', name: 's' }] };
    const draft = newCountingDraft({
      specification,
      bindings: [local('k', ' 3 '), local('n', '  '), { parameterId: 's', binding: { kind: 'scalar', symbolId: 'sym' }, sources: [] }],
      replaceItem: { itemId: 'i', versionId: 'v' },
    });
    expect(countingReviewRequest(draft, { scopeId: 'g', versionId: 'g1' })).toEqual({
      specification,
      bindings: [local('k', '3'), local('n', null), { parameterId: 's', binding: { kind: 'scalar', symbolId: 'sym' }, sources: [] }],
      text: '',
      fromDraft: false,
      scopeRef: { scopeId: 'g', versionId: 'g1' },
      replaceItem: { itemId: 'i', versionId: 'v' },
    });
    expect(parameterValues(draft.bindings, { k: ' 4 ', n: '', s: '7' })).toEqual({ k: '4', n: null });
  });
});

describe('row counts and outcome views', () => {
  it.each<[string, OutcomeMode, number]>([
    ['500', 'table', 256],
    ['256', 'table', 256],
    ['500', 'tree', 64],
    ['65', 'groups', 64],
    [' 12 ', 'table', 12],
    ['0', 'tree', 0],
  ])('%j rows in %s ask for %i', (count, mode, asked) => {
    expect(rowCount(count, mode)).toEqual({ ok: true, value: asked });
  });

  it.each(['', '3.5', '-1', '1e2', '12 rows'])('refuses the row count %j', (count) => {
    expect(rowCount(count, 'table')).toEqual({ ok: false, error: 'Choose a whole row count.' });
  });

  const draw: Choice = { kind: 'draw', id: 'd', poolId: 'p', length: { kind: 'literal', value: '2' }, order: 'ordered', repetition: 'forbidden' };
  const multiset: Choice = { kind: 'multisetArrangement', id: 'm', types: [] };
  const constrained: Choice = { kind: 'constrained', id: 'c', base: draw, predicate: {} };
  const product: Choice = { kind: 'product', id: 'x', parts: [{ id: 'a', label: 'A', choice: draw }] };
  const union: Choice = { kind: 'taggedUnion', id: 'u', alternatives: [{ id: 'a', label: 'A', choice: draw }] };

  it.each<[OutcomeMode, Choice, OutcomeMode]>([
    ['groups', draw, 'groups'],
    ['groups', multiset, 'table'],
    ['groups', constrained, 'table'],
    ['groups', product, 'table'],
    ['tree', draw, 'tree'],
    ['tree', multiset, 'tree'],
    ['tree', constrained, 'tree'],
    ['tree', product, 'table'],
    ['tree', union, 'table'],
    ['table', union, 'table'],
  ])('%s on a %s shows %s', (mode, node, shown) => {
    expect(effectiveMode(mode, node)).toBe(shown);
  });

  it('builds each listing from the drafts, naming the node only when one is chosen', () => {
    const view = { nodeId: null, prefix: [{ memberId: 'a', poolId: 'p' }], operationDraft: readOperationDraft({ count: '500', offset: '32', groupRank: '2' }) };
    expect(listingArguments(view, 'table')).toEqual({ ok: true, value: { operation: 'counting_outcomes', offset: '32', count: 256 } });
    expect(listingArguments(view, 'tree')).toEqual({ ok: true, value: { operation: 'counting_tree', prefix: view.prefix, offset: '32', count: 64 } });
    expect(listingArguments({ ...view, nodeId: 'd' }, 'groups')).toEqual({
      ok: true,
      value: { operation: 'counting_order_groups', nodeId: 'd', offset: '32', count: 64, groupRank: '2', memberOffset: '0' },
    });
  });

  it('forgets a stored node the specification no longer has, and the prefix under it', () => {
    const specification = startingSpecification('independentStages', ids());
    const stage = choiceNodes(specification.root)[1];
    expect(readCountingView({ nodeId: stage.id, prefix: ['x'] }, specification)).toMatchObject({ nodeId: stage.id, prefix: ['x'] });
    expect(readCountingView({ nodeId: 'removed', prefix: ['x'] }, specification)).toMatchObject({ nodeId: null, prefix: [] });
    expect(readCountingView({ lens: 'trials', outcomeMode: 'mass' }, specification)).toMatchObject({ lens: 'model', outcomeMode: 'table' });
  });
});

describe('the claim draft', () => {
  it('starts as a count claim with text members, as the view state keeps drafts', () => {
    expect(readClaimDraft(null)).toEqual({ kind: 'count', value: '', meaning: 'sample', holds: 'true', outcomes: '[]' });
  });

  it.each<[Record<string, string>, string | null, Record<string, unknown>]>([
    [{ kind: 'count', value: ' 10 ' }, null, { kind: 'count', value: '10' }],
    [{ kind: 'count', value: '11' }, 'd', { kind: 'count', nodeId: 'd', value: '11' }],
    [{ kind: 'membership', holds: 'false', outcomes: '[{"memberId":"a","poolId":"p"}]' }, null, { kind: 'membership', holds: false, outcome: [{ memberId: 'a', poolId: 'p' }] }],
    [{ kind: 'outcomeList', meaning: 'complete', outcomes: '[["a"],["b"]]' }, null, { kind: 'outcomeList', outcomes: [['a'], ['b']], meaning: 'complete' }],
  ])('%j about node %j', (draft, nodeId, claim) => {
    expect(claimRequest(readClaimDraft(draft), nodeId)).toEqual({ ok: true, value: claim });
  });

  it.each([
    { kind: 'membership', outcomes: '[a' },
    { kind: 'outcomeList', outcomes: '{"a":1}' },
  ])('refuses proposed outcomes that do not read: %j', (draft) => {
    expect(claimRequest(readClaimDraft(draft), null)).toEqual({ ok: false, error: 'Write the proposed outcomes as JSON.' });
  });
});

describe('outcomes by their labels', () => {
  it('names members, types, stages and alternatives as the student did', () => {
    const specification = startingSpecification('independentStages', ids());
    const labels = labelsOf(specification);
    const pool = specification.pools[0];
    if (pool.kind !== 'named' || specification.root.kind !== 'product') throw new Error('unexpected start');
    const [first, second] = specification.root.parts;
    const member = (at: number) => ({ memberId: pool.members[at].id, poolId: pool.id });
    expect(outcomeText({ [first.id]: [member(0), member(1)], [second.id]: [member(2)] }, labels)).toBe('First stage: (Person 1, Person 2); Second stage: (Person 3)');
    expect(outcomeText({ alternativeId: first.id, outcome: [{ index: '4', poolId: 'n' }] }, labels)).toBe('First stage: (#4)');
  });
});

describe('pools removed and added', () => {
  it('moves every draw from a removed pool to the first pool left, deep in the tree, and leaves the others', () => {
    const specification = startingSpecification('independentStages', ids());
    if (specification.root.kind !== 'product') throw new Error('unexpected start');
    const [people] = specification.pools;
    const dice = { kind: 'indexed' as const, id: 'dice', name: 'Dice', size: { kind: 'literal' as const, value: '6' } };
    const [first, second] = specification.root.parts;
    const root = {
      ...specification.root,
      parts: [first, { ...second, choice: { kind: 'constrained', id: 'c', base: { ...(second.choice as Draw), poolId: 'dice' }, predicate: null } satisfies Choice }],
    };
    const both = { ...specification, pools: [people, dice], root };
    const poolsOf = (next: ReturnType<typeof withPools>) => choiceNodes(next.root).flatMap((choice) => (choice.kind === 'draw' ? [choice.poolId] : []));
    expect(poolsOf(both)).toEqual([people.id, 'dice']);
    expect(poolsOf(withPools(both, [dice]))).toEqual(['dice', 'dice']);
    expect(poolsOf(withPools(both, [people]))).toEqual([people.id, people.id]);
    expect(poolsOf(withPools(both, []))).toEqual(['', '']);
    expect(withPools(both, [dice, people])).toEqual({ ...both, pools: [dice, people] });
  });

  it('labels a member left without a label by its place, and a new member unlike the others', () => {
    const pool = { kind: 'named' as const, id: 'p', name: 'Team', members: [{ id: 'a', label: 'Member 2' }, { id: 'b', label: '' }] };
    const specification = { ...startingSpecification('chooseGroup', ids()), pools: [pool] };
    const labels = labelsOf(specification);
    expect(outcomeText([{ memberId: 'a', poolId: 'p' }, { memberId: 'b', poolId: 'p' }], labels)).toBe('(Member 2, Team member 2)');
    expect(newMemberLabel(pool)).toBe('Member 3');
    expect(newMemberLabel({ ...pool, members: [{ id: 'a', label: 'Member 3' }, { id: 'b', label: 'Member 4' }] })).toBe('Member 5');
  });
});
