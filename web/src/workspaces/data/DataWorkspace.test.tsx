import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { click, enter, labelled, unmountAll, until, unavailable } from '../../notebook/testing/page';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { mountStage } from '../../notebook/testing/workspace-page';
import { isRecord } from '../../notebook/service-values';

const ITEM = { itemId: 'd', versionId: 'dv-1' };
const column = (id: string, name: string, kind: string) => ({ id, name, kind, unitLabel: kind === 'numeric' ? 'cm' : '', categoryLevels: kind === 'categorical' ? [{ id: 'A', label: 'A' }, { id: 'B', label: 'B' }] : [] });
const SPECIFICATION = {
  kind: 'dataInvestigation',
  name: 'Heights',
  question: '',
  observationUnit: 'one student',
  collectionDescription: '',
  originKind: 'observed',
  columns: [column('student', 'student', 'text'), column('group', 'group', 'categorical'), column('height', 'height_cm', 'numeric')],
};
const q = (numerator: string, denominator = '1') => ({ numerator, denominator });
const cell = (rawText: string, value: unknown) => ({ rawText, value, origin: { kind: 'inspectCellForFullOrigin' }, requiredSources: [], previewTruncated: false });
const ROWS = {
  rows: [
    { id: 'r0', cells: { student: cell('Ann', { kind: 'text', value: 'Ann' }), group: cell('A', { kind: 'categorical', value: 'A' }), height: cell('162.5', { kind: 'numeric', value: q('325', '2') }) }, origin: {} },
    { id: 'r1', cells: { student: cell('Bo', { kind: 'text', value: 'Bo' }), group: cell('B', { kind: 'categorical', value: 'B' }), height: cell('NA', { kind: 'missing', reason: 'notRecorded' }) }, origin: {} },
  ],
  total: 2,
  offset: 0,
  counts: { totalRows: 2, filterIncluded: 2, filterFalse: 0, filterUnknown: 0 },
  preview: true,
};
const summary = (mean: ReturnType<typeof q>) => ({ counts: { totalRows: 2, filterIncluded: 2, filterFalse: 0, filterUnknown: 0, contributing: 1, missing: 1, invalid: 0 }, n: 1, mean, median: mean, sum: mean, unitLabel: 'cm' });

// A probability model of the two groups and a third outcome C.
const MODEL_ITEM = { itemId: 'p', versionId: 'pv-1' };
const atom = (id: string) => ({ kind: 'atom', id });
const MODEL_SPECIFICATION = {
  kind: 'probabilityInvestigation',
  name: 'Two groups',
  experiment: '',
  parameters: [],
  space: { kind: 'atoms', outcomes: ['A', 'B', 'C'].map((id) => ({ id, label: id })) },
  law: { kind: 'uniform' },
  events: [],
  variables: [],
};
const MODEL_READ = {
  item: { id: 'pv-1', itemId: 'p', authoredText: 'Two groups', contextVersionId: 'pctx-1', sources: [] },
  notation: '',
  specification: MODEL_SPECIFICATION,
  context: { id: 'pctx-1', bindings: [] },
  values: {},
  capability: { status: 'ready', diagnostic: null },
  dependenciesCurrent: true,
};
const comparisonRow = (key: string, count: number, probability: ReturnType<typeof q>, expected: ReturnType<typeof q>, outside = false) => ({
  key,
  count,
  probability,
  expectedCount: expected,
  countDifference: q(String(count - Number(expected.numerator) / Number(expected.denominator))),
  frequency: q(String(count), '2'),
  memberCount: count,
  outsideSupport: outside,
  rowIds: [],
  value: outside ? { kind: 'categorical', value: key } : atom(key),
});
const COMPARISON = {
  bins: [comparisonRow('A', 1, q('1', '3'), q('2', '3')), comparisonRow('B', 1, q('1', '3'), q('2', '3')), comparisonRow('C', 0, q('1', '3'), q('2', '3'))],
  counts: { totalRows: 2, filterIncluded: 2, contributing: 2, missing: 0, invalid: 0 },
  estimatedFromSameData: false,
  modelSpecification: MODEL_SPECIFICATION,
  offset: 0,
  totalBins: 3,
  unitLabel: null,
};
// Its bindings come weight and value by outcome, not in the editor's
// order of all weights before all values.
const EMPIRICAL = {
  specification: {
    ...MODEL_SPECIFICATION,
    name: 'Empirical Heights',
    space: { kind: 'atoms', outcomes: [{ id: 'o1', label: '1' }, { id: 'o2', label: '2' }] },
    law: { kind: 'probabilities', entries: [{ outcome: atom('o1'), inputId: 'p1' }, { outcome: atom('o2'), inputId: 'p2' }] },
    variables: [{ id: 'X', name: 'height', definition: { kind: 'valueTable', entries: [{ outcome: atom('o1'), inputId: 'v1' }, { outcome: atom('o2'), inputId: 'v2' }] } }],
  },
  bindings: ['p1', 'v1', 'p2', 'v2'].map((inputId) => ({ inputId, binding: { kind: 'local', value: inputId.startsWith('p') ? '1/2' : inputId.slice(1) }, sources: [] })),
  estimatedFrom: {},
  sourceData: { columnId: 'group', contextId: 'ctx-1', item: ITEM, recipe: null },
};

