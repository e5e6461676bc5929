import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { button, choose, chosen, click, enter, labelled, mount, unmountAll, until, unavailable } from '../../notebook/testing/page';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { blankNotebookService, mountInNotebook, mountStage } from '../../notebook/testing/workspace-page';
import { ProbabilityEditor } from './ProbabilityEditor';
import { ConvergenceCurve } from './TrialsLens';
import { localBindings, newProbabilityDraft, type ProbabilityDraft } from './model';
import { type ProbabilitySpecification } from '../../workspace-parts/probability-model';
import type { CountingSpecification } from '../../workspace-parts/choices';
import { isRecord } from '../../notebook/service-values';

const ITEM = { itemId: 'w', versionId: 'wv-1' };
const atom = (id: string) => ({ kind: 'atom', id });
const WEIGHTED = {
  kind: 'probabilityInvestigation',
  name: 'Weighted outcomes',
  experiment: '',
  parameters: [],
  space: { kind: 'atoms', outcomes: ['a', 'b', 'c'].map((id) => ({ id, label: id.toUpperCase() })) },
  law: { kind: 'relativeWeights', entries: ['a', 'b', 'c'].map((id) => ({ outcome: atom(id), inputId: `w-${id}` })) },
  events: [{ id: 'not-c', name: 'not C', expression: { kind: 'outcomes', keys: [atom('a'), atom('b')] } }],
  variables: [],
};
// Ordered pairs of two people, for the grouped copies.
const PAIRS = {
  ...WEIGHTED,
  name: 'Pairs',
  parameters: [{ id: 'k', name: 'k' }],
  space: {
    kind: 'counting',
    specification: { kind: 'countingInvestigation', name: 'Pairs', parameters: [], pools: [], root: { kind: 'draw', id: 'd', poolId: 'p', length: { kind: 'parameter', parameterId: 'k' }, order: 'ordered', repetition: 'forbidden' } },
  },
  law: { kind: 'uniform' },
  events: [],
};
const SEED = 'ab'.repeat(16);
const RECIPE = { seed: SEED, startIndex: 0, requestedCount: 1000, measurements: [{ id: 'not-c', kind: 'event' }], given: null };
const half = { numerator: '1', denominator: '2' };
const finishedRun = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  itemRef: ITEM,
  contextId: 'ctx-1',
  status: 'complete',
  recipe: RECIPE,
  result: {
    completedCount: 1000,
    endIndex: 1000,
    measurements: [{ id: 'not-c', kind: 'event', hits: 500, frequency: half, sum: { numerator: '0', denominator: '1' }, histogram: {}, mean: null }],
    theoretical: [{ id: 'not-c', kind: 'event', value: half }],
    checkpoints: [{ completedCount: 1000, measurements: [{ id: 'not-c', kind: 'event', hits: 500, sum: { numerator: '0', denominator: '1' } }] }],
    preview: [{ trialIndex: 0, outcome: atom('c') }],
    stoppingReason: null,
    status: 'complete',
  },
  ...extra,
});

interface Options {
  specification?: Record<string, unknown>;
  // The stored view of the item.
  itemView?: Record<string, unknown>;
  // What `read_probability_run` answers, call by call (the last one repeats).
  runReads?: unknown[];
  // Answers of the commands they name (a throw is a refusal).
  answers?: Record<string, (args: Record<string, unknown>) => unknown>;
}

