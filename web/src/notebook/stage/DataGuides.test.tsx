import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { button, mount, until } from '../testing/page';
import { openController, payloadOf, tutorService } from '../testing/tutor-service';
import { WorkspacePage as Page } from '../testing/workspace-page';

const PROFILE = { id: 'finite-data-v1', version: 1 };
const q = (numerator: string, denominator = '1') => ({ numerator, denominator });
const SPECIFICATION = {
  kind: 'dataInvestigation',
  name: 'Die rolls',
  observationUnit: 'one roll',
  columns: [{ id: 'face', name: 'face', kind: 'categorical', unitLabel: '', categoryLevels: [{ id: 'one', label: 'One' }, { id: 'six', label: 'Six' }] }],
};
const ITEM = { itemId: 'd1', versionId: 'dv1' };
const bin = (level: string, count: number, frequency: [string, string]) => ({ key: level, value: { kind: 'categorical', value: level }, count, frequency: q(...frequency) });
// A frequency of the captured rolls, and one with a filter that keeps only sixes.
const request = (recipe: unknown) => ({ operation: 'data_frequency', columnId: 'face', recipe, item: ITEM });
const card = (label: string, status: string, recipe: unknown, bins: unknown[]) => ({
  label,
  latex: null,
  text: null,
  status,
  prerequisites: [],
  evidence: { arguments: request(recipe), operation: 'data_frequency', result: { counts: {}, bins } },
});
const SIXES = { filter: { kind: 'equals', columnId: 'face', value: 'six' }, missing: 'excludeWithCounts' };

const ATTEMPT = {
  id: 'g1',
  anchor: {
    profile: PROFILE,
    mathRevisionId: 'dv1',
    snapshot: { item: { id: 'dv1', itemId: 'd1', meaning: { family: { id: 'finite-data-v1', version: 1 }, payload: SPECIFICATION } } },
  },
  result: {
    title: 'How often each face falls',
    profile: PROFILE,
    status: 'passed',
    cases: [
      { id: 'current', label: 'Captured observations', snapshot: {}, diagnostic: null },
      { id: 'sixes', label: 'Recipe sixes', snapshot: {}, diagnostic: null },
    ],
    steps: [
      {
        id: 's1',
        title: 'Frequencies',
        explanation: 'Each face over the rolls.',
        lens: 'distribution',
        operation: { ruleId: 'data_frequency', ruleVersion: 1, caseIds: ['current', 'sixes'], arguments: { columnId: 'face' } },
        cards: [
          card('Captured observations', 'passed', null, [bin('one', 2, ['1', '2']), bin('six', 2, ['1', '2'])]),
          card('Recipe sixes', 'refuted', SIXES, [bin('six', 2, ['1', '1'])]),
        ],
        status: 'refuted',
        diagnostic: null,
      },
    ],
  },
  status: 'complete',
  diagnostic: null,
};

const DOCUMENT = {
  document: { id: 'doc1', items: [ITEM] },
  items: [{ ...ITEM, authoredText: 'Die rolls', kind: 'dataInvestigation', contextVersionId: 'dc1' }],
};

describe('the viewer of a guide about a data item', { timeout: 20_000 }, () => {
  it('draws each card’s analysis at the saved observations, uses a passed recipe and keeps an analysis in Working', async () => {
    const service = tutorService({
      attempts: { g1: ATTEMPT },
      guides: [{ id: 'g1', checkStatus: 'passed' }],
      messages: [{ id: 't1', role: 'tutor', text: 'A guide.', status: 'complete', guideId: 'g1' }],
      guideView: { guideId: 'g1', open: true, stepId: 's1' },
      mathDocument: DOCUMENT,
    });
    const controller = await openController(service);
    const container = await mount(<Page controller={controller} />);
    const stage = () => container.querySelector('#math-stage') as HTMLElement;
    await until('the cards', () => stage().querySelectorAll('.guide-card .data-frequency').length === 2);
    const cards = [...stage().querySelectorAll('.guide-card')] as HTMLElement[];
    // Each analysis is named by the captured levels, under its own label.
    expect(cards.map((entry) => [...entry.querySelectorAll('.data-bin')].map((row) => row.querySelector('td')?.textContent))).toEqual([['One', 'Six'], ['Six']]);
    expect(cards.map((entry) => entry.querySelector('[aria-label="Analysis at the saved observations"]') !== null)).toEqual([true, true]);
    // Only the passed card's recipe can be used; both analyses can be kept.
    expect(cards.map((entry) => button(entry, 'Use this recipe') !== null)).toEqual([true, false]);
    expect(cards.map((entry) => button(entry, 'Keep analysis in Working') !== null)).toEqual([true, true]);

    await act(async () => button(cards[1], 'Keep analysis in Working')?.click());
    await until('the kept analysis', () => service.calls('append_working_step').length === 1);
    expect(service.calls('append_working_step').map(payloadOf)).toEqual([{ ...request(SIXES), baseDocumentId: 'doc1', profile: 'finite-data-v1' }]);
    await until('the confirmation', () => cards[1].textContent?.includes('Kept in Working.') ?? false);

    await act(async () => button(cards[0], 'Use this recipe')?.click());
    await until('the recipe used', () => service.calls('apply_guided_case').length === 1);
    expect(service.calls('apply_guided_case').map(payloadOf)).toEqual([{ guideId: 'g1', caseId: 'current', expectedMathRevisionId: 'dv1', stepId: 's1' }]);
    // Then back to the notebook.
    await until('the guide closed', () => service.calls('set_guide_view').some((call) => payloadOf(call).open === false));
  });

  it('shows a refused recipe in its own error line', async () => {
    const service = tutorService({
      attempts: { g1: ATTEMPT },
      guides: [{ id: 'g1', checkStatus: 'passed' }],
      guideView: { guideId: 'g1', open: true, stepId: 's1' },
      mathDocument: DOCUMENT,
    });
    service.fail('apply_guided_case', { code: 'stale_guide', message: 'The observations changed. Start a guide for the current dataset.' });
    const container = await mount(<Page controller={await openController(service)} />);
    const stage = () => container.querySelector('#math-stage') as HTMLElement;
    await until('the cards', () => button(stage(), 'Use this recipe') !== null);
    await act(async () => button(stage(), 'Use this recipe')?.click());
    await until('the refusal', () => stage().querySelector('.guide-error')?.textContent === 'The observations changed. Start a guide for the current dataset.');
    expect(service.calls('set_guide_view').some((call) => payloadOf(call).open === false)).toBe(false);
  });
});
