import { describe, expect, it } from 'vitest';
import { formulaText } from './formula-text';

const SIGNATURE = [
  { id: 's:P', name: 'P', role: 'predicate', arity: 1 },
  { id: 's:R', name: 'R', role: 'predicate', arity: 2 },
  { id: 's:c', name: 'c', role: 'constant', arity: 0 },
  { id: 's:f', name: 'f', role: 'function', arity: 1 },
];
const x = { kind: 'variable', id: 'b0' };
const c = { kind: 'constant', symbolId: 's:c' };
const P = (term: unknown) => ({ kind: 'predicate', symbolId: 's:P', arguments: [term] });
const all = (body: unknown) => ({ kind: 'forall', binderId: 'b0', displayName: 'x', body });

describe('formulas written back with their names', () => {
  it.each([
    [all({ kind: 'implies', left: P(x), right: P(c) }), '∀x (P(x) → P(c))'],
    [{ kind: 'and', left: all(P(x)), right: { kind: 'not', body: P(c) } }, '(∀x P(x)) ∧ ¬P(c)'],
    [{ kind: 'implies', left: { kind: 'or', left: P(c), right: { kind: 'truth' } }, right: { kind: 'falsity' } }, '(P(c) ∨ ⊤) → ⊥'],
    [{ kind: 'equal', left: { kind: 'apply', symbolId: 's:f', arguments: [c] }, right: c }, 'f(c) = c'],
    [{ kind: 'predicate', symbolId: 's:R', arguments: [c, { kind: 'parameter', id: 'a1' }] }, 'R(c, a1)'],
    [{ kind: 'predicate', symbolId: 's:Q', arguments: [] }, 's:Q'],
  ])('%j', (formula, text) => {
    expect(formulaText(formula, SIGNATURE)).toBe(text);
  });
});