function probabilityService({ specification = WEIGHTED, itemView = { lens: 'trials' }, runReads = [], answers = {} }: Options = {}) {
  let revision = 1;
  let runs = 0;
  let reads = 0;
  const calls: RecordedCall[] = [];
  const summary = () => ({ id: 'n1', title: 'Probability', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    pages: null,
    draft: { id: 'draft-1', text: '' },
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [ITEM], workingStepIds: [] },
      items: [{ ...ITEM, authoredText: 'Weighted outcomes', kind: 'probabilityInvestigation', contextVersionId: 'ctx-1' }],
      nextItemCursor: null,
      selectedItemId: 'w',
      probability: { viewState: { generation: 3, items: { w: itemView } }, runTargets: { 'run-1': { itemRef: ITEM, contextId: 'ctx-1' } } },
    },
  });
  const inputs = (specification.law as { entries?: { inputId: string }[] }).entries?.map((entry) => entry.inputId) ?? ['k'];
  const respond = async (name: string, args: Record<string, unknown>): Promise<unknown> => {
    // The stored view follows the patches sent, as the service keeps it.
    const patch = isRecord(args.payload) && isRecord(args.payload.itemView) ? args.payload.itemView : null;
    if (name === 'set_probability_view' && patch) itemView = { ...itemView, ...patch };
    if (name in answers) return answers[name](args);
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'read_math_item':
        return {
          item: { id: 'wv-1', itemId: 'w', authoredText: 'Weighted outcomes', contextVersionId: 'ctx-1', sources: [] },
          notation: '\\text{Weighted outcomes}',
          specification,
          context: { id: 'ctx-1', bindings: inputs.map((inputId, index) => ({ inputId, binding: { kind: 'local', value: String(index + 1) }, sources: [] })) },
          values: Object.fromEntries(inputs.map((inputId, index) => [inputId, { status: 'exact', value: String(index + 1) }])),
          capability: { status: 'ready', diagnostic: null },
          dependenciesCurrent: true,
        };
      case 'read_probability_run': {
        const answer = runReads[Math.min(reads, runReads.length - 1)];
        reads += 1;
        return answer;
      }
      case 'list_probability_runs':
        return { runs: [], nextOffset: null };
      case 'read_probability_view':
        return { generation: 0, items: {} };
      case 'prepare_probability_copy':
        return {
          specification: { ...PAIRS, name: 'Pairs · grouped', law: { kind: 'probabilities', entries: [{ outcome: [], inputId: 'w0' }] } },
          bindings: [
            { inputId: 'k', binding: { kind: 'local', value: '2' }, sources: [] },
            { inputId: 'w0', binding: { kind: 'local', value: '1' }, sources: [] },
          ],
          omittedEvents: ['First is Ann'],
          sourceModel: { given: null, item: ITEM, mapping: null, mode: 'grouped' },
        };
      case 'review_probability':
        return { baseDocumentId: 'doc-1', baseDraftId: 'draft-1', notation: '\\text{Pairs}', lawPreview: { status: 'exact', exhausted: true, rows: [], normalization: { numerator: '1', denominator: '1' } }, values: {} };
      case 'list_working_steps':
        return { items: [], nextCursor: null };
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
    }
    const baseRevision = revision;
    revision += 1;
    const admission = { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
    // A view patch answers with the notebook view it leaves.
    if (name === 'set_probability_view') return view();
    if (name === 'start_probability_trials') {
      runs += 1;
      return { admission, requestId: `run-${runs + 1}` };
    }
    return admission;
  };
  return recordingService(respond, calls);
}

const starts = (service: ReturnType<typeof probabilityService>) => service.calls('start_probability_trials').map((args) => args.payload as Record<string, unknown>);
const measured = (page: HTMLElement) => page.querySelector('.probability-measured-row');
const pause = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

afterEach(unmountAll);

