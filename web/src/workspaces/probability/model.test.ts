import { describe, expect, it } from 'vitest';
import { copyDraft, declaredInputs, localBindings, newProbabilityDraft, startingPoint, tableOutcomes, withAtoms, withSpecification } from './model';
import { type ProbabilitySpecification } from '../../workspace-parts/probability-model';
import { continueRecipe, convergenceSeries, freshRecipe, newSeed, readRun, replayRecipe, toggleMeasurement, trialCount, workLimitReach, type Measurement } from './trials';

const UNSAFE = 'This trial index exceeds the exact range supported by these controls. The saved run remains available.';

describe('the trial recipe', () => {
  it('takes a new seed of 32 lowercase hexadecimal digits from a fresh identity', () => {
    expect(newSeed(() => '0F8FAD5B-D9CB-469F-A165-70867728950E')).toBe('0f8fad5bd9cb469fa16570867728950e');
    expect(newSeed()).toMatch(/^[0-9a-f]{32}$/);
    expect(newSeed()).not.toBe(newSeed());
  });

  it.each([
    ['1', 1],
    [' 1000 ', 1000],
    ['100000', 100000],
    ['0', null],
    ['100001', null],
    ['2.5', null],
    ['1e3', null],
    ['', null],
  ])('reads the trial count %j as %j', (text, count) => {
    const read = trialCount(text);
    expect(read).toEqual(count === null ? { ok: false, error: 'Request 1 to 100,000 trials.' } : { ok: true, value: count });
  });

  it('starts a fresh run at index 0 with the count as a number', () => {
    const measurements: Measurement[] = [{ id: 'e1', kind: 'event' }];
    expect(freshRecipe({ requestedCount: 1000, measurements, given: 'e2' }, 'ab'.repeat(16))).toEqual({
      seed: 'ab'.repeat(16),
      startIndex: 0,
      requestedCount: 1000,
      measurements,
      given: 'e2',
    });
  });

  it('refuses a fifth measurement while four are chosen, and lets one be ticked off', () => {
    const four: Measurement[] = ['a', 'b', 'c', 'd'].map((id) => ({ id, kind: 'event' }));
    expect(toggleMeasurement(four, { id: 'x', kind: 'variable' })).toEqual({ ok: false, error: 'Measure at most four events or variables.' });
    expect(toggleMeasurement(four, { id: 'b', kind: 'event' })).toEqual({ ok: true, value: [four[0], four[2], four[3]] });
    // An event and a variable of one id are two measurements.
    expect(toggleMeasurement(four.slice(0, 3), { id: 'a', kind: 'variable' })).toEqual({ ok: true, value: [...four.slice(0, 3), { id: 'a', kind: 'variable' }] });
  });

  const finished = (recipe: Record<string, unknown>, endIndex: unknown) =>
    readRun({ id: 'run-1', status: 'complete', recipe, itemRef: { itemId: 'i', versionId: 'v' }, contextId: 'c', result: { endIndex } })!;
  const recipe = { seed: 'ab'.repeat(16), startIndex: 0, requestedCount: 1000, measurements: [{ id: 'e1', kind: 'event' }], given: null, extra: 'kept' };

  it('replays a run with its recipe unchanged and continues it from its end index', () => {
    const run = finished(recipe, 1000);
    expect(replayRecipe(run)).toEqual({ ok: true, value: recipe });
    expect(continueRecipe(run, 500)).toEqual({ ok: true, value: { recipe: { ...recipe, startIndex: 1000, requestedCount: 500 }, continueRunId: 'run-1' } });
  });

  it.each([
    ['an end index past the safe range', { ...recipe, startIndex: 0 }, 2 ** 53, 'continue'],
    ['a continuation that would pass it', recipe, Number.MAX_SAFE_INTEGER - 10, 'continue'],
    ['a start index past it', { ...recipe, startIndex: 2 ** 64 }, 0, 'replay'],
    ['a start index that is no number', { ...recipe, startIndex: '5' }, 0, 'replay'],
  ])('refuses %s', (_, given, endIndex, action) => {
    const run = finished(given, endIndex);
    expect(action === 'replay' ? replayRecipe(run) : continueRecipe(run, 100)).toEqual({ ok: false, error: UNSAFE });
  });

  describe('how far the work limit let a run of this model go', () => {
    const two: Measurement[] = [{ id: 'sum', kind: 'variable' }, { id: 'double', kind: 'event' }];
    const stopped = (change: Record<string, unknown> = {}, reason: unknown = { code: 'computation_limit', message: 'Integer calculation reached one million operations.' }) =>
      readRun({
        id: 'run-1',
        status: 'workLimit',
        itemRef: { itemId: 'dice', versionId: 'v1' },
        contextId: 'c1',
        recipe: { ...recipe, requestedCount: 100_000, measurements: two, given: null },
        result: { completedCount: 64_276, stoppingReason: reason },
        ...change,
      });
    const fields = { requestedCount: 100_000, measurements: [...two].reverse(), given: null };
    const item = { itemId: 'dice', versionId: 'v2' };

    it.each([
      ['a run of the same item, context and measurements, in any order', [stopped()], 64_276],
      ['the newest such run first', [null, stopped({ result: { completedCount: 70_000, stoppingReason: { code: 'computation_limit' } } }), stopped()], 70_000],
      ['no run stopped at the limit', [stopped({ status: 'canceled' }), stopped({}, { code: 'canceled' })], null],
      ['another context', [stopped({ contextId: 'c2' })], null],
      ['other measurements', [stopped({ recipe: { ...recipe, measurements: two.slice(1) } })], null],
      ['another condition', [stopped({ recipe: { ...recipe, measurements: two, given: 'double' } })], null],
    ])('%s', (_, runs, reach) => {
      expect(workLimitReach(runs, item, 'c1', fields)).toBe(reach);
    });
  });

  it('draws each measurement as its running frequency or mean at the checkpoints', () => {
    const summaries = (hits: number, sum: string) => [
      { id: 'e', kind: 'event', hits, sum: { numerator: '0', denominator: '1' } },
      { id: 'x', kind: 'variable', hits: 0, sum: { numerator: sum, denominator: '2' } },
    ];
    const series = convergenceSeries({
      checkpoints: [
        { completedCount: 4, measurements: summaries(1, '6') },
        { completedCount: 8, measurements: summaries(4, '20') },
      ],
    });
    expect(series).toEqual([
      { id: 'e', kind: 'event', points: [{ completed: 4, value: 0.25 }, { completed: 8, value: 0.5 }] },
      { id: 'x', kind: 'variable', points: [{ completed: 4, value: 0.75 }, { completed: 8, value: 1.25 }] },
    ]);
  });
});

