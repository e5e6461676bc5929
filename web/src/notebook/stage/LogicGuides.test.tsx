import { describe, expect, it } from 'vitest';
import { button, click, mount, unavailable, until } from '../testing/page';
import { openController, payloadOf, tutorService } from '../testing/tutor-service';
import { WorkspacePage as Page } from '../testing/workspace-page';

// A guide on the argument ∃x P(x) ⊢ P(c) at proof version pv1, with the
// case "weaker" proposing the goal ∃x P(x) instead.
const LOGIC = { id: 'logic-classical-v1', version: 1 };
const SIGNATURE = [
  { id: 's:P', name: 'P', role: 'predicate', arity: 1 },
  { id: 's:c', name: 'c', role: 'constant', arity: 0 },
];
const SOME = { kind: 'exists', binderId: 'b0', displayName: 'x', body: { kind: 'predicate', symbolId: 's:P', arguments: [{ kind: 'variable', id: 'b0' }] } };
const PC = { kind: 'predicate', symbolId: 's:P', arguments: [{ kind: 'constant', symbolId: 's:c' }] };
const kernel = (goal: unknown) => ({ signature: SIGNATURE, premises: { 'pa-v': SOME }, goal, root: { id: 'root', entries: [] }, goalStepId: null });
const captured = { context: { id: 'ctx1' }, kernel: kernel(PC), proofRef: { proofId: 'p', versionId: 'pv1' } };
const COUNTERMODEL = { domain: ['a', 'b'], constants: { 's:c': 1 }, variables: {}, predicates: { 's:P': [[0]] }, functions: {} };
const attempt = {
  id: 'g1',
  anchor: { profile: LOGIC, mathRevisionId: 'pv1', snapshot: captured },
  result: {
    title: 'Does the witness have a name?',
    profile: LOGIC,
    cases: [
      { id: 'current', label: 'Captured argument', snapshot: { ...captured, values: {} }, diagnostic: null },
      { id: 'weaker', label: 'weaker', snapshot: { ...captured, kernel: kernel(SOME), values: { goal: '∃x P(x)' } }, diagnostic: null },
    ],
    steps: [
      {
        id: 's1',
        title: 'Read the argument',
        explanation: 'What each symbol stands for.',
        lens: 'working',
        operation: { ruleId: 'describe', ruleVersion: 1, caseIds: ['current'], arguments: {} },
        cards: [{ label: 'Captured argument', latex: null, text: 'Interpret the symbols and dependencies.', status: 'explanation', prerequisites: [], evidence: { goal: PC, kind: 'logicMeaning', premises: { 'pa-v': SOME }, signature: SIGNATURE } }],
        status: 'explanation',
        diagnostic: null,
      },
      {
        id: 's2',
        title: 'Look for a countermodel',
        explanation: 'Two objects suffice.',
        lens: 'models',
        operation: { ruleId: 'find_countermodel', ruleVersion: 1, caseIds: ['current'], arguments: {} },
        cards: [
          {
            label: 'Captured argument',
            latex: null,
            text: 'countermodel; 3 interpretations examined.',
            status: 'passed',
            prerequisites: [],
            evidence: { kind: 'logicModelSearch', completedSizes: [1], attemptedInterpretations: 3, stopReason: 'countermodel', model: COUNTERMODEL, evaluation: { kind: 'logicModel', premises: [true], goal: false, countermodel: true } },
          },
        ],
        status: 'passed',
        diagnostic: null,
      },
    ],
  },
  status: 'complete',
  diagnostic: null,
};
const documentAt = (versionId: string) => ({
  document: { id: `doc-${versionId}`, reviewBatchId: null, items: [], workingStepIds: [] },
  items: [],
  selectedItemId: null,
  logic: { proofs: [{ proofId: 'p', versionId, title: 'An argument', contextVersionId: 'ctx1' }], viewState: { generation: 0, selection: null } },
});

