import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import type { NotebookView } from '../../notebook/controller/view';
import { InNotebook } from '../../notebook/testing/notebook';
import { button, choose, chosen, click, enter, labelled, mount, unavailable, unmountAll, until } from '../../notebook/testing/page';
import { deferred } from '../../notebook/testing/promises';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { blankNotebookService, mountInNotebook, mountStage } from '../../notebook/testing/workspace-page';
import type { Invoke } from '../../bridge';
import { readMathDocument, type ItemSummary } from '../../notebook/document/types';
import { isRecord } from '../../notebook/service-values';
import { CountingEditor } from './CountingEditor';
import { UseValueIn } from '../../workspace-parts/use-value';
import { countingTarget } from './value-target';
import { newCountingDraft, startingSpecification, type CountingDraft } from './model';
import { type CountingSpecification } from '../../workspace-parts/choices';

const ITEM = { itemId: 'roles', versionId: 'rv-1' };
const member = (id: string) => ({ memberId: id, poolId: 'people' });
// Three roles of five people; the length is the parameter k = 3.
const SPECIFICATION = {
  kind: 'countingInvestigation',
  name: 'Assign roles',
  parameters: [{ id: 'k-id', name: 'k' }],
  pools: [{ kind: 'named', id: 'people', name: 'People', members: ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id, label: id.toUpperCase() })) }],
  root: { kind: 'draw', id: 'draw', poolId: 'people', length: { kind: 'parameter', parameterId: 'k-id' }, order: 'ordered', repetition: 'forbidden' },
};
const COUNT = { kind: 'count', status: 'exact', value: '60', evidence: { checkerVersion: 1, nodeId: 'draw', rule: 'fallingProduct', conditions: { n: '5', k: '3', order: 'ordered', repetition: 'forbidden', inventory: null } } };
const LISTINGS: Record<string, unknown> = {
  counting_outcomes: { kind: 'outcomes', rows: [{ rank: '0', outcome: [member('a'), member('b'), member('c')] }], exhausted: false, nextCursor: { offset: '1', fingerprint: 'f' }, total: COUNT },
  counting_tree: { kind: 'tree', prefix: [], rows: [{ member: member('a'), prefix: [member('a')], complete: false, completions: { status: 'exact', value: '12' } }], nextCursor: null, baseOnly: false, complete: false },
  counting_order_groups: { kind: 'groups', relation: 'uniformFactorial', groups: [{ rank: '0', outcome: [member('a'), member('b'), member('c')], multiplicity: { status: 'exact', value: '6' } }], members: [] },
};

// A notebook holding the item, whose stored view shows its outcomes; the
// answers of `held` operations wait until the test lets them go, and
// `answers` answer the commands they name (a throw is a refusal).
function countingService(held: Map<string, Promise<void>> = new Map(), answers: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  let revision = 1;
  let itemView: Record<string, unknown> = { lens: 'outcomes', outcomeMode: 'table' };
  const calls: RecordedCall[] = [];
  const summary = () => ({ id: 'n1', title: 'Counting', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    pages: null,
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [ITEM], workingStepIds: [] },
      items: [{ ...ITEM, authoredText: 'Assign roles', kind: 'countingInvestigation', contextVersionId: 'ctx-1' }],
      nextItemCursor: null,
      selectedItemId: 'roles',
      counting: { generation: 3, items: { roles: itemView } },
    },
  });
  const respond = async (name: string, args: Record<string, unknown>): Promise<unknown> => {
    // The stored view follows the patches sent, as the service keeps it.
    const patch = isRecord(args.payload) && isRecord(args.payload.itemView) ? args.payload.itemView : null;
    if (name === 'set_counting_view' && patch) itemView = { ...itemView, ...patch };
    if (name in answers) return answers[name](args);
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'read_math_item':
        return {
          item: { id: 'rv-1', itemId: 'roles', authoredText: 'Assign roles', contextVersionId: 'ctx-1', sources: [] },
          notation: '\\text{Assign roles}',
          specification: SPECIFICATION,
          context: { id: 'ctx-1', bindings: [{ parameterId: 'k-id', binding: { kind: 'local', value: '3' }, sources: [] }] },
          values: { 'k-id': { status: 'exact', value: '3' } },
          capability: { status: 'ready', diagnostic: null, availableViews: ['model', 'outcomes', 'reasoning', 'working', 'connections'] },
          dependenciesCurrent: true,
        };
      case 'run_math_operation': {
        const operation = String(args.operation);
        await held.get(operation);
        const result = operation === 'counting_count' ? COUNT : operation === 'check_counting_claim' ? { kind: 'claim', outcome: 'established', claim: (args as { claim: unknown }).claim } : LISTINGS[operation];
        return { operation, arguments: args, result };
      }
      case 'list_working_steps':
        return { items: [], nextCursor: null };
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
    }
    const baseRevision = revision;
    revision += 1;
    // A view patch answers with the notebook view it leaves.
    if (name === 'set_counting_view') return view();
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return recordingService(respond, calls);
}