interface Options {
  itemView?: Record<string, unknown>;
  // Operations whose answer waits until the test releases it.
  held?: string[];
}

function dataService({ itemView = { lens: 'data' }, held = [] }: Options = {}) {
  let revision = 1;
  const calls: RecordedCall[] = [];
  const waiting: (() => void)[] = [];
  const summaryOf = () => ({ id: 'n1', title: 'Data', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summaryOf(),
    messages: [],
    history: [],
    pages: null,
    draft: { id: 'draft-1', text: '' },
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [ITEM], workingStepIds: [] },
      items: [
        { ...ITEM, authoredText: 'Heights', kind: 'dataInvestigation', contextVersionId: 'ctx-1' },
        { ...MODEL_ITEM, authoredText: 'Two groups', kind: 'probabilityInvestigation', contextVersionId: 'pctx-1' },
      ],
      nextItemCursor: null,
      selectedItemId: 'd',
      data: { generation: 3, items: { d: itemView } },
    },
  });
  const respond = async (name: string, args: Record<string, unknown>): Promise<unknown> => {
    const patch = isRecord(args.payload) && isRecord(args.payload.itemView) ? args.payload.itemView : null;
    if (name === 'set_data_view' && patch) itemView = { ...itemView, ...patch };
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summaryOf()];
      case 'read_math_item':
        if (args.versionId === MODEL_ITEM.versionId) return MODEL_READ;
        return {
          item: { id: 'dv-1', itemId: 'd', authoredText: 'Heights', contextVersionId: 'ctx-1', sources: [] },
          notation: '\\text{Heights}',
          specification: SPECIFICATION,
          context: { id: 'ctx-1', datasetVersionId: 'ds-1', profile: { id: 'finite-data-v1', version: 1 } },
          dataset: { id: 'ds-1', datasetId: 'set-1', rowCount: 2, chunks: [], sources: [{ kind: 'asset', assetId: 'asset-1' }] },
          capability: { status: 'ready', availableViews: [] },
        };
      case 'run_math_operation': {
        const operation = String(args.operation);
        if (held.includes(operation)) await new Promise<void>((resolve) => waiting.push(resolve));
        if (operation === 'data_rows') return { result: ROWS };
        if (operation === 'data_quality') return { result: { columns: [{ columnId: 'height', valid: 1, missing: 1, invalid: 0 }], duplicateValueRows: 0 } };
        if (operation === 'data_summary') return { result: summary(args.recipe && isRecord(args.recipe) && args.recipe.missing ? q('325', '2') : q('0')) };
        if (operation === 'data_histogram') return { result: { counts: {}, bins: [{ lower: q('150'), upper: q('170'), upperClosed: true, count: 1, frequency: q('1'), density: q('1', '20') }] } };
        if (operation === 'data_model_comparison') return { result: COMPARISON };
        if (operation === 'check_data_claim') return { result: { status: 'checked', actual: q('325', '2'), proposed: q('325', '2'), relation: 'eq' } };
        return { result: null };
      }
      case 'read_data_cell_origin':
        return { rawText: '162.5', value: { kind: 'numeric', value: q('325', '2') }, origin: { field: 2, record: 0, sourceId: 'asset-1' }, requiredSources: [] };
      case 'prepare_empirical_probability':
        return EMPIRICAL;
      case 'review_probability':
        return { baseDocumentId: 'doc-1', baseDraftId: 'draft-1', notation: '', preview: null, normalization: null, values: {} };
      case 'read_probability_view':
        return { generation: 0, items: {} };
      case 'list_working_steps':
        return { items: [], nextCursor: null };
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
    }
    const baseRevision = revision;
    revision += 1;
    if (name === 'set_data_view') return view();
    return { kind: 'notebookMutation', notebook: summaryOf(), baseRevision, changes: {} };
  };
  const service = recordingService(respond, calls);
  return {
    ...service,
    releaseAll: () => waiting.splice(0).forEach((resolve) => resolve()),
    // The item's view as another screen stores it (a guide's recipe used).
    storeItemView: (stored: Record<string, unknown>) => void (itemView = stored),
  };
}