describe('the trials lens', () => {
  it('starts a run with a fresh seed, reads it again every 350 ms while it is pending and shows it once its event came', async () => {
    const pending = { ...finishedRun('run-2'), status: 'pending', result: undefined };
    const service = probabilityService({ runReads: [pending] });
    const { controller, page } = await mountStage(service);
    await until('the recipe', () => labelled(page, 'Number of trials') !== undefined);
    enter(labelled(page, 'Number of trials'), '2500');
    const measure = [...page.querySelectorAll('label')].find((label) => label.textContent === 'How often not C')!.querySelector('input')!;
    await act(async () => measure.click());
    await click(page, 'Run trials');
    await until('the start', () => starts(service).length === 1);
    const payload = starts(service)[0];
    expect(payload).toMatchObject({ item: ITEM, contextId: 'ctx-1', recipe: { startIndex: 0, requestedCount: 2500, measurements: [{ id: 'not-c', kind: 'event' }], given: null } });
    expect((payload.recipe as { seed: string }).seed).toMatch(/^[0-9a-f]{32}$/);
    expect(payload).not.toHaveProperty('continueRunId');

    const started = Date.now();
    await until('three reads of the pending run', () => service.calls('read_probability_run').length >= 3);
    // Two waits of 350 ms lie between the first read and the third; the
    // first read may come before the clock starts (a loaded machine lags the
    // polling), so only one whole wait is certain.
    expect(Date.now() - started).toBeGreaterThanOrEqual(350);
    expect(service.calls('read_probability_run')[0]).toEqual({ notebookId: 'n1', runId: 'run-2' });
    expect(page.textContent).toContain('The trials are running…');
    expect(labelled(page, 'Run trials')).toBeUndefined();
    expect(unavailable([...page.querySelectorAll('button')].find((button) => button.textContent === 'Run trials'))).toBe(true);

    act(() => controller.handleEvent({ kind: 'probabilityTrialsFinished', notebookId: 'n1', requestId: 'run-2', run: finishedRun('run-2', { recipe: payload.recipe }) }));
    await until('the frequency', () => measured(page)?.getAttribute('data-observed') === '1/2');
    expect(measured(page)?.getAttribute('data-exact')).toBe('1/2');
    expect(page.querySelector('.probability-convergence svg')?.getAttribute('data-points')).toBe('1');
    const readsAtEnd = service.calls('read_probability_run').length;
    await pause(800);
    expect(service.calls('read_probability_run')).toHaveLength(readsAtEnd);
  });

  it('replays a run with its recipe unchanged and continues it from its end index', async () => {
    const service = probabilityService({ itemView: { lens: 'trials', runId: 'run-1' }, runReads: [finishedRun('run-1')] });
    const { page } = await mountStage(service);
    await until('the run', () => measured(page) !== null);
    await click(page, 'Replay this run');
    await until('the replay', () => starts(service).length === 1);
    expect(starts(service)[0]).toEqual({ item: ITEM, contextId: 'ctx-1', recipe: RECIPE });

    // The started run becomes the one shown: run-1 is continued on a page of its own.
    const service2 = probabilityService({ itemView: { lens: 'trials', runId: 'run-1' }, runReads: [finishedRun('run-1')] });
    unmountAll();
    const second = await mountStage(service2);
    await until('the run again', () => measured(second.page) !== null);
    enter(labelled(second.page, 'Number of trials'), '1000');
    await click(second.page, 'Continue from its end');
    await until('the continuation', () => starts(service2).length === 1);
    expect(starts(service2)[0]).toEqual({ item: ITEM, contextId: 'ctx-1', recipe: { ...RECIPE, startIndex: 1000 }, continueRunId: 'run-1' });
  });

  it('says before a run what the work limit allows, and how far it let this model go', async () => {
    const LIMIT = { code: 'computation_limit', message: 'Integer calculation reached one million operations.' };
    const finished = finishedRun('run-limit').result;
    const stopped = finishedRun('run-limit', {
      status: 'workLimit',
      recipe: { ...RECIPE, requestedCount: 100_000 },
      result: { ...finished, completedCount: 64_276, endIndex: 64_276, stoppingReason: LIMIT, status: 'workLimit' },
    });
    const service = probabilityService({ itemView: { lens: 'trials', runId: 'run-limit', trialRecipe: stopped.recipe }, runReads: [stopped] });
    const { page } = await mountStage(service);
    await until('the run', () => measured(page) !== null);
    const note = () => page.ownerDocument.getElementById(labelled(page, 'Number of trials').getAttribute('aria-describedby')!)?.textContent;
    expect(note()).toBe('The last such run of this model reached its work limit after 64276 trials: a run of more trials stops there too.');
    enter(labelled(page, 'Number of trials'), '64276');
    expect(note()).toBe(
      'A run ends at its work limit of one million integer operations and keeps the trials done by then. Every trial spends some of them on its draw and on each measurement, so a large model or several measurements reach the limit before 100,000 trials.',
    );
  });

  it('lists the saved runs with their statuses once the lens is drawn', async () => {
    const saved = [finishedRun('run-1'), { ...finishedRun('run-0'), status: 'canceled' }];
    const service = probabilityService({ itemView: { lens: 'trials', runId: 'run-1' }, runReads: [finishedRun('run-1')], answers: { list_probability_runs: () => ({ runs: saved, nextOffset: null }) } });
    const { page } = await mountStage(service);
    await until('the saved runs', () => page.querySelectorAll('.probability-history-row').length === 2);
    const rows = [...page.querySelectorAll('.probability-history-row')];
    expect(rows.map((row) => [row.getAttribute('data-run'), row.getAttribute('data-status')])).toEqual([
      ['run-1', 'complete'],
      ['run-0', 'canceled'],
    ]);
    expect(service.calls('list_probability_runs')).toEqual([{ notebookId: 'n1' }]);
  });

  it('draws each result its own curve, and the same one again when the lens opens on a result drawn before', async () => {
    // Two checkpoints of "not C" over four trials: the frequencies 1/2 then
    // 3/4, and 1 then 1/2, beside the exact 1/2.
    const result = (hits: [number, number]) => ({
      measurements: [{ id: 'not-c', kind: 'event', frequency: half }],
      theoretical: [{ id: 'not-c', kind: 'event', value: half }],
      checkpoints: hits.map((count, index) => ({ completedCount: 2 * (index + 1), measurements: [{ id: 'not-c', kind: 'event', hits: count }] })),
    });
    const drawn = async (shown: Record<string, unknown>) => {
      unmountAll();
      const page = await mount(<ConvergenceCurve result={shown} names={(id) => id} />);
      const line = page.querySelector('.probability-exact-line');
      return [page.querySelector('polyline')?.getAttribute('points'), line?.getAttribute('y1'), line?.getAttribute('y2')];
    };
    const first = result([1, 3]);
    expect(await drawn(first)).toEqual(['240.0,100.0 480.0,50.0', '100', '100']);
    expect(await drawn(result([2, 2]))).toEqual(['240.0,0.0 480.0,100.0', '100', '100']);
    expect(await drawn(first)).toEqual(['240.0,100.0 480.0,50.0', '100', '100']);
  });

  it.each([
    ['a run stored with why it stopped shows that reason', { ...finishedRun('run-1'), status: 'workLimit', result: { ...finishedRun('run-1').result, stoppingReason: { code: 'computation_limit', message: 'The trial deadline expired while waiting.' } } }, 'The trial deadline expired while waiting.'],
    [
      'a run still pending says its result could not be saved',
      { ...finishedRun('run-1'), status: 'pending', result: undefined },
      'The trial result could not be saved. Its recipe is preserved; you can replay it explicitly. The notebook storage operation could not be completed.',
    ],
  ])('on a failed run, %s', async (_, reread, sentence) => {
    // A run of its own for each case: a run once shown finished is not read again.
    const runId = `failed-${sentence.length}`;
    const pending = { ...finishedRun(runId), status: 'pending', result: undefined };
    // The run reads pending, however often the lens polls it on a slow
    // machine, until it has failed; after that it reads as the case stores it.
    const runReads: unknown[] = [pending];
    const service = probabilityService({ itemView: { lens: 'trials', runId }, runReads });
    const { controller, page } = await mountStage(service);
    await until('the pending run', () => page.textContent?.includes('The trials are running…') === true);
    runReads[0] = { ...reread, id: runId };
    act(() => controller.handleEvent({ kind: 'probabilityTrialsFailed', notebookId: 'n1', requestId: runId, error: { code: 'storage_error', message: 'The notebook storage operation could not be completed.' } }));
    await until('the failure', () => page.querySelector('[role="alert"]')?.textContent === sentence);
  });
});