const runs = (service: ReturnType<typeof countingService>, operation: string) => service.calls('run_math_operation').filter((args) => args.operation === operation);

afterEach(unmountAll);

describe('the counting workspace', () => {
  it('explores the outcomes of the recorded context, at most 256 rows in a table and 64 in a tree', async () => {
    const service = countingService();
    const { page } = await mountStage(service);
    await until('the outcome fields', () => labelled(page, 'Rows') !== undefined);
    enter(labelled(page, 'Rows'), '500');
    await click(page, 'Explore outcomes');
    await until('the count', () => page.querySelector('.counting-count')?.getAttribute('data-value') === '60');
    const target = { notebookId: 'n1', profile: 'finite-counting-v1', item: ITEM, contextId: 'ctx-1' };
    expect(runs(service, 'counting_count')[0]).toMatchObject(target);
    expect(runs(service, 'counting_outcomes')[0]).toMatchObject({ ...target, offset: '0', count: 256 });
    expect(page.querySelector('.counting-outcome-row')?.textContent).toContain('(A, B, C)');

    enter(labelled(page, 'Show outcomes as'), 'tree');
    await until('the tree', () => page.querySelector('.counting-tree-row')?.getAttribute('data-completions') === '12');
    expect(runs(service, 'counting_tree')[0]).toMatchObject({ ...target, prefix: [], offset: '0', count: 64 });
  });

  it('drops the answer of a listing that a newer one superseded', async () => {
    const groups = deferred();
    const service = countingService(new Map([['counting_order_groups', groups.promise]]));
    const { page } = await mountStage(service);
    await until('the outcome fields', () => labelled(page, 'Show outcomes as') !== undefined);
    enter(labelled(page, 'Show outcomes as'), 'groups');
    await until('the groups asked for', () => runs(service, 'counting_order_groups').length === 1);
    enter(labelled(page, 'Show outcomes as'), 'table');
    await until('the table', () => page.querySelector('.counting-outcomes') !== null);
    groups.resolve();
    await until('the late answer', () => service.calls('cancel_math_operation').length > 0);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(page.querySelector('.counting-groups')).toBeNull();
    expect(page.querySelector('.counting-outcomes')).not.toBeNull();
  });

  it('applies trimmed parameter values and checks a count claim about the model', async () => {
    const service = countingService();
    const { page } = await mountStage(service);
    await until('the views', () => [...page.querySelectorAll('[role="tab"]')].some((tab) => tab.textContent === 'Model'));
    await click(page, 'Model');
    await until('the values', () => labelled(page, 'k') !== undefined);
    enter(labelled(page, 'k'), ' 4 ');
    await click(page, 'Apply values');
    await until('the parameters sent', () => service.calls('set_counting_parameters').length === 1);
    expect(service.calls('set_counting_parameters')[0].payload).toEqual({ baseDocumentId: 'doc-1', item: ITEM, contextId: 'ctx-1', parameters: { 'k-id': '4' } });

    enter(labelled(page, 'Claimed count'), ' 10 ');
    await click(page, 'Check claim');
    await until('the verdict', () => page.querySelector('.counting-claim-outcome')?.getAttribute('data-outcome') === 'established');
    expect(runs(service, 'check_counting_claim')[0]).toMatchObject({ item: ITEM, contextId: 'ctx-1', claim: { kind: 'count', value: '10' } });
  });
});

