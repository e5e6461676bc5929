import { describe, expect, it, vi } from 'vitest';
import { NotebookController } from '../../notebook/controller/controller';
import { derivedQuestionContext } from '../../notebook/companion/question';
import { StagePage as Stage } from '../../notebook/testing/workspace-page';
import { readMathDocument } from '../../notebook/document/types';
import { button, click, enter, labelled, mount, until } from '../../notebook/testing/page';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';

const ref = (id: string) => ({ itemId: id, versionId: `${id}-v` });
const WRONG = 'The conclusion, citations or discharged scope do not satisfy this rule.';
const COUNTERMODEL = { domain: ['o1', 'o2'], predicates: { P: [['o1']] } };

// ∀x (P(x) → Q(x)), P(c) ⊢ Q(c), at version p-v1 with line s1 checked. An
// edit makes the next version with line s2 (when the edit adds or revises
// it); a check rejects s2 until it cites s1 before the premise P(c). With
// `keepsFound` a countermodel search keeps the model it finds, as the real
// store does, and answers its reference.
function logicService({ keepsFound = false } = {}) {
  let searched = false;
  let revision = 1;
  let version = 1;
  let line2: { citations: unknown[] } | null = null;
  let goalStepId: string | null = null;
  // The proof's stored view state, as set_logic_view leaves it.
  let proofState: Record<string, unknown> = {};
  const calls: RecordedCall[] = [];
  const versionId = () => `p-v${version}`;
  const summary = () => ({ id: 'n1', title: 'Logic', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] },
      items: [],
      nextItemCursor: null,
      selectedItemId: null,
      logic: {
        proofs: [{ proofId: 'p', versionId: versionId(), title: 'An argument', contextVersionId: 'ctx-1', premiseCount: 2, hasGoal: true }],
        viewState: { generation: 0, selection: { kind: 'proof', proofId: 'p' }, proofs: { p: proofState } },
      },
    },
  });
  const step = (id: string, rule: string, citations: unknown[]) => ({ id, conclusion: { ref: ref(`${id}f`) }, rule: { id: rule }, logic: { citations, subproofs: [], arguments: {} } });
  const lineRight = () => JSON.stringify(line2?.citations) === JSON.stringify([{ kind: 'step', stepId: 's1' }, { kind: 'premise', itemRef: ref('pc') }]);
  const checkReply = (asked: string) => ({
    proofRef: { proofId: 'p', versionId: asked },
    outcome: lineRight() ? 'established' : 'prerequisiteMissing',
    result: {
      kind: 'logicProofCheck',
      outcome: lineRight() && goalStepId === 's2' ? 'complete' : lineRight() ? 'incomplete' : 'ruleRejected',
      lines: [
        { stepId: 's1', outcome: 'established', diagnostic: null },
        ...(line2 ? [lineRight() ? { stepId: 's2', outcome: 'established', diagnostic: null } : { stepId: 's2', outcome: 'prerequisiteMissing', diagnostic: { code: 'rule_mismatch', message: WRONG } }] : []),
      ],
    },
  });
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
      case 'list_logic_models':
        return {
          items: [...(keepsFound && searched ? [{ id: 'm-v3', modelId: 'm3', contextVersionId: 'ctx-1' }] : []), { id: 'm-v1', modelId: 'm', contextVersionId: 'ctx-1' }],
          nextCursor: null,
        };
      case 'read_logic_proof': {
        const asked = (args.proofRef as { versionId: string }).versionId;
        return {
          proof: {
            id: asked,
            proofId: 'p',
            title: 'An argument',
            premises: [ref('all'), ref('pc')],
            goal: ref('qc'),
            root: { id: 'root', kind: 'root', entries: line2 ? ['s1', 's2'] : ['s1'] },
            goalStepId,
            models: [],
          },
          steps: [step('s1', 'forall_elim', [{ kind: 'premise', itemRef: ref('all') }]), ...(line2 ? [step('s2', 'implies_elim', line2.citations)] : [])],
          items: [
            ['all', 'forall x (P(x) -> Q(x))'],
            ['pc', 'P(c)'],
            ['qc', 'Q(c)'],
            ['s1f', 'P(c) -> Q(c)'],
            ['s2f', 'Q(c)'],
          ].map(([id, text]) => ({ itemId: id, versionId: `${id}-v`, authoredText: text })),
          definitions: { rules: [{ id: 'reiterate', label: 'Reiterate', citations: 1, subproofs: 0, arguments: { required: [] } }, { id: 'implies_elim', label: 'Implication elimination', citations: 2, subproofs: 0, arguments: { required: [] } }] },
          check: version === 1 ? checkReply(asked) : null,
          dependenciesCurrent: true,
          viewState: { generation: 0 },
        };
      }
      case 'check_logic_proof':
        return checkReply((args.proofRef as { versionId: string }).versionId);
      case 'run_math_operation':
        if (args.interpretation !== undefined) {
          return { proofRef: args.proofRef, outcome: 'prerequisiteMissing', result: { kind: 'logicProof', outcome: 'prerequisiteMissing' }, diagnostic: { code: 'needs_interpretation', message: 'Supply all finite interpretation fields.' } };
        }
        searched = true;
        return {
          proofRef: args.proofRef,
          outcome: 'refuted',
          result: { kind: 'logicModelSearch', completedSizes: [1], model: COUNTERMODEL, stopReason: null, ...(keepsFound ? { modelRef: { modelId: 'm3', versionId: 'm-v3' } } : {}) },
        };
      case 'read_logic_model':
        return { id: 'm-v1', modelId: 'm', contextVersionId: 'ctx-1', interpretation: COUNTERMODEL };
      case 'save_logic_model':
        return { id: 'm-v2', modelId: 'm2', contextVersionId: 'ctx-1' };
      case 'set_logic_view': {
        // The service answers a view change with the math view it stored,
        // so a lens chosen stays chosen once the patch is sent.
        const { proofId: _proof, generation: _generation, ...patch } = (args.payload ?? {}) as Record<string, unknown>;
        proofState = { ...proofState, ...patch };
        const baseRevision = revision;
        revision += 1;
        return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: { mathDocument: view().mathDocument } };
      }
      case 'edit_logic_proof': {
        const action = (args.payload as { action: Record<string, unknown> }).action;
        if (action.conclusion === 'Q(') throw { code: 'invalid_request', message: 'This formula does not read.' };
        if (action.kind === 'appendLine' || action.kind === 'reviseLine') line2 = { citations: action.citations as unknown[] };
        if (action.kind === 'chooseGoal') goalStepId = action.stepId as string;
        version += 1;
        const baseRevision = revision;
        revision += 1;
        return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: { mathDocument: view().mathDocument } };
      }
    }
    const baseRevision = revision;
    revision += 1;
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return {
    ...recordingService(respond, calls),
  };
}