describe('a saved run studied as data', () => {
  const boolean = (id: string, name: string) => ({ id, name, kind: 'boolean', unitLabel: '', categoryLevels: [], interpretation: { trimWhitespace: false, decimalMark: '.', missingTokens: [], categoryTokenMap: {}, booleanTokenMap: { false: false, true: true } } });
  const PROPOSED = {
    kind: 'dataInvestigation',
    name: 'Trials of Weighted outcomes',
    question: '',
    observationUnit: 'One reconstructed trial',
    collectionDescription: 'Completed prefix reconstructed and checked against the saved trial measurements.',
    originKind: 'simulated',
    columns: [{ ...boolean('trial-index', 'Trial index'), kind: 'text' }, boolean('measurement-0', 'not-c')],
  };
  const trialRow = (index: number) => ({ id: `trial:run-1:row:${index}`, cells: { 'trial-index': { rawText: String(index), value: { kind: 'text', value: String(index) } }, 'measurement-0': { rawText: 'true', value: { kind: 'boolean', value: true } } }, origin: {} });
  const REVIEWED = { specification: PROPOSED, rows: [trialRow(0), trialRow(1)], rowCount: 1000, quality: { columns: [] }, baseDocumentId: 'doc-1', baseDraftId: 'draft-1' };
  // A draft left by the editor opened on another run.
  const STORED = { runId: 'run-0', delimiter: ',', header: true, text: '', specification: { ...PROPOSED, name: 'Trials of an older run' } };

  // A run of its own for each status: a run once shown finished is not read again.
  const studied = async (status: string, reviewData: () => unknown = () => REVIEWED, runId = 'run-1') => {
    const service = probabilityService({
      itemView: { lens: 'trials', runId },
      runReads: [finishedRun(runId, { status })],
      answers: { read_data_view: () => ({ generation: 0, items: {}, reviewDraft: STORED }), review_data: reviewData },
    });
    const { page } = await mountStage(service);
    await until('the run', () => measured(page) !== null);
    return { service, page };
  };
  const editor = (page: HTMLElement) => page.ownerDocument.querySelector('.data-editor') as HTMLElement | null;

  it.each([
    ['complete', true],
    ['canceled', true],
    ['workLimit', true],
    ['interrupted', false],
  ])('is offered for a run whose status is %s: %s', async (status, offered) => {
    const { page } = await studied(status, undefined, `run-${status}`);
    expect(button(page, 'Keep run')).not.toBeNull();
    expect(button(page, 'Study as data') !== null).toBe(offered);
  });

  it("reviews the run's trials, not another run's stored draft, with the origin fixed, and accepts the confirmed review", async () => {
    const { service, page } = await studied('complete');
    await click(page, 'Study as data');
    await until('the data editor', () => editor(page) !== null);
    // The run is the source: there is no table to type or upload.
    expect(editor(page)!.querySelector('textarea, input[type="file"]')).toBeNull();
    await click(editor(page)!, 'Review table');
    await until('the review asked for', () => service.calls('review_data').length === 1);
    const { requestId, ...review } = service.calls('review_data')[0];
    expect(requestId).toMatch(/./);
    expect(review).toEqual({ notebookId: 'n1', baseDocumentId: 'doc-1', delimiter: ',', header: true, runId: 'run-1' });
    await until('the review shown', () => editor(page)!.querySelector('.data-preview') !== null);
    expect((labelled(editor(page)!, 'Origin') as HTMLSelectElement).disabled).toBe(true);
    expect(labelled(editor(page)!, 'One row represents').value).toBe('One reconstructed trial');

    const confirm = [...editor(page)!.querySelectorAll('label')].find((label) => label.textContent?.startsWith('I confirm what each observation'))!.querySelector('input')!;
    await act(async () => confirm.click());
    await click(editor(page)!, 'Use this data');
    await until('the accept', () => service.calls('accept_data').length === 1);
    expect(service.calls('accept_data')[0].payload).toEqual({ delimiter: ',', header: true, runId: 'run-1', specification: PROPOSED, baseDocumentId: 'doc-1', baseDraftId: 'draft-1', mappingConfirmed: true });
    await until('the editor closed', () => editor(page) === null);
  });

  it("shows the review's refusal in the editor's error line", async () => {
    const { page } = await studied('complete', () => {
      throw { code: 'invalid_request', message: 'Choose a saved completed trial prefix.' };
    });
    await click(page, 'Study as data');
    await until('the data editor', () => editor(page) !== null);
    await click(editor(page)!, 'Review table');
    await until('the refusal', () => editor(page)!.querySelector('[role="alert"]')?.textContent === 'Choose a saved completed trial prefix.');
    expect(editor(page)!.querySelector('.data-preview')).toBeNull();
  });
});