describe('the bindings of a draft', () => {
  const weighted = () => {
    const start = startingPoint('weightedOutcomes');
    return newProbabilityDraft({ specification: start.specification, bindings: localBindings(start.values) });
  };

  it('gives "Weighted outcomes" the weights 1, 2, 3 of A, B and C', () => {
    const draft = weighted();
    expect(draft.specification.law?.kind).toBe('relativeWeights');
    expect(declaredInputs(draft.specification).map((input) => input.label)).toEqual(['Weight of A', 'Weight of B', 'Weight of C']);
    expect(draft.bindings.map((entry) => entry.binding)).toEqual(['1', '2', '3'].map((value) => ({ kind: 'local', value })));
  });

  it('follows every edit: kept for the inputs still declared, new ones without value, dropped ones gone', () => {
    const draft = weighted();
    const space = draft.specification.space as Extract<ProbabilitySpecification['space'], { kind: 'atoms' }>;
    const [a, , c] = space.outcomes;
    const edited = withSpecification(draft, withAtoms(draft.specification, [a, c, { id: 'd', label: 'D' }]));
    expect(declaredInputs(edited.specification).map((input) => input.label)).toEqual(['Weight of A', 'Weight of C', 'Weight of D']);
    expect(edited.bindings.map((entry) => entry.binding)).toEqual([
      { kind: 'local', value: '1' },
      { kind: 'local', value: '3' },
      { kind: 'local', value: null },
    ]);
    // A parameter and a value table declare inputs too, once each.
    const more = withSpecification(edited, {
      ...edited.specification,
      parameters: [{ id: 'p', name: 'p' }],
      variables: [{ id: 'x', name: 'X', definition: { kind: 'valueTable', entries: [{ outcome: { kind: 'atom', id: 'd' }, inputId: 'p' }] } }],
    });
    expect(more.bindings.map((entry) => entry.inputId)).toEqual(['p', ...edited.bindings.map((entry) => entry.inputId)]);
  });

  it('makes grouped outcomes equally likely with only the bindings still declared', () => {
    const answer = {
      specification: {
        kind: 'probabilityInvestigation',
        name: 'Pairs · grouped',
        experiment: '',
        parameters: [{ id: 'k', name: 'k' }],
        space: { kind: 'counting', specification: { kind: 'countingInvestigation', name: 'P', parameters: [], pools: [], root: { kind: 'draw', id: 'd' } } },
        law: { kind: 'probabilities', entries: [{ outcome: [], inputId: 'w0' }] },
        events: [],
        variables: [],
      },
      bindings: [
        { inputId: 'k', binding: { kind: 'local', value: '2' }, sources: [] },
        { inputId: 'w0', binding: { kind: 'local', value: '1' }, sources: [] },
      ],
      omittedEvents: ['First is A'],
      sourceModel: { item: { itemId: 'i', versionId: 'v' }, mode: 'grouped', given: null, mapping: null },
    };
    const grouped = copyDraft(answer, 'grouped')!;
    expect(grouped.draft.bindings.map((entry) => entry.inputId)).toEqual(['k', 'w0']);
    const equal = copyDraft(answer, 'equallyLikely')!;
    expect(equal.draft.specification.law).toEqual({ kind: 'uniform' });
    expect(equal.draft.bindings).toEqual([{ inputId: 'k', binding: { kind: 'local', value: '2' }, sources: [] }]);
    expect(equal.draft.sourceModel).toEqual(answer.sourceModel);
    expect(equal.omitted).toEqual(['First is A']);
  });

  it('takes the outcomes of a table only from an exact, complete preview', () => {
    const rows = [{ outcome: [{ memberId: 'a' }] }, { outcome: [{ memberId: 'b' }] }];
    expect(tableOutcomes({ status: 'exact', exhausted: true, rows })).toEqual({ ok: true, outcomes: rows.map((row) => row.outcome) });
    for (const preview of [{ status: 'exact', exhausted: false, rows }, { status: 'unavailable' }, null]) {
      expect(tableOutcomes(preview)).toEqual({ ok: false, error: 'This table needs a complete space of at most 256 outcomes.' });
    }
  });
});
