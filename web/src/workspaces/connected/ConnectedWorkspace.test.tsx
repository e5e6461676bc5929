import { describe, expect, it } from 'vitest';
import { useSyncExternalStore } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import { selectWorkspace } from '../../notebook/document/select';
import { readMathDocument } from '../../notebook/document/types';
import { button, click, enter, labelled, mount, unmountAll, until } from '../../notebook/testing/page';
import { ConnectedWorkspace } from './ConnectedWorkspace';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { InNotebook } from '../../notebook/testing/notebook';

const q = (numerator: string, denominator = '1') => ({ numerator, denominator });
const SCOPE = { scopeId: 'g', versionId: 'gv-1' };
const SYSTEM = { systemId: 's', versionId: 'sv-1' };
const member = (itemId: string, authoredText: string) => ({
  id: `v-${itemId}`,
  itemId,
  authoredText,
  sources: [],
  meaning: { family: { id: 'scalar-v1', version: 2 }, payload: { kind: 'relation', operator: 'eq' } },
});

// One group of x + y = a and x − y = 1 with a = 3 given and the system in
// x, y; the selection names the system or the first member.
function connectedService(selection: Record<string, unknown>, operationDraft: Record<string, unknown> = {}) {
  let revision = 1;
  const calls: RecordedCall[] = [];
  const summary = () => ({ id: 'n1', title: 'Pair', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] },
      items: [
        { itemId: 'i-1', versionId: 'v-i-1', authoredText: 'x + y = a', kind: 'relation', contextVersionId: null },
        { itemId: 'i-2', versionId: 'v-i-2', authoredText: 'x - y = 1', kind: 'relation', contextVersionId: null },
      ],
      nextItemCursor: null,
      selectedItemId: null,
      connected: {
        groups: [{ ref: SCOPE, title: 'Pair', members: [{ itemId: 'i-1', versionId: 'v-i-1' }, { itemId: 'i-2', versionId: 'v-i-2' }] }],
        systems: [{ systemId: 's', id: 'sv-1', scope: SCOPE, equations: [], unknowns: ['g:x', 'g:y'] }],
        viewState: { generation: 0, selection, operationDraft },
      },
    },
  });
  const group = {
    scope: { id: 'gv-1', scopeId: 'g', title: 'Pair', members: [], bindings: [], contextVersionId: 'c-1' },
    context: {
      id: 'c-1',
      domain: 'real',
      symbols: ['a', 'x', 'y'].map((name) => ({ id: `g:${name}`, name, role: 'scalar' })),
      givenValues: [{ symbolId: 'g:a', value: q('3'), sources: [{ kind: 'typed' }] }],
      assumptions: [],
    },
    members: [member('i-1', 'x + y = a'), member('i-2', 'x - y = 1')],
    dependenciesCurrent: true,
    graph: {},
  };
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_request':
        return null;
      case 'read_algebra_scope':
        return group;
      case 'algebra_definitions':
        return {
          operations: [
            { id: 'resolve', version: 1 },
            { id: 'evaluate', version: 1, arguments: ['targetSymbolId', 'value'] },
            { id: 'solve_system', version: 1 },
          ],
        };
      case 'list_working_steps':
        return { items: [], nextCursor: null };
      case 'run_math_operation':
        return args.system
          ? {
              profile: { id: 'connected-algebra-v1', version: 1 },
              outcome: 'established',
              result: { kind: 'systemSolutions', set: 'affine', unknowns: ['g:x', 'g:y'], origin: [q('2'), q('1')], basis: [], parameters: [], rowOperations: [{ kind: 'add', row: 1, from: 0, factor: q('-1') }] },
            }
          : { profile: { id: 'connected-algebra-v1', version: 1 }, outcome: 'established', result: { kind: 'expression', notation: 'x + y - 3' } };
    }
    const baseRevision = revision;
    revision += 1;
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return {
    ...recordingService(respond, calls),
  };
}

