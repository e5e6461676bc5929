import { describe, expect, it } from 'vitest';
import { until } from '../testing/page';
import { blankNotebookService, mountInNotebook } from '../testing/workspace-page';
import { History } from './History';
import type { MathStage } from './use-math-stage';

const ITEM = { itemId: 'eq', versionId: 'eqv-1' };
// Each step's conclusion is an item of the document, as the service keeps it.
const STEPS = [
  { id: 's1', statement: '2x = 4', outcome: 'established', conclusion: { itemId: 'c1', versionId: 'c1v' } },
  { id: 's2', statement: 'x = 3', outcome: 'refuted', conclusion: { itemId: 'c2', versionId: 'c2v' } },
];
const summary = (ref: { itemId: string; versionId: string }, authoredText: string) => ({
  ...ref,
  authoredText,
  kind: 'relation',
  functionDomain: null,
  contextVersionId: 'c-1',
});
const ITEMS = [summary(ITEM, '2x + 1 = 5'), ...STEPS.map((step) => summary(step.conclusion, step.statement))];

function pathService() {
  return blankNotebookService({
    open_notebook: () => ({
      notebook: { id: 'n1', title: 'Steps', revision: 1, updatedAt: '2024-01-01' },
      messages: [],
      history: [],
      pages: null,
      mathDocument: {
        document: { id: 'doc-1', reviewBatchId: null, items: [ITEM, ...STEPS.map((step) => step.conclusion)], workingStepIds: STEPS.map((step) => step.id) },
        items: ITEMS,
        nextItemCursor: null,
        selectedItemId: 'eq',
        itemView: { lens: 'working' },
      },
    }),
    list_working_steps: () => ({
      documentId: 'doc-1',
      items: STEPS.map((step) => ({
        id: step.id,
        relation: 'equivalent',
        premises: [ITEM],
        premisesCurrent: true,
        conclusion: { authoredText: step.statement, ref: step.conclusion },
      })),
      nextCursor: null,
    }),
    read_working_step: (args) => ({ evidence: [{ id: `e-${args.stepId}`, outcome: STEPS.find((step) => step.id === args.stepId)?.outcome }] }),
  });
}

const stage = { stopAnimation: () => {} } as unknown as MathStage;

describe('the path so far', () => {
  it("says each step's outcome as the Working list does, each step once, newest first, then the document's own items", async () => {
    const { page } = await mountInNotebook(pathService(), <History stage={stage} documentItems={ITEMS} />);
    const entries = () => [...page.querySelectorAll('.history-list > li')];
    await until('the outcomes', () => entries().filter((entry) => entry.querySelector('.working-mark')).length === 2);
    expect(entries().map((entry) => [entry.textContent, entry.querySelector('.working-mark')?.className ?? null])).toEqual([
      ['EquivalentCounterexample foundx = 3', 'working-mark working-mark-refuted'],
      ['EquivalentChecked2x = 4', 'working-mark working-mark-established'],
      ['2x + 1 = 5', null],
    ]);
  });
});