describe('a counting model studied as probability', () => {
  // The counting model wrapped as the space of a model without a law.
  const COPY = {
    specification: { kind: 'probabilityInvestigation', name: 'Assign roles', experiment: '', parameters: SPECIFICATION.parameters, space: { kind: 'counting', specification: SPECIFICATION }, law: null, events: [], variables: [] },
    values: { 'k-id': { status: 'exact', value: '3' } },
    bindings: [{ binding: { kind: 'local', value: '3' }, inputId: 'k-id', sources: [] }],
    sourceModel: { given: null, item: ITEM, mapping: null, mode: null },
  };
  const REVIEW = { baseDocumentId: 'doc-1', baseDraftId: null, notation: '\\text{Assign roles}', lawPreview: { status: 'exact', exhausted: false, rows: [] }, values: {} };

  const study = async (copy: () => unknown) => {
    const service = countingService(new Map(), { prepare_probability_copy: copy, read_probability_view: () => ({ generation: 0, items: {} }), review_probability: () => REVIEW });
    const { page } = await mountStage(service);
    await until('the action', () => unavailable(button(page, 'Study as probability')) === false);
    await click(page, 'Study as probability');
    await until('the copy asked for', () => service.calls('prepare_probability_copy').length === 1);
    return { service, page };
  };

  it('asks for the copy without a mode and opens the probability editor on it, to review under the law chosen', async () => {
    const { service, page } = await study(() => COPY);
    expect(service.calls('prepare_probability_copy')[0]).toEqual({ notebookId: 'n1', item: ITEM });
    await until('the editor', () => page.ownerDocument.querySelector('.probability-editor') !== null);
    const editor = page.ownerDocument.querySelector('.probability-editor') as HTMLElement;
    expect(editor.textContent).toContain('This model is copied from another item; its source stays recorded.');
    enter(labelled(editor, 'Law'), 'uniform');
    await click(editor, 'Review');
    await until('the review asked for', () => service.calls('review_probability').length === 1);
    const sent = service.calls('review_probability')[0];
    expect(sent).toMatchObject({
      specification: { name: 'Assign roles', space: { kind: 'counting', specification: SPECIFICATION }, law: { kind: 'uniform' }, events: [], variables: [] },
      bindings: [{ inputId: 'k-id', binding: { kind: 'local', value: '3' }, sources: [] }],
      sourceModel: COPY.sourceModel,
    });
    // The copy is a new item, not a version of the counting one.
    expect(sent).not.toHaveProperty('replaceItem');
  });

  it("shows the service's refusal in the workspace's error line and opens no editor", async () => {
    const { page } = await study(() => {
      throw { code: 'family_unavailable', message: 'This counting needs a compatible family reader.' };
    });
    await until('the refusal', () => page.querySelector('[role="alert"]')?.textContent === 'This counting needs a compatible family reader.');
    expect(page.ownerDocument.querySelector('.probability-editor')).toBeNull();
  });
});

describe('a value used in counting', () => {
  it('opens the editor on the chosen item with the value copied into its local parameter, not on a draft of editing it', async () => {
    // The editor on the same item was left with a draft of its own.
    const stored = { specification: SPECIFICATION, bindings: [], text: 'left', replaceItem: ITEM };
    const service = countingService(new Map(), { read_counting_view: () => ({ generation: 0, items: {}, reviewDraft: stored }) });
    const controller = new NotebookController({ invoke: service.invoke as Invoke, newId: () => 'id' });
    await controller.start();
    const view = (await service.invoke('open_notebook', { notebookId: 'n1' })) as NotebookView;
    controller.adoptPrepared(view);
    controller.setCurrent('n1');
    const document = readMathDocument(view.mathDocument)!;
    const scalar = { itemId: 'sum', versionId: 'sv-1' };
    const items: ItemSummary[] = [...document.items, { ...scalar, authoredText: '2 + 2', kind: 'expression', functionDomain: null, contextVersionId: 'sc-1' }];
    const source = { item: scalar, operationArguments: { operation: { id: 'evaluate', version: 1 } }, resultValuePath: '/result/exact' };
    const page = await mount(
      <InNotebook controller={controller}>
        <UseValueIn target={countingTarget} document={document} items={items} source={source} value="4" onDone={() => {}} />
      </InNotebook>,
    );
    await until('the local parameter', () => labelled(page, 'Local parameter') !== undefined);
    await click(page, 'Open in the counting editor');
    await until('the editor', () => page.querySelector('.counting-editor') !== null);
    await click(page, 'Review');
    await until('the review asked for', () => service.calls('review_counting').length === 1);
    expect(service.calls('review_counting')[0]).toMatchObject({
      text: '',
      replaceItem: ITEM,
      sourceValue: { ...source, parameterId: 'k-id' },
      bindings: [{ parameterId: 'k-id', binding: { kind: 'local', value: '3' } }],
      specification: SPECIFICATION,
    });
  });
});

// The editor by itself in a notebook without a document; `review`
// answers each review.
async function editorPage(start: CountingDraft, review: (args: Record<string, unknown>) => Promise<unknown>) {
  const service = blankNotebookService({ read_counting_view: () => ({ generation: 0, items: {}, reviewDraft: null }), review_counting: review });
  let done = false;
  const { page } = await mountInNotebook(service, <CountingEditor document={null} start={start} onDone={() => (done = true)} />);
  await until('the editor', () => page.querySelector('.counting-editor') !== null);
  return { page, service, done: () => done };
}