describe('the viewer of a guide about an argument', { timeout: 20_000 }, () => {
  it('shows the cards in the names of the signature and applies a case from its review with the guide and case only', async () => {
    const service = tutorService({
      attempts: { g1: attempt },
      guides: [{ id: 'g1', checkStatus: 'passed' }],
      guideView: { guideId: 'g1', open: true, stepId: 's1' },
      mathDocument: documentAt('pv1'),
      documentAfter: { apply_guided_case: documentAt('pv2') },
    });
    const controller = await openController(service);
    const container = await mount(<Page controller={controller} />);
    const stage = () => container.querySelector('#math-stage') as HTMLElement;
    await until('the cases', () => stage().querySelectorAll('.guide-case').length === 2);
    expect([...stage().querySelectorAll('.logic-meaning-card code')].map((entry) => entry.textContent)).toEqual(['P', 'c', '∃x P(x)', 'P(c)']);
    const cases = [...stage().querySelectorAll('.guide-case')];
    expect(cases.map((entry) => [...entry.querySelectorAll('.logic-proposed code')].map((formula) => formula.textContent))).toEqual([
      ['∃x P(x)', 'P(c)'],
      ['∃x P(x)', '∃x P(x)'],
    ]);
    expect(button(cases[0], 'Review the proposed case')).toBeNull();

    await click(stage(), 'Next');
    await until('the countermodel', () => stage().querySelector('.logic-model-view') !== null);
    expect(stage().querySelector('.guide-card .logic-sentence')?.textContent).toBe('A countermodel makes the premises true and the goal false.');
    expect([...stage().querySelectorAll('.guide-card .logic-model-view li[data-symbol-id]')].map((entry) => entry.textContent)).toEqual(['c ↦ b', 'P = {a}']);

    await click(stage().querySelectorAll('.guide-case')[1], 'Review the proposed case');
    const dialog = () => document.body.querySelector('[role="dialog"]');
    await until('the review', () => dialog()?.querySelector('.logic-case-review') != null);
    expect(dialog()?.textContent).toContain('Applying this case creates a successor argument and retains your previous proof.');
    expect(service.calls('apply_guided_case')).toEqual([]);
    await click(dialog() as Element, 'Apply reviewed case');
    await until('the apply', () => service.calls('apply_guided_case').length === 1);
    expect(payloadOf(service.calls('apply_guided_case')[0])).toEqual({ guideId: 'g1', caseId: 'weaker' });

    // The argument moved on: the guide keeps its earlier version.
    await until('the earlier argument', () => unavailable(button(stage().querySelectorAll('.guide-case')[1], 'Review the proposed case')) === true);
    expect(stage().querySelector('.guide-logic-cases')?.textContent).toContain('This guide keeps its earlier argument.');
  });

  it('shows a truth table, a model evaluated in the case’s interpretation and a proposed line with its verdict', async () => {
    const Q = { kind: 'predicate', symbolId: 's:Q', arguments: [] };
    const propositional = [{ id: 's:Q', name: 'Q', role: 'predicate', arity: 0 }, ...SIGNATURE];
    const INTERPRETATION = { domain: ['a'], constants: { 's:c': 0 }, variables: {}, predicates: { 's:P': [], 's:Q': [[]] }, functions: {} };
    const snapshot = { ...captured, kernel: { ...kernel(Q), signature: propositional }, values: { interpretation: INTERPRETATION } };
    const card = (text: string, status: string, evidence: unknown) => ({ label: 'model', latex: null, text, status, prerequisites: [], evidence });
    const stepOf = (id: string, ruleId: string, evidence: unknown, status = 'passed', text = '') => ({
      id,
      title: ruleId,
      explanation: '',
      lens: 'working',
      operation: { ruleId, ruleVersion: 1, caseIds: ['model'], arguments: {} },
      cards: [card(text, status, evidence)],
      status,
      diagnostic: null,
    });
    const WRONG = 'The conclusion, citations or discharged scope do not satisfy this rule.';
    const record = {
      ...attempt,
      result: {
        ...attempt.result,
        cases: [{ id: 'model', label: 'model', snapshot, diagnostic: null }],
        steps: [
          stepOf('t', 'truth_table', { kind: 'logicTruthTable', columns: [{ label: 'Q', bits: '2' }], premiseColumns: [], goalColumn: 0, assignmentCount: 2, outcome: 'refuted' }),
          stepOf('e', 'evaluate_model', { kind: 'logicModel', premises: [false], goal: true, countermodel: false }),
          stepOf(
            'p',
            'propose_step',
            { kind: 'logicProposal', action: { blockId: 'root', conclusion: 'P(c)', rule: { profile: 'logic-classical-v1', id: 'exists_elim', version: 1 }, citations: [] }, check: { stepId: 'proposal:p', outcome: 'ruleRejected', diagnostic: { code: 'rule_mismatch', message: WRONG } }, proofRef: captured.proofRef },
            'unavailable',
            WRONG,
          ),
        ],
      },
    };
    const service = tutorService({
      attempts: { g1: record },
      guides: [{ id: 'g1', checkStatus: 'passed' }],
      guideView: { guideId: 'g1', open: true, stepId: 't' },
      mathDocument: documentAt('pv1'),
      reads: { logic_definitions: { id: 'logic-classical-v1', rules: [{ id: 'exists_elim', label: 'Existential elimination', citations: 1, subproofs: 1 }] } },
    });
    const container = await mount(<Page controller={await openController(service)} />);
    const stage = () => container.querySelector('#math-stage') as HTMLElement;
    await until('the truth table', () => stage().querySelectorAll('.guide-card .logic-truth-table tbody tr').length === 2);
    expect([...stage().querySelectorAll('.guide-card .logic-truth-table td')].map((cell) => cell.textContent)).toEqual(['F', 'T']);
    expect(stage().querySelector('.guide-card .logic-sentence')?.textContent).toBe('An assignment makes the premises true and the goal false.');

    await click(stage(), 'Next');
    await until('the evaluation', () => stage().querySelector('.guide-card .logic-evaluation') !== null);
    expect(stage().querySelector('.guide-card .logic-evaluation')?.textContent).toBe('Premise 1: falseGoal: trueThis interpretation is not a countermodel.');
    expect([...stage().querySelectorAll('.guide-card .logic-model-view li[data-symbol-id]')].map((entry) => entry.textContent)).toEqual(['c ↦ a', 'Q: true', 'P holds of nothing']);

    await click(stage(), 'Next');
    await until('the proposed line', () => stage().querySelector('.guide-card .logic-proposal') !== null);
    const proposal = stage().querySelector('.guide-card .logic-proposal') as HTMLElement;
    expect(proposal.querySelector('code')?.textContent).toBe('P(c)');
    // The rule is named as the profile names it.
    expect(proposal.textContent).toContain('by Existential elimination');
    expect(proposal.querySelector('.guide-diagnostic')?.textContent).toBe(WRONG);
  });
});