async function open(options: { keepsFound?: boolean } = {}) {
  const service = logicService(options);
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  const page = await mount(<Stage controller={controller} />);
  await until('the proof', () => page.querySelectorAll('.logic-line').length === 1);
  return { service, controller, page };
}

const verdictOf = (page: HTMLElement, stepId: string) => page.querySelector(`.logic-line[data-step-id="${stepId}"] .logic-verdict`)?.textContent;

describe('the logic workspace', () => {
  it('adds a line, shows the reason it is wrong, revises it, chooses it as the goal and completes the proof', async () => {
    const { service, controller, page } = await open();
    expect(verdictOf(page, 's1')).toBe('Rule checked for this proof version.');

    enter(labelled(page, 'Formula'), 'Q(c)');
    enter(labelled(page, 'Rule'), 'implies_elim');
    enter(labelled(page, 'Citations 1'), 'premise:pc-v');
    enter(labelled(page, 'Citations 2'), 'step:s1');
    await click(page, 'Add line');
    await until('the check of the new line', () => verdictOf(page, 's2') === WRONG);
    expect(page.querySelector('.logic-line[data-step-id="s2"]')?.classList.contains('logic-wrong')).toBe(true);
    // Rules are shown by their names, in the line and in the choice of rule.
    expect(page.querySelector('.logic-line[data-step-id="s2"]')?.textContent).toContain('Implication elimination');
    expect(page.querySelector('.logic-line[data-step-id="s2"]')?.textContent).not.toContain('implies_elim');
    expect([...labelled(page, 'Rule').querySelectorAll('option')].map((option) => option.textContent)).toEqual(['Reiterate', 'Implication elimination']);
    expect(service.calls('edit_logic_proof').map((args) => args.payload)).toEqual([
      {
        baseDocumentId: 'doc-1',
        proofRef: { proofId: 'p', versionId: 'p-v1' },
        action: {
          kind: 'appendLine',
          blockId: 'root',
          conclusion: 'Q(c)',
          rule: { profile: 'logic-classical-v1', id: 'implies_elim', version: 1 },
          citations: [{ kind: 'premise', itemRef: ref('pc') }, { kind: 'step', stepId: 's1' }],
          subproofs: [],
          arguments: {},
        },
      },
    ]);
    expect(service.calls('check_logic_proof').at(-1)).toMatchObject({ notebookId: 'n1', proofRef: { proofId: 'p', versionId: 'p-v2' }, operation: { id: 'check_proof', version: 1 } });
    // The lens and the draft are kept in the proof's own view entry.
    await until('the stored draft', () => service.calls('set_logic_view').length > 0);
    expect(service.calls('set_logic_view').at(-1)?.payload).toMatchObject({ proofId: 'p', draft: { conclusion: '', rule: 'implies_elim' } });
    // The draft reset, keeping the rule.
    expect([labelled(page, 'Formula').value, labelled(page, 'Rule').value]).toEqual(['', 'implies_elim']);

    const line = page.querySelector('.logic-line[data-step-id="s2"]') as HTMLElement;
    await click(line, 'Revise');
    expect(labelled(page, 'Formula').value).toBe('Q(c)');
    enter(labelled(page, 'Citations 1'), 'step:s1');
    enter(labelled(page, 'Citations 2'), 'premise:pc-v');
    await click(page, 'Revise line');
    await until('the revised line checked', () => verdictOf(page, 's2') === 'Rule checked for this proof version.');
    expect(service.calls('edit_logic_proof').at(-1)?.payload).toMatchObject({ proofRef: { versionId: 'p-v2' }, action: { kind: 'reviseLine', stepId: 's2' } });

    // Checked and stating Q(c), the goal, the line is not yet chosen as the
    // goal: the check says what is missing and the line offers it.
    await until('the incomplete check', () => page.querySelector('.logic-goal-unchosen') !== null);
    expect(page.querySelector('.logic-goal-unchosen')?.textContent).toBe('The proof is complete once the line that concludes the goal is chosen as the goal.');
    const statesGoal = (stepId: string) => page.querySelector(`.logic-line[data-step-id="${stepId}"] .logic-states-goal`)?.textContent ?? null;
    expect([statesGoal('s1'), statesGoal('s2')]).toEqual([null, 'This line states the goal. Choose it as the goal to complete the proof.']);
    await click(page.querySelector('.logic-line[data-step-id="s2"]') as HTMLElement, 'Choose as goal');
    await until('the complete proof', () => page.querySelector('.logic-complete')?.textContent === 'The proof is complete.');
    expect([page.querySelector('.logic-goal-unchosen'), statesGoal('s2')]).toEqual([null, null]);
    expect(service.calls('edit_logic_proof').at(-1)?.payload).toMatchObject({ action: { kind: 'chooseGoal', stepId: 's2' } });

    // Each check had its own request and command ids.
    const checks = service.calls('check_logic_proof');
    expect(new Set(checks.map((args) => args.requestId)).size).toBe(checks.length);
    expect(new Set(checks.map((args) => args.commandId)).size).toBe(checks.length);

    // The selected proof is what a question about the selection is about.
    expect(derivedQuestionContext(readMathDocument(controller.viewOf('n1')?.mathDocument))).toEqual({ kind: 'logicProof', proofRef: { proofId: 'p', versionId: 'p-v4' } });
    const ask = vi.spyOn(controller, 'chooseQuestionContext');
    await click(page.querySelector('.logic-line[data-step-id="s1"]') as HTMLElement, 'Ask about');
    expect(ask).toHaveBeenCalledWith({ kind: 'logicStep', proofRef: { proofId: 'p', versionId: 'p-v4' }, stepId: 's1' });
  });

  it('keeps the draft of a line the service refused, with its reason', async () => {
    const { service, page } = await open();
    enter(labelled(page, 'Formula'), 'Q(');
    enter(labelled(page, 'Citations 1'), 'step:s1');
    await click(page, 'Add line');
    await until('the refusal', () => page.querySelector('[role="alert"]')?.textContent === 'This formula does not read.');
    expect(labelled(page, 'Formula').value).toBe('Q(');
    expect(service.calls('check_logic_proof')).toEqual([]);
  });

  it.each([
    ['Temporary assumption', { Assumption: 'P(c)' }, { blockKind: 'assumption', assumption: 'P(c)' }],
    ['Arbitrary object', { 'Object name': 'a' }, { blockKind: 'arbitrary', parameter: 'a' }],
    ['Existential witness', { 'Object name': 'a', Assumption: 'P(a)' }, { blockKind: 'existential', parameter: 'a', assumption: 'P(a)' }],
  ])('opens a scope of the kind %s with only its own fields', async (kind, typed, sent) => {
    const { service, page } = await open();
    const form = page.querySelector('.logic-scope-form') as HTMLElement;
    const kinds = labelled(form, 'Kind of scope') as unknown as HTMLSelectElement;
    enter(kinds, [...kinds.options].find((option) => option.textContent === kind)!.value);
    for (const [label, value] of Object.entries(typed)) enter(labelled(form, label), value);
    await click(form, 'Open scope');
    await until('the scope', () => service.calls('edit_logic_proof').length === 1);
    expect(service.calls('edit_logic_proof')[0].payload).toMatchObject({ action: { kind: 'openBlock', blockId: 'root', ...sent } });
    expect(Object.keys((service.calls('edit_logic_proof')[0].payload as { action: object }).action).sort()).toEqual(['blockId', 'kind', ...Object.keys(sent)].sort());
  });

  it('finds a countermodel, saves it against the argument and attaches a saved model', async () => {
    const { service, page } = await open();
    await click(page, 'Models');
    await until('the saved models', () => page.querySelectorAll('.logic-saved li').length === 1);
    await click(page, 'Find a countermodel');
    await until('the countermodel', () => page.querySelector('.logic-models .logic-sentence')?.textContent === 'A countermodel makes the premises true and the goal false.');
    expect(service.calls('run_math_operation')[0]).toMatchObject({ proofRef: { proofId: 'p', versionId: 'p-v1' }, operation: { id: 'find_countermodel', version: 1 } });

    await click(page, 'Save model');
    await until('the save', () => service.calls('save_logic_model').length === 1);
    expect(service.calls('save_logic_model')[0]).toMatchObject({ proofRef: { proofId: 'p', versionId: 'p-v1' }, contextVersionId: 'ctx-1', interpretation: COUNTERMODEL });

    await until('the saved model listed', () => page.querySelector('.logic-saved li[data-model-id="m-v1"]') !== null);
    const savedModel = page.querySelector('.logic-saved li[data-model-id="m-v1"]') as HTMLElement;
    await click(savedModel, 'Show');
    await until('the saved model', () => savedModel.querySelector('.logic-model') !== null);
    expect(JSON.parse(savedModel.querySelector('.logic-model')!.textContent!)).toEqual(COUNTERMODEL);
    expect(service.calls('read_logic_model')).toEqual([{ notebookId: 'n1', versionId: 'm-v1' }]);
    await click(savedModel, 'Evaluate model');
    await until('the evaluation', () => service.calls('run_math_operation').length === 2);
    expect(service.calls('run_math_operation')[1]).toMatchObject({ operation: { id: 'evaluate_model', version: 1 }, modelRef: { modelId: 'm', versionId: 'm-v1' } });

    await until('the attach button', () => button(page, 'Attach to argument') !== null);
    await click(page, 'Attach to argument');
    await until('the attach', () => service.calls('edit_logic_proof').length === 1);
    expect(service.calls('edit_logic_proof')[0].payload).toMatchObject({ action: { kind: 'attachModel', modelRef: { modelId: 'm', versionId: 'm-v1' } } });
    expect(button(page, 'Models')).not.toBeNull();
  });

  it('lists the model a search kept instead of saving it a second time', async () => {
    const { service, page } = await open({ keepsFound: true });
    await click(page, 'Models');
    await until('the saved models', () => page.querySelectorAll('.logic-saved li').length === 1);
    await click(page, 'Find a countermodel');
    await until('the kept model listed', () => page.querySelector('.logic-saved li[data-model-id="m-v3"]') !== null);
    expect(button(page, 'Save model')).toBeNull();
    expect(page.querySelector('.logic-models')?.textContent).toContain('Saved with the search: listed among the saved models.');
    expect(service.calls('save_logic_model')).toEqual([]);
  });

  it('shows why the service refused to evaluate a model, and no result', async () => {
    const { page } = await open();
    await click(page, 'Models');
    await click(page.querySelector('.logic-models') as HTMLElement, 'Evaluate model');
    await until('the reason', () => page.querySelector('[role="alert"]')?.textContent === 'Supply all finite interpretation fields.');
    expect(page.querySelector('.logic-models .logic-evaluation')).toBeNull();
  });
});