function Workspace({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
  const document = readMathDocument(controller.viewOf('n1')?.mathDocument)!;
  const choice = selectWorkspace(document);
  if (choice.kind !== 'connected') return null;
  return (
    <InNotebook controller={controller}>
      <ConnectedWorkspace document={document} choice={choice} />
    </InNotebook>
  );
}

async function open(selection: Record<string, unknown>, operationDraft: Record<string, unknown> = {}) {
  const service = connectedService(selection, operationDraft);
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  const page = await mount(<Workspace controller={controller} />);
  await until('the first calculation', () => service.calls('run_math_operation').length === 1 && button(page, 'Calculate') !== null);
  return { service, page, controller };
}

describe('the connected workspace', () => {
  it('solves a selected system on opening, offering only the system operation, with its row operations', async () => {
    const { service, page } = await open({ scopeId: 'g', systemId: 's', itemId: null });
    const [run] = service.calls('run_math_operation');
    expect(run).toMatchObject({ notebookId: 'n1', scope: SCOPE, system: SYSTEM, operation: { id: 'solve_system', version: 1 }, arguments: {} });
    expect(run).not.toHaveProperty('item');
    expect([...(labelled(page, 'Operation') as HTMLSelectElement).options].map((option) => option.value)).toEqual(['solve_system']);
    await until('the solution', () => page.querySelector('.connected-result annotation')?.textContent === 'x = 2,\\; y = 1');
    expect(page.querySelectorAll('.connected-rows li')).toHaveLength(1);

    await click(page, 'Keep in Working');
    expect(service.calls('append_working_step').map((args) => args.payload)).toEqual([
      { baseDocumentId: 'doc-1', scope: SCOPE, system: SYSTEM, operation: { id: 'solve_system', version: 1 }, arguments: {}, relation: 'solves' },
    ]);
  });

  it('resolves the selected member on opening and sends a value to "Calculate" only once one is typed', async () => {
    const { service, page } = await open({ scopeId: 'g', itemId: 'i-2', systemId: null });
    expect(service.calls('run_math_operation')[0]).toMatchObject({ item: { itemId: 'i-2', versionId: 'v-i-2' }, operation: { id: 'resolve' } });
    enter(labelled(page, 'Operation'), 'evaluate');
    await click(page, 'Calculate');
    enter(labelled(page, 'Value'), '1/2');
    await click(page, 'Calculate');
    const runs = service.calls('run_math_operation').slice(1);
    expect(runs.map((args) => [(args.operation as { id: string }).id, args.arguments])).toEqual([
      ['evaluate', { targetSymbolId: 'g:a' }],
      ['evaluate', { targetSymbolId: 'g:a', value: q('1', '2') }],
    ]);
    expect(runs[0]).not.toHaveProperty('system');
  });

  it('applies a changed given value to the group with the sources of the unchanged ones', async () => {
    const { service, page, controller } = await open({ scopeId: 'g', systemId: 's', itemId: null });
    enter(labelled(page, 'Given x'), '2');
    // What is typed is kept for this context version until it is applied.
    expect(controller.pendingView('n1', 'algebra', null)?.operationDraft).toMatchObject({ givens: { 'c-1': { 'g:a': '3', 'g:x': '2', 'g:y': '' } } });
    await click(page, 'Apply values');
    await until('the context change', () => service.calls('set_algebra_context').length === 1);
    expect(service.calls('set_algebra_context')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      scope: SCOPE,
      givenValues: [
        { symbolId: 'g:a', value: q('3'), sources: [{ kind: 'typed' }] },
        { symbolId: 'g:x', value: q('2'), sources: [] },
      ],
    });
  });

  it('shows the values typed for this context version after a reload, and none typed for another', async () => {
    const { page } = await open({ scopeId: 'g', systemId: 's', itemId: null }, { givens: { 'c-1': { 'g:x': '7' } } });
    expect([labelled(page, 'Given a').value, labelled(page, 'Given x').value]).toEqual(['3', '7']);
    unmountAll();
    const other = await open({ scopeId: 'g', systemId: 's', itemId: null }, { givens: { 'c-0': { 'g:a': '9' } } });
    expect(labelled(other.page, 'Given a').value).toBe('3');
  });
});
