import { describe, expect, it } from 'vitest';
import { button, click, mount, until, unavailable } from '../testing/page';
import { openController, payloadOf, tutorService } from '../testing/tutor-service';
import { WorkspacePage as Page } from '../testing/workspace-page';

// The construction k1 at version cv1: A, B and the circle c about A, with
// the shared symbol r = 2 of its group.
const PLANE = { id: 'euclidean-plane-v1', version: 1 };
const object = (itemId: string, label: string, constructor: Record<string, unknown>) => ({
  id: `${itemId}v`,
  itemId,
  authoredText: label,
  meaning: { family: { id: 'plane-geometry-v1', version: 1 }, payload: { kind: 'geometryObject', label, constructor, constructionId: 'k1', functionRef: null } },
});
const MEMBERS = [
  object('a', 'A', { kind: 'freePoint', x: '0', y: '0' }),
  object('b', 'B', { kind: 'freePoint', x: '1', y: '1' }),
  object('c', 'c', { kind: 'circle', centre: 'a', radius: 'r' }),
];
const snapshot = (values?: unknown) => ({
  documentId: 'doc1',
  construction: { id: 'cv1', constructionId: 'k1', title: 'Circle', parameters: [], currentValues: {} },
  members: MEMBERS,
  context: { id: 'ctx1', symbols: [{ id: 'g:r', name: 'r', role: 'scalar' }], givenValues: [{ symbolId: 'g:r', value: { numerator: '2', denominator: '1' } }] },
  request: { constructionRef: { constructionId: 'k1', versionId: 'cv1' }, item: null, objectRef: null },
  ...(values ? { values } : {}),
});
const attempt = {
  id: 'g1',
  anchor: { profile: PLANE, mathRevisionId: 'cv1', snapshot: snapshot() },
  result: {
    title: 'Where the circle meets the line',
    profile: PLANE,
    cases: [
      { id: 'current', label: 'Original inputs', snapshot: snapshot({}), diagnostic: null },
      { id: 'lowered', label: 'lowered', snapshot: snapshot({ inputs: { '@object:b:y': '0' } }), diagnostic: null },
    ],
    steps: [
      {
        id: 's1',
        title: 'Measure',
        explanation: 'The distance from A to B.',
        lens: 'function',
        operation: { ruleId: 'measure', ruleVersion: 1, caseIds: ['current', 'lowered'], arguments: {} },
        cards: [
          { label: 'Original inputs', latex: '\\sqrt{2}', text: null, status: 'passed', prerequisites: [], evidence: {} },
          { label: 'lowered', latex: '1', text: null, status: 'passed', prerequisites: [], evidence: {} },
        ],
        status: 'passed',
        diagnostic: null,
      },
    ],
  },
  status: 'complete',
  diagnostic: null,
};
const mathDocument = {
  document: { id: 'doc1', reviewBatchId: null, items: MEMBERS.map((member) => ({ itemId: member.itemId, versionId: member.id })), workingStepIds: [] },
  items: [],
  selectedItemId: null,
  geometry: {
    constructions: [{ ref: { constructionId: 'k1', versionId: 'cv1' }, title: 'Circle', members: MEMBERS.map((member) => ({ itemId: member.itemId, versionId: member.id })) }],
    viewState: { generation: 0, selection: null },
  },
};

describe('the viewer of a guide about a construction', { timeout: 20_000 }, () => {
  it('applies a case only from its review, with the student’s confirmation', async () => {
    const service = tutorService({
      attempts: { g1: attempt },
      guides: [{ id: 'g1', checkStatus: 'passed' }],
      guideView: { guideId: 'g1', open: true, stepId: 's1' },
      mathDocument,
      documentAfter: { apply_guided_case: { ...mathDocument, document: { ...mathDocument.document, id: 'doc2' } } },
    });
    const controller = await openController(service);
    const container = await mount(<Page controller={controller} />);
    const stage = () => container.querySelector('#math-stage') as HTMLElement;
    await until('the cases', () => stage().querySelectorAll('.guide-case').length === 2);
    const cases = [...stage().querySelectorAll('.guide-case')];
    expect(cases.map((entry) => entry.querySelector('.geometry-proposed')?.textContent)).toEqual([
      'Proposed inputsKeeps the captured inputs.',
      'Proposed inputsB.y = 0',
    ]);
    // Nothing applies a case outside its review.
    expect(button(cases[0], 'Review proposed inputs')).toBeNull();
    expect(button(document.body, 'Use this case')).toBeNull();

    await click(cases[1], 'Review proposed inputs');
    const dialog = () => document.body.querySelector('[role="dialog"]');
    await until('the review', () => dialog()?.querySelector('.geometry-case-review') != null);
    expect(dialog()?.textContent).toContain('These values will create one undoable change at the captured notebook version.');
    const review = dialog()?.querySelector('.geometry-case-review') as Element;
    expect([...review.querySelectorAll('.geometry-reviewed-objects li')].map((entry) => entry.textContent)).toEqual([
      'A · Free point',
      'B · Free point',
      'c · Circle',
    ]);
    expect(review.querySelector('.geometry-shared-symbols')?.textContent).toBe('r = 2');
    await until('the case to be usable', () => unavailable(button(dialog() as Element, 'Use this case')) === false);
    expect(service.calls('apply_guided_case')).toEqual([]);

    await click(dialog() as Element, 'Use this case');
    await until('the apply', () => service.calls('apply_guided_case').length === 1);
    expect(payloadOf(service.calls('apply_guided_case')[0])).toEqual({ guideId: 'g1', caseId: 'lowered', expectedMathRevisionId: 'cv1', mappingConfirmed: true });
    // Once the document has moved on, the captured case is kept for comparison only.
    await until('the earlier document', () => unavailable(button(stage().querySelectorAll('.guide-case')[1], 'Review proposed inputs')) === true);
    expect(stage().querySelector('.guide-geometry-cases')?.textContent).toContain('This guide keeps its earlier mathematical context.');
  });
});