const operations = (service: ReturnType<typeof dataService>) => service.calls('run_math_operation');
const operationsNamed = (service: ReturnType<typeof dataService>, operation: string) => operations(service).filter((args) => args.operation === operation);
const stat = (page: HTMLElement, key: string) => page.querySelector(`.data-statistic[data-stat="${key}"] [data-value]`)?.getAttribute('data-value') ?? null;

afterEach(unmountAll);

describe('the data lens', () => {
  it('reads a page of 200 rows sorted by the header chosen, ascending and then descending', async () => {
    const service = dataService();
    const { page } = await mountStage(service);
    await until('the rows', () => page.querySelector('.data-rows tr[data-row="r0"]') !== null);
    expect(operationsNamed(service, 'data_rows')[0]).toMatchObject({ notebookId: 'n1', profile: 'finite-data-v1', item: ITEM, contextId: 'ctx-1', preview: true, offset: 0, count: 200, sort: null, recipe: {} });
    expect(page.querySelector('.data-rows td[data-column="height"]')?.getAttribute('data-value')).toBe('325/2');
    await click(page, 'height_cm');
    await until('the sorted page', () => operationsNamed(service, 'data_rows').length === 2);
    expect(operationsNamed(service, 'data_rows')[1].sort).toEqual({ columnId: 'height', descending: false });
    await until('the sort shown', () => page.querySelector('th[aria-sort="ascending"]') !== null);
    await click(page, 'height_cm');
    await until('the descending page', () => operationsNamed(service, 'data_rows').length === 3);
    expect(operationsNamed(service, 'data_rows')[2].sort).toEqual({ columnId: 'height', descending: true });
  });

  // A row is named as the student counts it, from the page shown, never by
  // its id; a cell by its entry, once, and by its reading where that differs.
  it.each([
    ['the first page', 0, ['Select row 1: Ann', 'Select row 2: Bo']],
    ['a later page', 200, ['Select row 201: Ann', 'Select row 202: Bo']],
  ])('names the rows of %s by their numbers and first entries, and each cell by its value once', async (_, offset, rowNames) => {
    const { page } = await mountStage(dataService({ itemView: { lens: 'data', offset } }));
    await until('the rows', () => page.querySelector('.data-rows tr[data-row="r0"]') !== null);
    expect([...page.querySelectorAll('.data-rows tbody input[type="checkbox"]')].map((box) => box.getAttribute('aria-label'))).toEqual(rowNames);
    const names = [...page.querySelectorAll('.data-rows tbody button.data-cell')].map((cell) => cell.textContent);
    expect(names).toEqual(['Ann', 'A', '162.5, read as 325/2', 'Bo', 'B', 'NA, read as Missing · notRecorded']);
  });

  it('corrects a cell from its recorded origin as an independent value', async () => {
    const service = dataService();
    const { page } = await mountStage(service);
    await until('the rows', () => page.querySelector('.data-rows tr[data-row="r0"]') !== null);
    const heightCell = page.querySelector('tr[data-row="r0"] td[data-column="height"] button') as HTMLButtonElement;
    await act(async () => heightCell.click());
    await until('the origin', () => page.querySelector('.data-origin') !== null);
    expect(service.calls('read_data_cell_origin')[0]).toEqual({ notebookId: 'n1', item: ITEM, rowId: 'r0', columnId: 'height' });
    expect(page.querySelector('.data-original-entry')?.textContent).toBe('162.5');
    enter(labelled(page, 'Corrected entry'), '163');
    const independent = [...page.querySelectorAll('label')].find((label) => label.textContent === 'Use as an independent value')!.querySelector('input')!;
    await act(async () => independent.click());
    await click(page, 'Apply correction');
    await until('the edit', () => service.calls('edit_data_rows').length === 1);
    expect(service.calls('edit_data_rows')[0].payload).toEqual({
      item: ITEM,
      contextId: 'ctx-1',
      datasetVersionId: 'ds-1',
      baseDocumentId: 'doc-1',
      patch: { cells: [{ rowId: 'r0', columnId: 'height', rawText: '163', independent: true }] },
    });
  });
});

