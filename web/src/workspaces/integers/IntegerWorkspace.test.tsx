import { afterEach, describe, expect, it } from 'vitest';
import { isRecord } from '../../notebook/service-values';
import { button, click, enter, labelled, unmountAll, until, unavailable } from '../../notebook/testing/page';
import { SOURCE_CASES, SOURCE_PAGES, expectSourcePageAction } from '../../notebook/testing/definition-source';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { mountStage } from '../../notebook/testing/workspace-page';

const ITEM = { itemId: 'pair', versionId: 'pv-1' };
const EUCLID = {
  kind: 'euclid',
  status: 'exact',
  a: '240',
  b: '46',
  gcd: '2',
  lcm: { status: 'exact', value: '5520', latex: '5520' },
  u: '-9',
  v: '47',
  latex: '\\gcd(240,46)=2',
  rows: [
    { a: '240', b: '46', q: '5', r: '10', u: '1', v: '-5', latex: '240=5\\cdot 46+10' },
    { a: '46', b: '10', q: '4', r: '6', u: '-4', v: '21', latex: '46=4\\cdot 10+6' },
  ],
};

// A notebook holding the Numbers item a = 240, b = 46, whose view state
// shows Euclid until a view patch sent says otherwise.
function integerService(sources: unknown[] = []) {
  let revision = 1;
  let itemView: Record<string, unknown> = { lens: 'euclid', inputs: { a: 'in-a', b: 'in-b' } };
  const calls: RecordedCall[] = [];
  const summary = () => ({ id: 'n1', title: 'Numbers', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    pages: SOURCE_PAGES,
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [ITEM], workingStepIds: [] },
      items: [{ ...ITEM, authoredText: 'a = 240, b = 46', kind: 'integerInvestigation', contextVersionId: 'ctx-1' }],
      nextItemCursor: null,
      selectedItemId: 'pair',
      integers: { generation: 5, items: { pair: itemView } },
    },
  });
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    // The stored view follows the patches sent, as the service keeps it: a
    // lens chosen must not fall back once its patch has gone out.
    const patch = isRecord(args.payload) && isRecord(args.payload.itemView) ? args.payload.itemView : null;
    if (name === 'set_integer_view' && patch) itemView = { ...itemView, ...patch };
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'read_math_item':
        return {
          item: { id: 'pv-1', itemId: 'pair', authoredText: 'a = 240, b = 46', contextVersionId: 'ctx-1', sources },
          notation: 'a=240,\\quad b=46',
          specification: { kind: 'integerInvestigation', name: 'Numbers', inputs: [{ id: 'in-a', name: 'a' }, { id: 'in-b', name: 'b' }] },
          context: {
            id: 'ctx-1',
            bindings: [
              { inputId: 'in-a', binding: { kind: 'local', value: '240' } },
              { inputId: 'in-b', binding: { kind: 'local', value: '46' } },
            ],
          },
          values: { 'in-a': { status: 'exact', value: '240', latex: '240' }, 'in-b': { status: 'exact', value: '46', latex: '46' } },
          capability: { status: 'ready', diagnostic: null },
          dependenciesCurrent: true,
        };
      case 'run_math_operation':
        return { operation: args.operation, arguments: args, result: args.operation === 'integer_euclid' ? EUCLID : null };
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
    if (name === 'set_integer_view') return view();
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return recordingService(respond, calls);
}

const open = async (sources: unknown[] = []) => {
  const service = integerService(sources);
  return { service, ...(await mountStage(service)) };
};

afterEach(unmountAll);

describe('the Numbers workspace', () => {
  it('runs Euclid on the chosen inputs of the recorded context, keeps it in Working and applies local values', async () => {
    const { service, page } = await open();
    await until('the Euclid rows', () => page.querySelectorAll('.euclid-row').length === 2);
    expect(service.calls('run_math_operation')[0]).toMatchObject({
      notebookId: 'n1',
      profile: 'integer-number-theory-v1',
      operation: 'integer_euclid',
      a: 'in-a',
      b: 'in-b',
      item: ITEM,
      contextId: 'ctx-1',
    });
    const summary = page.querySelector('.integer-euclid-summary') as HTMLElement;
    expect([summary.dataset.gcd, summary.dataset.lcm, summary.dataset.u, summary.dataset.v]).toEqual(['2', '5520', '-9', '47']);

    await click(page, 'Keep in Working');
    await until('the kept step', () => service.calls('append_working_step').length === 1);
    expect(service.calls('append_working_step')[0].payload).toMatchObject({
      baseDocumentId: 'doc-1',
      profile: 'integer-number-theory-v1',
      operation: 'integer_euclid',
      item: ITEM,
      contextId: 'ctx-1',
    });

    // The keeping ends before the lens changes, or its answer would land on
    // the lens chosen after it.
    await until('the keeping ended', () => unavailable(button(page, 'Keep in Working')) === false);
    await click(page, 'Numbers');
    await until('the Numbers fields', () => labelled(page, 'a') !== undefined && labelled(page, 'b') !== undefined);
    enter(labelled(page, 'a'), ' 241 ');
    enter(labelled(page, 'b'), '');
    await click(page, 'Apply values');
    await until('the values', () => service.calls('set_integer_values').length === 1);
    expect(service.calls('set_integer_values')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      item: ITEM,
      contextId: 'ctx-1',
      values: { 'in-a': '241', 'in-b': null },
    });
  });

  it.each(SOURCE_CASES)('offers the original page of a definition read from %s', async (_, sources, pageId) => {
    const { service, page } = await open(sources);
    await expectSourcePageAction(service, page, pageId);
  });
});