describe('the counting editor', () => {
  it('recomputes the bindings on every edit, ignores a review of an older draft and accepts the confirmed one', async () => {
    const reviews: ReturnType<typeof deferred<void>>[] = [];
    const { page, service, done } = await editorPage(newCountingDraft({ specification: startingSpecification('assignRoles') }), async (args) => {
      const review = deferred();
      reviews.push(review);
      await review.promise;
      return { baseDocumentId: null, baseDraftId: 'draft-1', notation: '\\text{Choose a group}', values: { [String((args.specification as typeof SPECIFICATION).parameters[0]?.id)]: { status: 'exact', value: '4' } } };
    });
    await click(page, 'Choose a group');
    await click(page, 'Add parameter');
    enter(labelled(page, 'Parameter 1 name'), 'k');
    enter(labelled(page, 'Parameter 1 value'), ' 3 ');
    const parameterId = () => [...(labelled(page, 'Length') as HTMLSelectElement).options].find((option) => option.textContent === 'k')!.value;
    enter(labelled(page, 'Length'), parameterId());

    await click(page, 'Review');
    await until('the first review asked for', () => reviews.length === 1);
    enter(labelled(page, 'Parameter 1 value'), '4');
    reviews[0].resolve();
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(page.querySelector('.counting-review')).toBeNull();

    await click(page, 'Review');
    await until('the second review asked for', () => reviews.length === 2);
    reviews[1].resolve();
    await until('the review', () => page.querySelector('.counting-review') !== null);
    const sent = service.calls('review_counting')[1];
    expect(sent).toMatchObject({
      notebookId: 'n1',
      baseDocumentId: null,
      baseDraftId: 'draft-1',
      bindings: [{ parameterId: parameterId(), binding: { kind: 'local', value: '4' }, sources: [] }],
      specification: { name: 'Choose a group', root: { order: 'unordered', length: { kind: 'parameter', parameterId: parameterId() } } },
    });
    const drafts = service.calls('set_counting_view').map((args) => (args.payload as { reviewDraft?: unknown }).reviewDraft);
    expect(drafts.at(-1)).toMatchObject({ bindings: [{ binding: { value: '4' } }] });

    const confirm = [...page.querySelectorAll('label')].find((label) => label.textContent?.startsWith('I confirm these objects'))!.querySelector('input')!;
    await click(page, 'Accept');
    expect(service.calls('accept_counting')).toHaveLength(0);
    await act(async () => confirm.click());
    await until('the confirmation', () => confirm.checked);
    await click(page, 'Accept');
    await until('the accept', done);
    expect(service.calls('accept_counting')[0].payload).toMatchObject({
      baseDocumentId: null,
      baseDraftId: 'draft-1',
      mappingConfirmed: true,
      distinctLabelsConfirmed: true,
      bindings: [{ parameterId: parameterId(), binding: { kind: 'local', value: '4' } }],
    });
  });
});

describe('the condition of a constrained choice', () => {
  it('shows the stored condition and combines it with a position through the fields, as the service reads it', async () => {
    // Three roles of five people, Ann among them.
    const ann = { kind: 'occurrences', member: member('a'), comparison: 'ge', bound: { kind: 'literal', value: '1' } };
    const specification = {
      ...SPECIFICATION,
      parameters: [],
      root: { kind: 'constrained', id: 'with-ann', base: { ...SPECIFICATION.root, length: { kind: 'literal', value: '3' }, slotLabels: ['Chair', 'Secretary', 'Treasurer'] }, predicate: ann },
    } as CountingSpecification;
    const { page, service } = await editorPage(newCountingDraft({ specification }), async () => ({ baseDocumentId: null, baseDraftId: 'draft-1', notation: '', values: {} }));
    expect([chosen(page, 'Condition is'), chosen(page, 'Condition member'), chosen(page, 'Condition occurs'), chosen(page, 'Condition times')]).toEqual([
      'how often a member occurs',
      'A',
      'at least',
      'A fixed number',
    ]);
    choose(page, 'Condition is', 'all of these conditions');
    choose(page, 'Condition · 2 is', 'a member at a position');
    choose(page, 'Condition · 2 position', 'Secretary');
    choose(page, 'Condition · 2 member', 'C');
    await click(page, 'Review');
    await until('the review asked for', () => service.calls('review_counting').length === 1);
    expect((service.calls('review_counting')[0].specification as CountingSpecification).root).toMatchObject({
      kind: 'constrained',
      predicate: { kind: 'all', terms: [ann, { kind: 'positionIs', position: 1, member: member('c') }] },
    });

    // Unordered, the draw has no positions to offer to a new condition.
    const kinds = (caption: string) => [...(labelled(page, caption) as HTMLSelectElement).options].map((option) => option.value);
    expect(kinds('Condition · 1 is')).toContain('positionIs');
    choose(page, 'Order', 'unordered');
    expect(kinds('Condition · 1 is')).not.toContain('positionIs');
  });
});