describe('the analyses', () => {
  it('runs the kept summary again, under the policy chosen, and a lens change clears it', async () => {
    const service = dataService({ itemView: { lens: 'distribution', calculations: [{ operation: 'data_summary', columnId: 'height', recipe: {}, offset: 0 }] } });
    const { page } = await mountStage(service);
    await until('the summary', () => stat(page, 'mean') === '0');
    enter(labelled(page, 'Missing observation policy'), 'excludeWithCounts');
    await until('the summary under the policy', () => stat(page, 'mean') === '325/2');
    expect(operationsNamed(service, 'data_summary').at(-1)).toMatchObject({ columnId: 'height', recipe: { missing: 'excludeWithCounts' } });

    await click(page, 'Data');
    await until('the rows', () => page.querySelector('.data-rows') !== null);
    expect(page.querySelector('.data-summary')).toBeNull();
    // The policy's view may be stored first; the lens change's view follows.
    const stored = () => service.calls('set_data_view').map((args) => (args.payload as { itemView?: Record<string, unknown> }).itemView ?? {});
    await until('the view of the data lens stored', () => stored().some((view) => view.lens === 'data'));
    expect(stored().at(-1)).toMatchObject({ lens: 'data', offset: 0, calculations: [] });
  });

  // A guide's recipe stored while the rows lens showed: the view comes back
  // on the analysis's lens with the analysis it already held, and the lens
  // change alone asks for it.
  it('runs a stored analysis once its lens shows, when the view held it already', async () => {
    const frequency = { operation: 'data_frequency', columnId: 'group', recipe: {}, offset: 0 };
    const service = dataService({ itemView: { lens: 'data', calculations: [frequency] } });
    const { controller, page } = await mountStage(service);
    await until('the rows', () => page.querySelector('.data-rows tr[data-row="r0"]') !== null);
    expect(operationsNamed(service, 'data_frequency')).toEqual([]);
    service.storeItemView({ lens: 'distribution', calculations: [frequency] });
    await act(async () => void (await controller.refresh('n1', true)));
    await until('the stored analysis asked', () => operationsNamed(service, 'data_frequency').length === 1);
    expect(operationsNamed(service, 'data_frequency')[0]).toMatchObject({ columnId: 'group', item: ITEM });
  });

  it('shows the newer of two requests, whatever order they answer in', async () => {
    const service = dataService({ itemView: { lens: 'distribution' }, held: ['data_summary'] });
    const { page } = await mountStage(service);
    await until('the summary asked for', () => operationsNamed(service, 'data_summary').length === 1);
    enter(labelled(page, 'Histogram edges · exact numbers'), '150; 170');
    await click(page, 'Histogram');
    await until('the histogram', () => page.querySelector('.data-histogram .data-bin') !== null);
    expect(operationsNamed(service, 'data_histogram')[0]).toMatchObject({ columnId: 'height', edges: ['150', '170'] });
    expect(service.calls('cancel_math_operation')).toContainEqual({ notebookId: 'n1', requestId: operationsNamed(service, 'data_summary')[0].requestId });
    service.releaseAll();
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(page.querySelector('.data-summary')).toBeNull();
    expect(page.querySelector('.data-histogram .data-bin')?.getAttribute('data-lower')).toBe('150');
  });

  it('checks a claim on the result shown, at "/mean" unless another field is chosen', async () => {
    const service = dataService({ itemView: { lens: 'distribution', recipe: { filter: null, missing: 'excludeWithCounts' } } });
    const { page } = await mountStage(service);
    await until('the summary', () => stat(page, 'mean') === '325/2');
    enter(labelled(page, 'Proposed exact value'), '325/2');
    await click(page, 'Check claim');
    await until('the verdict', () => page.querySelector('.data-claim-verdict')?.getAttribute('data-status') === 'checked');
    expect(operationsNamed(service, 'check_data_claim')[0]).toMatchObject({
      item: ITEM,
      contextId: 'ctx-1',
      claim: { operation: 'data_summary', arguments: { columnId: 'height', recipe: { missing: 'excludeWithCounts' }, offset: 0 }, path: '/mean', value: '325/2', relation: 'eq' },
    });
    expect((operationsNamed(service, 'check_data_claim')[0].claim as Record<string, unknown>).arguments).not.toHaveProperty('item');
  });
});