describe('the model lens', () => {
  it('applies each local value trimmed, an emptied one as no value', async () => {
    const service = probabilityService({ itemView: { lens: 'model' } });
    const { page } = await mountStage(service);
    await until('the values', () => labelled(page, 'Weight of A') !== undefined);
    enter(labelled(page, 'Weight of A'), ' 5 ');
    enter(labelled(page, 'Weight of C'), '  ');
    await click(page, 'Apply values');
    await until('the inputs sent', () => service.calls('set_probability_inputs').length === 1);
    expect(service.calls('set_probability_inputs')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      item: ITEM,
      contextId: 'ctx-1',
      inputs: { 'w-a': '5', 'w-b': '2', 'w-c': null },
    });
  });
});

describe('the copies of a model', () => {
  it('makes the groups equally likely: the editor opens on a uniform law with only the bindings still declared', async () => {
    const service = probabilityService({ specification: PAIRS, itemView: { lens: 'space' } });
    const { page } = await mountStage(service);
    await until('the copies', () => page.querySelector('.probability-copies') !== null);
    await click(page, 'Make these groups equally likely');
    await until('the copy asked for', () => service.calls('prepare_probability_copy').length === 1);
    expect(service.calls('prepare_probability_copy')[0]).toEqual({ notebookId: 'n1', item: ITEM, mode: 'grouped', given: null });
    await until('the editor', () => page.ownerDocument.querySelector('.probability-editor') !== null);
    const editor = page.ownerDocument.querySelector('.probability-editor') as HTMLElement;
    expect(editor.textContent).toContain('These events depend on order and stay with the original: First is Ann.');
    await click(editor, 'Review');
    await until('the review asked for', () => service.calls('review_probability').length === 1);
    expect(service.calls('review_probability')[0]).toMatchObject({
      specification: { name: 'Pairs · grouped', law: { kind: 'uniform' } },
      bindings: [{ inputId: 'k', binding: { kind: 'local', value: '2' } }],
      sourceModel: { item: ITEM, mode: 'grouped' },
    });
  });
});

