import { describe, expect, it } from 'vitest';
import { button, mount, until } from '../testing/page';
import { openController, tutorService } from '../testing/tutor-service';
import { WorkspacePage as Page } from '../testing/workspace-page';

const PROFILE = { id: 'finite-probability-v1', version: 1 };
const atom = (id: string) => ({ id, kind: 'atom' });
const wire = (numerator: string, denominator: string) => ({ numerator, denominator });
// A, B, C weighted 1, 2, 3, as the guide captured it.
const SPECIFICATION = {
  kind: 'probabilityInvestigation',
  name: 'Weighted outcomes',
  experiment: '',
  parameters: [],
  space: { kind: 'atoms', outcomes: ['a', 'b', 'c'].map((id) => ({ id, label: id.toUpperCase() })) },
  law: { kind: 'relativeWeights', entries: ['a', 'b', 'c'].map((id) => ({ outcome: atom(id), inputId: `w-${id}` })) },
  events: [],
  variables: [],
};
const law = (masses: [string, string][]) => ({
  kind: 'law',
  status: 'exact',
  cardinality: '3',
  supportCardinality: '3',
  normalization: wire('6', '1'),
  rows: masses.map(([numerator, denominator], index) => ({
    rank: String(index),
    outcome: atom('abc'[index]),
    mass: wire(numerator, denominator),
    included: true,
    probability: wire(numerator, denominator),
  })),
  exhausted: true,
  nextCursor: null,
});
const card = (label: string, result: unknown) => ({ label, latex: null, text: null, status: 'passed', prerequisites: [], evidence: { result } });

const ATTEMPT = {
  id: 'g1',
  anchor: { profile: PROFILE, mathRevisionId: 'm1', snapshot: { item: { meaning: { family: { id: 'probability-investigation-v1', version: 1 }, payload: SPECIFICATION } } } },
  result: {
    title: 'Where the weights go',
    profile: PROFILE,
    status: 'passed',
    cases: [
      { id: 'current', label: 'Captured Probability', snapshot: {}, diagnostic: null },
      { id: 'c2', label: 'Proposed case: c2', snapshot: {}, diagnostic: null },
    ],
    steps: [
      {
        id: 's1',
        title: 'The law',
        explanation: 'Each weight over the total 6.',
        lens: 'space',
        operation: { ruleId: 'probability_law', ruleVersion: 1, caseIds: ['current', 'c2'], arguments: {} },
        cards: [card('Captured Probability', law([['1', '6'], ['1', '3'], ['1', '2']])), card('Proposed case: c2', law([['1', '3'], ['1', '3'], ['1', '3']]))],
        status: 'passed',
        diagnostic: null,
      },
    ],
  },
  status: 'complete',
  diagnostic: null,
};

describe('the viewer of a guide about a probability item', { timeout: 20_000 }, () => {
  it('shows each checked card as a law page named by the captured outcomes, with nothing to apply', async () => {
    const service = tutorService({
      attempts: { g1: ATTEMPT },
      guides: [{ id: 'g1', checkStatus: 'passed' }],
      messages: [{ id: 't1', role: 'tutor', text: 'A guide.', status: 'complete', guideId: 'g1' }],
      guideView: { guideId: 'g1', open: true, stepId: 's1' },
    });
    const controller = await openController(service);
    const container = await mount(<Page controller={controller} />);
    const stage = () => container.querySelector('#math-stage') as HTMLElement;
    await until('the cards', () => stage().querySelectorAll('.guide-card .probability-law').length === 2);
    const cards = [...stage().querySelectorAll('.guide-card')];
    const shown = cards.map((entry) => [...entry.querySelectorAll('.probability-law-row')].map((row) => `${row.getAttribute('data-outcome')} ${row.getAttribute('data-probability')}`));
    expect(shown).toEqual([
      ['A 1/6', 'B 1/3', 'C 1/2'],
      ['A 1/3', 'B 1/3', 'C 1/3'],
    ]);
    for (const name of ['Apply this case', 'Use this case', 'Apply reviewed case', 'Use this recipe', 'Keep analysis in Working']) expect(button(stage(), name)).toBeNull();
  });
});
