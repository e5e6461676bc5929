import { describe, expect, it } from 'vitest';
import { NotebookController } from '../../notebook/controller/controller';
import { StagePage as Stage } from '../../notebook/testing/workspace-page';
import { button, click, mount, until } from '../../notebook/testing/page';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';

// ∃x P(x) ⊢ P(c) under the signature of context ctx-1, with the model m1
// attached and three saved models on two pages.
const SIGNATURE = [
  { id: 's:P', name: 'P', role: 'predicate', arity: 1 },
  { id: 's:c', name: 'c', role: 'constant', arity: 0 },
];
const MODEL = { domain: ['a', 'b'], constants: { 's:c': 1 }, variables: {}, predicates: { 's:P': [[0]] }, functions: {} };
const saved = (id: string) => ({ id, modelId: `${id}-m`, contextVersionId: 'ctx-1' });

function modelsService() {
  const calls: RecordedCall[] = [];
  const summary = { id: 'n1', title: 'Logic', revision: 1, updatedAt: '2024-01-01' };
  const view = {
    notebook: summary,
    messages: [],
    history: [],
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] },
      items: [],
      nextItemCursor: null,
      selectedItemId: null,
      logic: {
        proofs: [{ proofId: 'p', versionId: 'p-v1', title: 'An argument', contextVersionId: 'ctx-1' }],
        viewState: { generation: 0, selection: { kind: 'proof', proofId: 'p' }, proofs: { p: { lens: 'models' } } },
      },
    },
  };
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
        return view;
      case 'list_notebooks':
        return [summary];
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
      case 'read_logic_proof':
        return {
          proof: { id: 'p-v1', proofId: 'p', parentVersionId: null, title: 'An argument', premises: [], goal: null, root: { id: 'root', kind: 'root', entries: [] }, goalStepId: null, models: [{ modelId: 'm1-m', versionId: 'm1' }] },
          context: { id: 'ctx-1', signature: SIGNATURE },
          steps: [],
          items: [],
          definitions: { rules: [] },
          check: null,
          viewState: { generation: 0 },
        };
      case 'list_logic_models':
        return args.cursor === undefined ? { items: [saved('m3'), saved('m2')], nextCursor: 2 } : { items: [saved('m1')], nextCursor: null };
      case 'read_logic_model':
        return { ...saved(String(args.versionId)), interpretation: MODEL };
      case 'run_math_operation':
        return { proofRef: args.proofRef, outcome: 'refuted', result: { kind: 'logicModelSearch', completedSizes: [1], stopReason: 'countermodel', model: MODEL } };
    }
    return { kind: 'notebookMutation', notebook: summary, baseRevision: 1, changes: {} };
  };
  return {
    ...recordingService(respond, calls),
  };
}

const drawn = (within: Element) => [...within.querySelectorAll('.logic-model-view li[data-symbol-id]')].map((entry) => entry.textContent);

describe('the models of an argument', () => {
  it('draws a countermodel and a saved model in the names of the signature, builds on the countermodel, and pages the saved models', async () => {
    const service = modelsService();
    let id = 0;
    const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Stage controller={controller} />);
    await until('the saved models', () => page.querySelectorAll('.logic-saved > li').length === 2);

    await click(page, 'Find a countermodel');
    await until('the countermodel', () => page.querySelector('.logic-models > .logic-model-view') !== null);
    expect(drawn(page.querySelector('.logic-models > .logic-model-view')!)).toEqual(['c ↦ b', 'P = {a}']);

    // The model found is where a model built by hand starts.
    await click(page, 'Edit this model');
    await click(page.querySelector('.logic-model-editor') as HTMLElement, 'Evaluate model');
    await until('the evaluation', () => service.calls('run_math_operation').length === 2);
    expect(service.calls('run_math_operation')[1]).toMatchObject({ operation: { id: 'evaluate_model', version: 1 }, interpretation: MODEL });

    // The attached model is at hand before its page is listed.
    const attached = page.querySelector('.logic-attached li[data-model-id="m1"]') as HTMLElement;
    await click(attached, 'Show');
    await until('the attached model', () => attached.querySelector('.logic-model-view') !== null);
    expect(drawn(attached)).toEqual(['c ↦ b', 'P = {a}']);

    await click(page, 'Load more models');
    await until('the next page', () => page.querySelectorAll('.logic-saved > li').length === 3);
    expect(service.calls('list_logic_models').at(-1)).toEqual({ notebookId: 'n1', cursor: 2 });
    expect(button(page, 'Load more models')).toBeNull();
    // Attached, it is drawn once, among the attached models.
    const listedAgain = page.querySelector('.logic-saved > li[data-model-id="m1"]') as HTMLElement;
    expect(listedAgain.textContent).toContain('Attached');
    expect(listedAgain.querySelector('.logic-model-view')).toBeNull();
  });
});