// The editor by itself in a notebook without a document; every review
// answers `reviewAnswer`.
async function editorPage(start: ProbabilityDraft, reviewAnswer: unknown) {
  const service = blankNotebookService({
    read_probability_view: () => ({ generation: 0, items: {}, reviewDraft: null }),
    review_probability: () => reviewAnswer,
  });
  let done = false;
  const { page } = await mountInNotebook(service, <ProbabilityEditor document={null} start={start} onDone={() => (done = true)} />);
  await until('the editor', () => page.querySelector('.probability-editor') !== null);
  return { page, service, done: () => done };
}

describe('the probability editor', () => {
  it('reviews "Weighted outcomes" with the weights 1, 2, 3, follows an added outcome and accepts the confirmed review', async () => {
    const { page, service, done } = await editorPage(newProbabilityDraft(), {
      baseDocumentId: null,
      baseDraftId: 'draft-1',
      notation: '\\text{Weighted outcomes}',
      lawPreview: { kind: 'law', status: 'exact', exhausted: true, normalization: { numerator: '6', denominator: '1' }, rows: [{ rank: '0', outcome: { id: 'x', kind: 'atom' }, mass: { numerator: '1', denominator: '6' } }] },
      values: {},
    });
    await click(page, 'Named outcomes');
    await click(page, 'Weighted outcomes');
    await click(page, 'Review');
    await until('the review', () => page.querySelector('.probability-review') !== null);
    expect(page.querySelector('.probability-law-checked')?.textContent).toBe('Law checked. Normalization: 6.');
    const sent = service.calls('review_probability')[0] as { specification: typeof WEIGHTED; bindings: { inputId: string; binding: unknown }[] };
    expect(sent.specification.law.kind).toBe('relativeWeights');
    expect(sent.bindings.map((entry) => entry.binding)).toEqual(['1', '2', '3'].map((value) => ({ kind: 'local', value })));
    expect(sent.bindings.map((entry) => entry.inputId)).toEqual(sent.specification.law.entries.map((entry) => entry.inputId));

    await click(page, 'Add an outcome');
    enter(labelled(page, 'Outcome 4 label'), 'D');
    enter(labelled(page, 'Weight of D'), ' 4 ');
    // An edit drops the review of the fields before it.
    expect(page.querySelector('.probability-review')).toBeNull();
    await click(page, 'Review');
    await until('the second review', () => service.calls('review_probability').length === 2);
    const second = service.calls('review_probability')[1] as { bindings: { binding: unknown }[] };
    expect(second.bindings.map((entry) => entry.binding)).toEqual(['1', '2', '3', '4'].map((value) => ({ kind: 'local', value })));
    const drafts = service.calls('set_probability_view').map((args) => (args.payload as { reviewDraft?: { bindings: unknown[] } }).reviewDraft);
    await until('the draft kept', () => service.calls('set_probability_view').length > 0);
    expect(drafts.at(-1)?.bindings).toHaveLength(4);

    await until('the review of the fields shown', () => page.querySelector('.probability-review') !== null);
    const confirm = [...page.querySelectorAll('label')].find((label) => label.textContent?.startsWith('I confirm the experiment'))!.querySelector('input')!;
    await act(async () => confirm.click());
    await click(page, 'Accept');
    await until('the accept', done);
    expect(service.calls('accept_probability')[0].payload).toMatchObject({ baseDocumentId: null, baseDraftId: 'draft-1', mappingConfirmed: true, distinctLabelsConfirmed: true });
  });
});

