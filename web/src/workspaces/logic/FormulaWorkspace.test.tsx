import { describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import { readMathDocument } from '../../notebook/document/types';
import { click, labelled, mount, until } from '../../notebook/testing/page';
import { FormulaWorkspace } from './FormulaWorkspace';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { InNotebook } from '../../notebook/testing/notebook';

const formula = (id: string, text: string) => ({ itemId: id, versionId: `${id}-v`, authoredText: text, kind: 'formula', functionDomain: null, contextVersionId: 'ctx-1' });
const SIGNATURE = [{ id: 'p', name: 'p', role: 'predicate', arity: 0 }];

// The formula c is propositional unless `views` says what it supports.
function formulaService(views = ['meaning', 'working', 'truth', 'models']) {
  const calls: RecordedCall[] = [];
  const summary = { id: 'n1', title: 'Logic', revision: 1, updatedAt: '2024-01-01' };
  const items = [formula('a', 'p -> q'), formula('b', 'p'), formula('c', 'q')];
  const view = {
    notebook: summary,
    messages: [],
    history: [],
    mathDocument: { document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] }, items, nextItemCursor: null, selectedItemId: 'c' },
  };
  const respond = (name: string): unknown => {
    switch (name) {
      case 'open_notebook':
        return view;
      case 'list_notebooks':
        return [summary];
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
      case 'read_math_item':
        return { item: { authoredText: 'q' }, context: { id: 'ctx-1', signature: SIGNATURE }, capability: { status: 'ready', availableViews: views } };
      case 'logic_definitions':
        return { id: 'logic-classical-v1', rules: [{ id: 'premise', label: 'Premise' }, { id: 'implies_elim', label: 'Implication elimination', citations: 2 }] };
      case 'run_math_operation':
        return { outcome: 'refuted', result: { kind: 'logicTruthTable', columns: [{ label: 'q', bits: '01' }], premiseColumns: [], goalColumn: 0, assignmentCount: 2, outcome: 'refuted' } };
    }
    return { kind: 'notebookMutation', notebook: summary, baseRevision: 1, changes: {} };
  };
  return {
    items,
    ...recordingService(respond, calls),
  };
}

function Workspace({ controller, service }: { controller: NotebookController; service: ReturnType<typeof formulaService> }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
  const document = readMathDocument(controller.viewOf('n1')?.mathDocument)!;
  return (
    <InNotebook controller={controller}>
      <FormulaWorkspace document={document} item={service.items[2]} />
    </InNotebook>
  );
}

describe('the formula workspace', () => {
  it('builds the truth table of the item and makes an argument from the chosen formulas under their signature', async () => {
    const service = formulaService();
    const controller = new NotebookController({ invoke: service.invoke, newId: () => 'id' });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Workspace controller={controller} service={service} />);
    await until('the item read', () => service.calls('read_math_item').length === 1);

    const premise = (text: string) => [...page.querySelectorAll('label.check-field')].find((label) => label.textContent === text)?.querySelector('input') as HTMLInputElement;
    await act(async () => premise('p -> q').click());
    await act(async () => premise('p').click());
    // The item itself is the goal until another is chosen.
    expect(labelled(page, 'Goal').value).toBe('c');
    await click(page, 'Create argument');
    await until('the argument', () => service.calls('create_logic_proof').length === 1);
    expect(service.calls('create_logic_proof')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      title: 'An argument',
      signature: SIGNATURE,
      premises: [{ item: { itemId: 'a', versionId: 'a-v' } }, { item: { itemId: 'b', versionId: 'b-v' } }],
      goal: { item: { itemId: 'c', versionId: 'c-v' } },
    });

    await click(page, 'Truth table');
    await click(page, 'Build truth table');
    await until('the table', () => page.querySelectorAll('.logic-truth-table tbody tr').length === 2);
    expect(service.calls('run_math_operation')[0]).toMatchObject({ item: { itemId: 'c', versionId: 'c-v' }, operation: { id: 'truth_table', version: 1 } });
    expect(page.querySelector('.logic-sentence')?.textContent).toBe('An assignment makes the premises true and the goal false.');
  });

  it('offers only the lenses the formula supports', async () => {
    const service = formulaService(['meaning', 'working', 'models']);
    const controller = new NotebookController({ invoke: service.invoke, newId: () => 'id' });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Workspace controller={controller} service={service} />);
    await until('the lenses read', () => page.querySelectorAll('.logic-lenses [role="tab"]').length === 3);
    expect([...page.querySelectorAll('.logic-lenses [role="tab"]')].map((tab) => tab.textContent)).toEqual(['Meaning', 'Working', 'Models']);
  });

  it('lists the rules of the profile by name before any argument exists', async () => {
    const service = formulaService();
    const controller = new NotebookController({ invoke: service.invoke, newId: () => 'id' });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Workspace controller={controller} service={service} />);
    await until('the item read', () => service.calls('read_math_item').length === 1);
    await click(page, 'Working');
    await until('the rules', () => page.querySelectorAll('.logic-rules li').length === 2);
    expect([...page.querySelectorAll('.logic-rules li')].map((rule) => rule.textContent)).toEqual(['Premise', 'Implication elimination']);
    // The profile is one document: asked for once, whatever mounts again.
    expect(service.calls('logic_definitions')).toHaveLength(1);
  });
});
