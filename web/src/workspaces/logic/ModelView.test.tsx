import { describe, expect, it } from 'vitest';
import { drawModel } from './ModelView';

const SIGNATURE = [
  { id: 's:c', name: 'c', role: 'constant', arity: 0 },
  { id: 's:P', name: 'P', role: 'predicate', arity: 1 },
  { id: 's:R', name: 'R', role: 'predicate', arity: 2 },
  { id: 's:E', name: 'E', role: 'predicate', arity: 1 },
  { id: 's:A', name: 'A', role: 'predicate', arity: 0 },
  { id: 's:f', name: 'f', role: 'function', arity: 1 },
  { id: 's:g', name: 'g', role: 'function', arity: 2 },
];

const rowsOf = (model: ReturnType<typeof drawModel>) => model?.sections.map(({ section, rows }) => [section, rows.map((row) => row.text)]);

describe('drawing a model', () => {
  it('names each object a symbol denotes, in the order of the signature', () => {
    const model = drawModel(
      {
        domain: ['a', 'b'],
        constants: { 's:c': 1 },
        variables: {},
        predicates: { 's:R': [[0, 1], [1, 1]], 's:P': [[1]], 's:E': [], 's:A': [[]] },
        functions: { 's:g': [0, 1, 1, 0], 's:f': [1, 0] },
      },
      SIGNATURE,
    );
    expect(model?.objects).toEqual(['a', 'b']);
    expect(rowsOf(model)).toEqual([
      ['constants', ['c ↦ b']],
      ['predicates', ['P = {b}', 'R = {(a, b), (b, b)}', 'E holds of nothing', 'A: true']],
      ['functions', ['f(a) = b; f(b) = a', 'g(a, a) = a; g(a, b) = b; g(b, a) = b; g(b, b) = a']],
    ]);
  });

  it('shows a symbol the signature lacks by its id, takes labels as they are, and refuses what is no model', () => {
    const model = drawModel({ domain: ['o1', 'o2'], predicates: { P: [['o1']], 's:A': [] }, constants: { k: 5 } }, SIGNATURE);
    expect(rowsOf(model)).toEqual([
      ['constants', ['k ↦ ?']],
      ['predicates', ['A: false', 'P = {o1}']],
    ]);
    expect(drawModel({ constants: {} }, SIGNATURE)).toBeNull();
    expect(drawModel('a model', SIGNATURE)).toBeNull();
  });
});