describe('the events and variables of a counting space', () => {
  const reviewed = { baseDocumentId: null, baseDraftId: 'draft-1', notation: '\\text{Model}', lawPreview: null, values: {} };
  const sent = (service: Awaited<ReturnType<typeof editorPage>>['service'], index = 0) => service.calls('review_probability')[index] as { specification: ProbabilitySpecification };

  it('builds conditions, references and combinations through the fields, as the service reads them', async () => {
    const { page, service } = await editorPage(newProbabilityDraft(), reviewed);
    await click(page, 'Two selections from five people');
    choose(page, 'Law', 'Uniform');
    // Person 2 is the second selection.
    await click(page, 'Add an event');
    choose(page, 'Event 1 is', 'a condition on a part of the outcome');
    expect(chosen(page, 'Event 1 looks at')).toBe('the whole outcome');
    choose(page, 'Event 1 condition is', 'a member at a position');
    choose(page, 'Event 1 condition position', 'Position 2');
    choose(page, 'Event 1 condition member', 'Person 2');
    // Event 1, and not Person 3 exactly twice.
    await click(page, 'Add an event');
    choose(page, 'Event 2 is', 'all of these events');
    choose(page, 'Event 2 · 1 is', 'another event');
    choose(page, 'Event 2 · 2 is', 'not this event');
    choose(page, 'Event 2 · 2 · not is', 'a condition on a part of the outcome');
    choose(page, 'Event 2 · 2 · not condition member', 'Person 3');
    choose(page, 'Event 2 · 2 · not condition occurs', 'exactly');
    enter(labelled(page, 'Event 2 · 2 · not condition times value'), '2');
    await click(page, 'Review');
    await until('the review asked for', () => service.calls('review_probability').length === 1);

    const { specification } = sent(service);
    const space = specification.space as Extract<ProbabilitySpecification['space'], { kind: 'counting' }>;
    const pool = space.specification.pools[0] as Extract<CountingSpecification['pools'][number], { kind: 'named' }>;
    const person = (n: number) => ({ memberId: pool.members[n - 1].id, poolId: pool.id });
    expect(specification.law).toEqual({ kind: 'uniform' });
    expect(specification.events.map((event) => event.expression)).toEqual([
      { kind: 'primitive', path: [], predicate: { kind: 'positionIs', position: 1, member: person(2) } },
      {
        kind: 'all',
        terms: [
          { kind: 'ref', eventId: specification.events[0].id },
          { kind: 'not', term: { kind: 'primitive', path: [], predicate: { kind: 'occurrences', member: person(3), comparison: 'eq', bound: { kind: 'literal', value: '2' } } } },
        ],
      },
    ]);
  });

  it('draws from the pool its field shows once the pool drawn from is removed, and names every member of the new pool', async () => {
    const { page, service } = await editorPage(newProbabilityDraft(), reviewed);
    await click(page, 'Two fair coin tosses');
    await click(page, 'Remove pool Coin');
    // No pool left: the field says so rather than showing one.
    expect(chosen(page, 'Pool')).toBe('Choose a pool');
    await click(page, 'Add a pool of named members');
    expect(chosen(page, 'Pool')).toBe('Pool 1');
    await click(page, 'Add a member to Pool 1');
    await click(page, 'Add a member to Pool 1');
    // A member left without a label is named by its place.
    enter(labelled(page, 'Pool 1 member 2'), '');
    await click(page, 'Add an event');
    choose(page, 'Event 1 is', 'a condition on a part of the outcome');
    choose(page, 'Event 1 condition is', 'a member at a position');
    const members = [...(labelled(page, 'Event 1 condition member') as HTMLSelectElement).options].map((option) => option.textContent);
    expect(members).toEqual(['Member 1', 'Pool 1 member 2']);
    await click(page, 'Add a numbered pool');
    choose(page, 'Pool', 'Pool 2');
    // The member of the other pool is no longer one to choose.
    const numbered = [...(labelled(page, 'Event 1 condition member') as HTMLSelectElement).options].map((option) => option.textContent);
    expect(numbered).toEqual(['Choose a member', ...Array.from({ length: 10 }, (_, index) => `#${index}`)]);
    choose(page, 'Pool', 'Pool 1');
    await click(page, 'Review');
    await until('the review asked for', () => service.calls('review_probability').length === 1);
    const space = sent(service).specification.space as Extract<ProbabilitySpecification['space'], { kind: 'counting' }>;
    expect(space.specification.root).toMatchObject({ kind: 'draw', poolId: space.specification.pools[0].id });
  });

  it('shows a stored draft in its fields, keeps what they cannot show, and follows a variable turned into a count', async () => {
    const member = (id: string) => ({ memberId: id, poolId: 'people' });
    const events = [
      { id: 'evening', name: 'Evening', expression: { kind: 'tagIs', path: [{ kind: 'productPart', partId: 'then' }], alternativeId: 'eve' } },
      { id: 'small', name: 'Small', expression: { kind: 'valueCompare', variableId: 'total', comparison: 'le', value: { kind: 'parameter', parameterId: 'k' } } },
      { id: 'odd', name: 'Odd', expression: { kind: 'mystery' } },
    ];
    const total = { kind: 'memberSum', path: [{ kind: 'productPart', partId: 'first' }], values: ['ann', 'bo'].map((id) => ({ member: member(id), inputId: `v-${id}` })) };
    const specification: ProbabilitySpecification = {
      kind: 'probabilityInvestigation',
      name: 'Stages',
      experiment: '',
      parameters: [{ id: 'k', name: 'k' }],
      space: {
        kind: 'counting',
        specification: {
          kind: 'countingInvestigation',
          name: 'Stages',
          parameters: [{ id: 'k', name: 'k' }],
          pools: [{ kind: 'named', id: 'people', name: 'People', members: ['ann', 'bo'].map((id) => ({ id, label: id.toUpperCase() })) }],
          root: {
            kind: 'product',
            id: 'stages',
            parts: [
              { id: 'first', label: 'First', choice: { kind: 'draw', id: 'd', poolId: 'people', length: { kind: 'literal', value: '1' }, order: 'ordered', repetition: 'forbidden' } },
              {
                id: 'then',
                label: 'Then',
                choice: {
                  kind: 'taggedUnion',
                  id: 'day',
                  alternatives: ['Morning', 'Evening'].map((label) => ({ id: label.slice(0, 3).toLowerCase(), label, choice: { kind: 'multisetArrangement', id: `m-${label}`, types: [] } })),
                },
              },
            ],
          },
        },
      },
      law: { kind: 'uniform' },
      events,
      variables: [{ id: 'total', name: 'T', definition: total }],
    };
    const { page, service } = await editorPage(newProbabilityDraft({ specification, bindings: localBindings({ k: '1', 'v-ann': '2', 'v-bo': '3' }) }), reviewed);
    expect(chosen(page, 'Event 1 is')).toBe('an alternative taken');
    expect(chosen(page, 'Event 1 looks at')).toBe('Then');
    expect(chosen(page, 'Event 1 alternative')).toBe('Evening');
    expect([chosen(page, 'Event 2 variable'), chosen(page, 'Event 2 comparison'), chosen(page, 'Event 2 number')]).toEqual(['T', '≤', 'k']);
    expect(chosen(page, 'Event 3 is')).toBe('Choose what the event is');
    expect(page.textContent).toContain('These fields cannot show this definition; choose its kind to write a new one.');
    expect([chosen(page, 'Variable 1 is'), chosen(page, 'Variable 1 looks at')]).toEqual(['the sum of values given to its members', 'First']);
    expect(labelled(page, 'T(ANN)')).toBeDefined();

    await click(page, 'Review');
    await until('the first review asked for', () => service.calls('review_probability').length === 1);
    expect(sent(service).specification).toEqual(specification);

    choose(page, 'Variable 1 is', 'how often a member occurs');
    choose(page, 'Variable 1 counts', 'BO');
    await click(page, 'Review');
    await until('the second review asked for', () => service.calls('review_probability').length === 2);
    const second = service.calls('review_probability')[1] as { specification: ProbabilitySpecification; bindings: { inputId: string }[] };
    expect(second.specification.variables[0].definition).toEqual({ kind: 'occurrences', path: [{ kind: 'productPart', partId: 'first' }], member: member('bo') });
    expect(second.specification.events).toEqual(events);
    // The member values went with the sum.
    expect(second.bindings.map((entry) => entry.inputId)).toEqual(['k']);
  });
});
