import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { button, enter, labelled, until } from '../testing/page';
import { deferred } from '../testing/promises';
import { blankNotebookService, mountStage } from '../testing/workspace-page';

const ITEM = { itemId: 'eq', versionId: 'eqv-1' };
// The saved steps, each with the outcome of its check; the last step's
// check has no outcome at all.
const OUTCOMES: Record<string, string | undefined> = { s1: 'established', s2: 'refuted', s3: 'prerequisiteMissing', s4: undefined };

// The item as read_math_item answers it.
const ITEM_READ = {
  item: { id: 'eqv-1', itemId: 'eq', authoredText: '2x + 1 = 5', meaning: { family: { id: 'scalar-v1', version: 1 }, payload: { kind: 'relation' } }, sources: [] },
  context: { id: 'c-1', domain: 'real', symbols: [{ id: 'x', name: 'x', role: 'scalar' }], targetSymbolId: 'x', givenValues: [], evaluationArgument: null, assumptions: [] },
  capability: { result: { notation: '2x + 1 = 5' } },
  dependenciesCurrent: true,
  assumptions: [],
};

// 2x + 1 = 5 in Working, with the steps of OUTCOMES saved; `appended`
// answers the next kept step.
function workingService(appended: () => Promise<unknown> = async () => null) {
  const document = {
    document: { id: 'doc-1', reviewBatchId: null, items: [ITEM], workingStepIds: Object.keys(OUTCOMES) },
    items: [{ ...ITEM, authoredText: '2x + 1 = 5', kind: 'relation', functionDomain: null, contextVersionId: 'c-1' }],
    nextItemCursor: null,
    selectedItemId: 'eq',
    itemView: { lens: 'working' },
  };
  return blankNotebookService({
    open_notebook: () => ({ notebook: { id: 'n1', title: 'Steps', revision: 1, updatedAt: '2024-01-01' }, messages: [], history: [], pages: null, mathDocument: document }),
    read_math_item: () => ITEM_READ,
    list_working_steps: () => ({
      documentId: 'doc-1',
      items: Object.keys(OUTCOMES).map((id) => ({ id, relation: 'equivalent', premises: [ITEM], premisesCurrent: true, conclusion: { authoredText: `2x = ${id}` } })),
      nextCursor: null,
    }),
    read_working_step: (args) => {
      const outcome = OUTCOMES[String(args.stepId)];
      return { evidence: [{ id: `e-${args.stepId}`, ...(outcome ? { outcome } : {}), claim: 'The proposed equivalence' }] };
    },
    append_working_step: () => appended(),
  });
}

const savedSteps = (page: HTMLElement) => [...page.querySelectorAll('.working-steps > li')];

// 2x + 1 = 5 in Working with no step yet. Each kept step makes a new
// document holding it, as the service does; the check of a step whose
// statement is "x = 3" finds a counterexample, any other is checked.
function keepingService() {
  const kept: { id: string; statement: string }[] = [];
  const documentOf = () => ({
    document: {
      id: `doc-${kept.length + 1}`,
      reviewBatchId: null,
      items: [ITEM],
      workingStepIds: kept.map((step) => step.id),
    },
    items: [{ ...ITEM, authoredText: '2x + 1 = 5', kind: 'relation', functionDomain: null, contextVersionId: 'c-1' }],
    nextItemCursor: null,
    selectedItemId: 'eq',
    itemView: { lens: 'working' },
  });
  const notebook = (revision: number) => ({ id: 'n1', title: 'Steps', revision, updatedAt: '2024-01-01' });
  return blankNotebookService({
    open_notebook: () => ({ notebook: notebook(1), messages: [], history: [], mathDocument: documentOf() }),
    read_math_item: () => ITEM_READ,
    list_working_steps: () => ({
      documentId: `doc-${kept.length + 1}`,
      items: kept.map(({ id, statement }) => ({
        id,
        relation: 'equivalent',
        premises: [ITEM],
        premisesCurrent: true,
        conclusion: { authoredText: statement },
      })),
      nextCursor: null,
    }),
    read_working_step: (args) => {
      const step = kept.find((entry) => entry.id === args.stepId);
      const outcome = step?.statement === 'x = 3' ? 'refuted' : 'established';
      return { evidence: [{ id: `e-${args.stepId}`, outcome }] };
    },
    append_working_step: (args) => {
      const payload = args.payload as { conclusion: string };
      kept.push({ id: `s${kept.length + 1}`, statement: payload.conclusion });
      const baseRevision = Number(args.expectedRevision);
      const changes = { mathDocument: documentOf() };
      return { kind: 'notebookMutation', notebook: notebook(baseRevision + 1), baseRevision, changes };
    },
  });
}

