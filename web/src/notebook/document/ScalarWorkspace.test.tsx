import { afterEach, describe, expect, it } from 'vitest';
import { button, click, enter, labelled, unmountAll, until } from '../testing/page';
import { act } from 'react';
import { recordingService, type RecordedCall } from '../testing/recording-service';
import { mountStage } from '../testing/workspace-page';
import type { Rational } from '../rational';

const SCALAR = { itemId: 'f', versionId: 'fv-1' };
const WEIGHTED = { itemId: 'w', versionId: 'wv-1' };
const atom = (id: string) => ({ kind: 'atom', id });
const SPECIFICATION = {
  kind: 'probabilityInvestigation',
  name: 'Weighted outcomes',
  experiment: '',
  parameters: [],
  space: { kind: 'atoms', outcomes: ['a', 'b'].map((id) => ({ id, label: id.toUpperCase() })) },
  law: { kind: 'relativeWeights', entries: ['a', 'b'].map((id) => ({ outcome: atom(id), inputId: `w-${id}` })) },
  events: [],
  variables: [],
};
// The evaluation's value, as the scalar operations name it.
const SOURCE = { item: SCALAR, operationArguments: { operation: { id: 'evaluate', version: 1 } }, resultValuePath: '/result/exact' };

// A notebook holding f(x) = x/4, evaluated at x = 2 to `evaluation`, and a
// probability item with two local weights; `review` answers its review.
function scalarService(
  evaluation: Rational,
  review: () => unknown = () => ({ baseDocumentId: 'doc-1', baseDraftId: null, notation: '', lawPreview: null, values: {} }),
  // What the item's capability says in place of its result.
  capability: unknown = { result: { notation: 'f(x) = \\frac{x}{4}', evaluation } },
) {
  let revision = 1;
  const calls: RecordedCall[] = [];
  const summary = () => ({ id: 'n1', title: 'Values', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    pages: null,
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [SCALAR, WEIGHTED], workingStepIds: [] },
      items: [
        { ...SCALAR, authoredText: 'f(x) = x/4', kind: 'functionDefinition', functionDomain: null, contextVersionId: 'fc-1' },
        { ...WEIGHTED, authoredText: 'Weighted outcomes', kind: 'probabilityInvestigation', contextVersionId: 'wc-1' },
      ],
      nextItemCursor: null,
      selectedItemId: 'f',
    },
  });
  const scalarItem = {
    item: { id: 'fv-1', itemId: 'f', authoredText: 'f(x) = x/4', meaning: { family: { id: 'scalar-v1', version: 1 }, payload: { kind: 'functionDefinition' } }, sources: [] },
    context: {
      id: 'fc-1',
      domain: 'real',
      symbols: [{ id: 'x', name: 'x', role: 'scalar' }],
      targetSymbolId: 'x',
      givenValues: [],
      evaluationArgument: { value: { numerator: '2', denominator: '1' }, sources: [] },
      assumptions: [],
    },
    capability,
    dependenciesCurrent: true,
    assumptions: [],
  };
  const probabilityItem = {
    item: { id: 'wv-1', itemId: 'w', authoredText: 'Weighted outcomes', contextVersionId: 'wc-1', sources: [] },
    specification: SPECIFICATION,
    context: { id: 'wc-1', bindings: ['a', 'b'].map((id, index) => ({ inputId: `w-${id}`, binding: { kind: 'local', value: String(index + 1) }, sources: [] })) },
    values: {},
    capability: { status: 'ready', diagnostic: null },
    dependenciesCurrent: true,
  };
  const respond = async (name: string, args: Record<string, unknown>): Promise<unknown> => {
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'read_math_item':
        return args.versionId === 'wv-1' ? probabilityItem : scalarItem;
      case 'read_probability_view':
        // The editor on the same item was left with a draft of its own.
        return { generation: 0, items: {}, reviewDraft: { specification: SPECIFICATION, bindings: [], text: 'left', replaceItem: WEIGHTED } };
      case 'review_probability':
        return review();
      case 'global_tutor_activity':
      case 'provider_status':
        return null;
    }
    const baseRevision = revision;
    revision += 1;
    if (name === 'set_probability_view') return view();
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return recordingService(respond, calls);
}

// The stage on f, once its evaluation shows.
async function evaluated(service: ReturnType<typeof scalarService>) {
  const { page } = await mountStage(service);
  await until('the evaluation', () => page.querySelector('.item-evaluation') !== null);
  return page;
}

// "Use in probability", the weight of B chosen, the editor opened and its review asked for.
async function useWeightOfB(service: ReturnType<typeof scalarService>) {
  const page = await evaluated(service);
  await click(page, 'Use in probability');
  const dialog = () => page.ownerDocument.querySelector('[role="dialog"]') as HTMLElement;
  await until('the local inputs', () => dialog() !== null && labelled(dialog(), 'Local input') !== undefined);
  expect(dialog().textContent).toContain('The exact value 1/2 becomes the value of a local input.');
  enter(labelled(dialog(), 'Local input'), 'w-b');
  await click(dialog(), 'Open in the probability editor');
  await until('the editor', () => dialog().querySelector('.probability-editor') !== null);
  await click(dialog(), 'Review');
  await until('the review asked for', () => service.calls('review_probability').length === 1);
  return dialog();
}

