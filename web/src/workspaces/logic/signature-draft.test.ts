import { describe, expect, it } from 'vitest';
import { readDeclarations } from './signature-draft';

const declared = (text: string) => readDeclarations(text, []).map(({ name, role, arity }) => `${name}:${role}/${arity}`);

describe('declarations read from a draft', () => {
  it.each([
    ['∀x (P(x) → Q(x))\nP(c)\nQ(c)', ['P:predicate/1', 'Q:predicate/1', 'c:constant/0']],
    ['\\forall x \\, R(x, f(x)) \\land S', ['R:predicate/2', 'f:function/1', 'S:predicate/0']],
    ['exists y (y = c & g(a) != b)', ['c:constant/0', 'g:function/1', 'a:constant/0', 'b:constant/0']],
    ['(P -> Q) <-> (not Q or T)', ['P:predicate/0', 'Q:predicate/0']],
  ])('%s', (text, expected) => {
    expect(declared(text)).toEqual(expected);
  });

  it('keeps the declared symbols first and each name once, at most sixteen', () => {
    const existing = [
      { id: 's1', name: 'P', role: 'predicate', arity: '2' },
      { id: 's2', name: '', role: 'predicate', arity: '1' },
    ];
    const read = readDeclarations('P(a) ∧ P(b) ∧ Q(a)', existing);
    expect(read.map((symbol) => [symbol.id === 's1', symbol.name, symbol.arity])).toEqual([
      [true, 'P', '2'],
      [false, 'a', '0'],
      [false, 'b', '0'],
      [false, 'Q', '1'],
    ]);
    const many = Array.from({ length: 20 }, (_, index) => `A${index}`).join(' ∧ ');
    expect(readDeclarations(many, [])).toHaveLength(16);
    expect(readDeclarations('', existing)).toEqual(existing);
  });
});