describe('the model lens', () => {
  const lastView = (service: ReturnType<typeof dataService>) =>
    service
      .calls('set_data_view')
      .map((args) => (args.payload as { itemView?: Record<string, unknown> }).itemView ?? {})
      .reduce((merged, patch) => ({ ...merged, ...patch }), {} as Record<string, unknown>);

  it('maps the categories onto the chosen model, compares once confirmed, and selects the rows of a row', async () => {
    const service = dataService({ itemView: { lens: 'model', columnId: 'group' } });
    const { page } = await mountStage(service);
    await until('the model choice', () => page.querySelector('.data-lens[data-lens="model"] select') !== null);
    enter(labelled(page, 'Probability model'), 'p');
    await until('the mapping proposed', () => page.querySelector('.data-category-mapping') !== null);
    expect((labelled(page, 'A maps to') as HTMLSelectElement).value).toBe('outcome:A');
    expect((labelled(page, 'B maps to') as HTMLSelectElement).value).toBe('outcome:B');
    const compare = () => [...page.querySelectorAll('button')].find((button) => button.textContent === 'Compare with the model') as HTMLButtonElement;
    expect(unavailable(compare())).toBe(true);
    // B observed outside the model.
    enter(labelled(page, 'B maps to'), 'outside');
    const confirm = [...page.querySelectorAll('label')].find((label) => label.textContent?.startsWith('I confirm which model quantity'))!.querySelector('input')!;
    await act(async () => confirm.click());
    await until('the comparison allowed', () => !unavailable(compare()));
    await act(async () => compare().click());
    await until('the comparison', () => page.querySelectorAll('.data-comparison-row').length === 3);
    expect(operationsNamed(service, 'data_model_comparison')[0]).toMatchObject({
      item: ITEM,
      contextId: 'ctx-1',
      columnId: 'group',
      recipe: {},
      offset: 0,
      model: { item: MODEL_ITEM, contextId: 'pctx-1', mappingConfirmed: true, kind: 'outcomes', categoryMapping: { A: 'A', B: { kind: 'outside' } } },
    });
    const firstRow = page.querySelector('.data-comparison-row[data-key="A"]') as HTMLElement;
    expect(firstRow.querySelector('[data-field="expectedCount"] [data-value]')?.getAttribute('data-value')).toBe('2/3');

    await act(async () => firstRow.click());
    await until('the selection', () => page.textContent?.includes('Contributing observations selected') === true);
    await until('the selection stored', () => lastView(service).membership !== undefined);
    const stored = lastView(service);
    expect(stored.membership).toMatchObject({ datasetVersionId: 'ds-1', resultPath: '/bins/0', arguments: { operation: 'data_model_comparison', columnId: 'group' } });
    expect((stored.membership as Record<string, Record<string, unknown>>).arguments).not.toHaveProperty('item');
    expect(stored.selection).toMatchObject({ kind: 'operation', resultPath: '/bins/0' });
    expect(page.querySelector('.data-comparison-row[aria-selected="true"]')?.getAttribute('data-key')).toBe('A');
    expect([...page.querySelectorAll('button')].some((button) => button.textContent === 'Ask about selection')).toBe(true);

    await click(page, 'Reveal in table');
    await until('the member rows', () => operationsNamed(service, 'data_rows').length === 1);
    expect(operationsNamed(service, 'data_rows')[0].membership).toEqual(stored.membership);
  });

  it('opens the probability editor on the empirical model of the column, reviewed with its data source', async () => {
    const service = dataService({ itemView: { lens: 'distribution', columnId: 'group' } });
    const { page } = await mountStage(service);
    await until('the item', () => [...page.querySelectorAll('button')].some((button) => button.textContent === 'Make an empirical model' && !unavailable(button)));
    await click(page, 'Make an empirical model');
    // The editor opens in a dialog over the workspace.
    await until('the editor', () => document.querySelector('.probability-editor') !== null);
    expect(document.querySelector('.probability-editor')?.textContent).toContain('exact frequencies of the observations');
    expect(service.calls('prepare_empirical_probability')[0]).toEqual({ notebookId: 'n1', versionId: 'dv-1', item: ITEM, contextId: 'ctx-1', columnId: 'group', recipe: {} });
    await click(document.body, 'Review');
    await until('the review', () => service.calls('review_probability').length === 1);
    const review = service.calls('review_probability')[0];
    expect(review.sourceData).toEqual(EMPIRICAL.sourceData);
    expect(review.bindings).toEqual(EMPIRICAL.bindings);
    expect(review.specification).toEqual(EMPIRICAL.specification);
  });
});