// Every text the Working's status region comes to say, in order, as a
// screen reader hears it.
const keptRegion = (page: Element) => page.querySelector('.item-working [role="status"]');
function spoken(page: Element): string[] {
  const said: string[] = [];
  new MutationObserver(() => {
    const text = keptRegion(page)?.textContent ?? '';
    if (text !== '' && said.at(-1) !== text) said.push(text);
  }).observe(page, { childList: true, subtree: true, characterData: true });
  return said;
}

describe('the saved working', () => {
  it("shows each step's outcome beside its relation, marked as right or wrong, reading each check once", async () => {
    const service = workingService();
    const { page } = await mountStage(service);
    await until('the outcomes', () => savedSteps(page).length === 4 && savedSteps(page).every((step) => step.querySelector('.working-mark') !== null));
    expect(savedSteps(page).map((step) => [step.querySelector('.working-step-head')?.textContent, step.querySelector('.working-mark')?.className])).toEqual([
      ['EquivalentChecked', 'working-mark working-mark-established'],
      ['EquivalentCounterexample found', 'working-mark working-mark-refuted'],
      ['EquivalentContext needed', 'working-mark working-mark-prerequisiteMissing'],
      ['EquivalentCheck unavailable', 'working-mark working-mark-unavailable'],
    ]);
    // The evidence stays behind "Inspect the check", which reads nothing again.
    await act(async () => button(savedSteps(page)[1], 'Inspect the check')!.click());
    expect(savedSteps(page)[1].querySelector('.working-evidence')?.textContent).toContain('The proposed equivalence');
    expect(service.calls('read_working_step').map((args) => args.stepId)).toEqual(['s1', 's2', 's3', 's4']);
  });

  it('keeps the focus on "Keep and check step" while the step is kept, ignores its presses meanwhile, then hands it to the next statement', async () => {
    const answer = deferred<unknown>();
    const service = workingService(() => answer.promise);
    const { page } = await mountStage(service);
    await until('the working form', () => labelled(page, 'Next statement') !== undefined);
    enter(labelled(page, 'Next statement'), '2x = 6');
    const keep = button(page, 'Keep and check step')!;
    keep.focus();
    await act(async () => keep.click());
    await until('the step sent', () => service.calls('append_working_step').length === 1);
    expect(keep.getAttribute('aria-disabled')).toBe('true');
    expect(keep.disabled).toBe(false);
    expect(page.ownerDocument.activeElement).toBe(keep);
    await act(async () => keep.click());
    expect(service.calls('append_working_step')).toHaveLength(1);
    await act(async () => answer.resolve({ kind: 'notebookMutation', notebook: { id: 'n1', title: 'Steps', revision: 2, updatedAt: '2024-01-01' }, baseRevision: 1, changes: {} }));
    // Kept, the statement is emptied and the focus goes where the next one is written.
    await until('the step kept', () => labelled(page, 'Next statement').value === '');
    expect(page.ownerDocument.activeElement).toBe(labelled(page, 'Next statement'));
  });

  it('keeps the focus in "Next statement" through a keep that makes a new document; says each outcome once', async () => {
    const service = keepingService();
    const { page } = await mountStage(service);
    await until('the working form', () => labelled(page, 'Next statement') !== undefined);
    const field = labelled(page, 'Next statement') as HTMLInputElement;
    const said = spoken(page);
    // Enter in the field sends its form; then "Keep and check step" pressed.
    const roads: [string, (statement: string) => void][] = [
      ['Enter', () => act(() => void field.form!.requestSubmit())],
      ['the button', () => act(() => void button(page, 'Keep and check step')!.click())],
    ];
    for (const [index, [road, keep]] of roads.entries()) {
      const statement = index === 0 ? 'x = 3' : '2x = 4';
      field.focus();
      enter(field, statement);
      if (road === 'the button') button(page, 'Keep and check step')!.focus();
      keep(statement);
      await until(`the step kept with ${road}`, () => said.length === index + 1);
      await until('the check listed', () => savedSteps(page)[index].querySelector('.working-mark') !== null);
      expect(labelled(page, 'Next statement'), road).toBe(field);
      expect(page.ownerDocument.activeElement, road).toBe(field);
    }
    expect(said).toEqual(['x = 3 kept: Counterexample found', '2x = 4 kept: Checked']);
  });
});
