import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { button, click, enter, labelled, mount, unavailable } from '../../notebook/testing/page';
import { ModelEditor, draftOfModel, modelOfDraft } from './ModelEditor';

const SIGNATURE = [
  { id: 's:c', name: 'c', role: 'constant', arity: 0 },
  { id: 's:x', name: 'x', role: 'freeVariable', arity: 0 },
  { id: 's:A', name: 'A', role: 'predicate', arity: 0 },
  { id: 's:P', name: 'P', role: 'predicate', arity: 1 },
  { id: 's:R', name: 'R', role: 'predicate', arity: 2 },
  { id: 's:f', name: 'f', role: 'function', arity: 1 },
  { id: 's:g', name: 'g', role: 'function', arity: 2 },
];
const MODEL = {
  domain: ['a', 'b'],
  constants: { 's:c': 1 },
  variables: { 's:x': 0 },
  predicates: { 's:A': [[]], 's:P': [[1]], 's:R': [[0, 1], [1, 0]] },
  functions: { 's:f': [1, 0], 's:g': [0, 1, 1, 0] },
};

describe('building a model', () => {
  it('keeps a model it starts from, and covers every symbol of a new one', () => {
    expect(modelOfDraft(draftOfModel(MODEL, SIGNATURE), SIGNATURE)).toEqual(MODEL);
    expect(modelOfDraft(draftOfModel(null, SIGNATURE), SIGNATURE)).toEqual({
      domain: ['a', 'b'],
      constants: { 's:c': 0 },
      variables: { 's:x': 0 },
      predicates: { 's:A': [], 's:P': [], 's:R': [] },
      functions: { 's:f': [0, 0], 's:g': [0, 0, 0, 0] },
    });
  });

  it('drops what names an object no longer there when the objects shrink, and refuses labels that are no domain', () => {
    const draft = { ...draftOfModel(MODEL, SIGNATURE), labels: 'a' };
    expect(modelOfDraft(draft, SIGNATURE)).toEqual({
      domain: ['a'],
      constants: { 's:c': 0 },
      variables: { 's:x': 0 },
      predicates: { 's:A': [[]], 's:P': [], 's:R': [] },
      functions: { 's:f': [0], 's:g': [0] },
    });
    for (const labels of ['', 'a, a', Array.from({ length: 17 }, (_, index) => `o${index}`).join(',')]) {
      expect(modelOfDraft({ ...draft, labels }, SIGNATURE)).toBeNull();
    }
  });

  it('sends the model built on the page', async () => {
    const sent: unknown[] = [];
    const page = await mount(<ModelEditor symbols={SIGNATURE.slice(0, 4)} seed={null} busy={false} onEvaluate={(model) => sent.push(model)} onSave={() => {}} />);
    enter(labelled(page, 'Objects (labels separated by commas)'), 'a, b, c');
    enter(page.querySelector('select[aria-label="c"]') as HTMLSelectElement, '2');
    const holds = [...page.querySelectorAll('label.check-field')].find((label) => label.textContent === 'P(b)')!.querySelector('input')!;
    await act(async () => holds.click());
    await click(page, 'Evaluate model');
    expect(sent).toEqual([{ domain: ['a', 'b', 'c'], constants: { 's:c': 2 }, variables: { 's:x': 0 }, predicates: { 's:A': [], 's:P': [[1]] }, functions: {} }]);

    enter(labelled(page, 'Objects (labels separated by commas)'), 'a, a');
    expect(page.textContent).toContain('Give the domain 1–16 distinct object labels.');
    expect(unavailable(button(page, 'Evaluate model'))).toBe(true);
  });
});