afterEach(unmountAll);

describe("an evaluation's value carried on", () => {
  it.each([
    ['an integer goes into counting and probability', { numerator: '4', denominator: '1' }, true],
    ['a fraction goes into probability only', { numerator: '1', denominator: '2' }, false],
  ])('%s', async (_, evaluation, counting) => {
    const page = await evaluated(scalarService(evaluation));
    expect(button(page, 'Use in probability')).not.toBeNull();
    expect(button(page, 'Use in counting') !== null).toBe(counting);
  });

  it('opens the probability editor on the chosen item with the value as the source of the chosen local input, not on a draft of editing it', async () => {
    const service = scalarService({ numerator: '1', denominator: '2' });
    await useWeightOfB(service);
    expect(service.calls('review_probability')[0]).toMatchObject({
      text: '',
      replaceItem: WEIGHTED,
      sourceValue: { ...SOURCE, inputId: 'w-b' },
      specification: SPECIFICATION,
      bindings: [
        { inputId: 'w-a', binding: { kind: 'local', value: '1' } },
        { inputId: 'w-b', binding: { kind: 'local', value: '2' } },
      ],
    });
  });

  it("shows the review's refusal of the copied value in the editor's error line", async () => {
    const service = scalarService({ numerator: '1', denominator: '2' }, () => {
      throw { code: 'invalid_request', message: 'The selected exact value is unavailable.' };
    });
    const dialog = await useWeightOfB(service);
    await until('the refusal', () => dialog.querySelector('[role="alert"]')?.textContent === 'The selected exact value is unavailable.');
    expect(dialog.querySelector('.probability-review')).toBeNull();
  });
});

// The heading shows the formula typeset; its name is the formula as text,
// or the text as written when no formula was read.
describe('the formula heading', () => {
  const heading = (page: HTMLElement) => page.querySelector('h1.stage-expression');
  it.each([
    ['the formula read', { result: { notation: 'f(x) = 4 \\cdot x', evaluation: { numerator: '8', denominator: '1' } } }, (page: HTMLElement) => heading(page)?.querySelector('.katex') != null, 'f(x) equals 4 x'],
    ['the text as written', { result: null, diagnostic: { code: 'dependent_definition', message: 'Not read.' } }, (page: HTMLElement) => page.textContent?.includes('Not read.') === true, 'f(x) equals x over 4'],
  ])('is named by %s', async (_, capability, shown, name) => {
    const { page } = await mountStage(scalarService({ numerator: '8', denominator: '1' }, undefined, capability));
    await until('the item read', () => shown(page));
    expect(heading(page)?.getAttribute('aria-label')).toBe(name);
  });
});

describe('the graph of a line the exact forms cannot calculate', () => {
  const refused = (code: string, message: string) => ({ result: null, diagnostic: { code, message } });

  it('says why a square root is not drawn and offers to study it as a function, where the graph is drawn', async () => {
    const service = scalarService({ numerator: '1', denominator: '2' }, undefined, refused('root_unavailable', 'Square roots are calculated by the rational forms.'));
    const { page } = await mountStage(service);
    await until('the explanation', () => page.querySelector('.scalar-graph-elsewhere') !== null);
    expect(page.textContent).toContain('Square roots are calculated by the rational forms.');
    expect(page.querySelector('.scalar-graph-elsewhere')?.textContent).toContain('so it cannot draw a square root. Study it as a function to see its graph.');
    await click(page.querySelector('.scalar-graph-elsewhere') as HTMLElement, 'Study as a function');
    const dialog = page.ownerDocument.querySelector('[role="dialog"]') as HTMLElement;
    expect(labelled(dialog, 'Piece 1 expression').value).toBe('x/4');
  });

  it('adds nothing to another refusal', async () => {
    const service = scalarService({ numerator: '1', denominator: '2' }, undefined, refused('dependent_definition', 'Function calls require the connected-definition profile.'));
    const { page } = await mountStage(service);
    await until('the diagnostic', () => page.textContent?.includes('Function calls require the connected-definition profile.') === true);
    expect(page.querySelector('.scalar-graph-elsewhere')).toBeNull();
  });
});

describe("the item's context", () => {
  it('keeps the focus on the domain drop-down while the chosen domain is kept, and takes no other choice meanwhile', async () => {
    const service = scalarService({ numerator: '1', denominator: '2' });
    // The context's change waits until the test lets it answer.
    let release: () => void = () => {};
    const answered = service.invoke;
    service.invoke = async (name: string, given: object = {}) => {
      const answer = answered(name, given);
      if (name === 'set_math_context') await new Promise<void>((resolve) => (release = resolve));
      return answer;
    };
    const page = await evaluated(service);
    const domain = labelled(page, 'Domain') as HTMLSelectElement;
    domain.focus();
    enter(domain, 'complex');
    await until('the change sent', () => service.calls('set_math_context').length === 1);
    expect(domain.getAttribute('aria-disabled')).toBe('true');
    expect(domain.disabled).toBe(false);
    expect(page.ownerDocument.activeElement).toBe(domain);
    enter(domain, 'real');
    expect(service.calls('set_math_context')).toHaveLength(1);
    await act(async () => release());
    await until('the change kept', () => domain.getAttribute('aria-disabled') === null);
    expect(page.ownerDocument.activeElement).toBe(domain);
  });
});
