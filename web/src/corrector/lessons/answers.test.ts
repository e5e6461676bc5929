import { describe, expect, it } from 'vitest';
import { answersMatch } from './answers';
import { MAX_TABLE_VARIABLES, sameTruthTable } from './propositions';

describe('comparing an answer with the expected one', () => {
  it.each([
    // expected, given, right
    ['4', '4,0', true],
    ['4', ' 4 ', true],
    ['4', '8/2', true],
    ['4', '4.0001', false],
    ['4', '2x', false],
    ['1/3', '0.333333333333', false],
    ['1/3', '2/6', true],
    ['√2', '1.41421356237', true],
    ['√2', '1.4142', false],
    ['Verdadeira', 'v', true],
    ['Verdadeira', 'V', true],
    ['Verdadeira', 'true', true],
    ['Verdadeira', 'falso', false],
    ['Não', 'no', true],
    ['o triângulo', 'Triangulo', true],
    ['3º', '3', true],
    ['the 2nd', '2', true],
    ['V; F', 'true, false', true],
    ['{1, 2, 3}', '{3; 2; 1; 1}', true],
    ['{1, 2, 3}', '{1, 2}', false],
    ['(2, 3)', '(2, 3.0)', true],
    ['(2, 3)', '(3, 2)', false],
    ['12_dias', '12', true],
    ['12_dias', '13', false],
  ])('%j against %j', (expected, given, right) => {
    expect(answersMatch(expected, given)).toBe(right);
  });

  it.each([
    ['x = 2; y = 3', 'y=3, x=2', true],
    ['x = 2; y = 3', 'x = 2', false],
    ['x = 2; y = 3', 'x = 2; y = 3; z = 1', false],
    ['x = 2; y = 3', 'x = 4/2; y = 3', true],
    ['x = 2; y = 3', 'x = 2; x = 3', false],
    ['a = 1, b = -2', 'b = −2; a = 1', true],
  ])('the assignments %j against %j', (expected, given, right) => {
    expect(answersMatch(expected, given)).toBe(right);
  });

  it.each([
    ['p ⇒ q', '∼p ∨ q', true],
    ['∼(p ∧ q)', '∼p ∨ ∼q', true],
    ['p ⇔ q', '(p ⇒ q) ∧ (q ⇒ p)', true],
    ['p ⇒ q', 'q ⇒ p', false],
    ['p ∧', 'p', false],
  ])('the formula %j against %j', (expected, given, right) => {
    expect(answersMatch(expected, given)).toBe(right);
  });

  it('draws truth tables up to twelve letters and no further', () => {
    const letters = (n: number) => Array.from({ length: n }, (_, at) => String.fromCharCode(97 + at));
    const conjunction = (n: number) => letters(n).join(' ∧ ');
    const reversed = (n: number) => letters(n).reverse().join(' ∧ ');
    expect(sameTruthTable(conjunction(MAX_TABLE_VARIABLES), reversed(MAX_TABLE_VARIABLES))).toBe(true);
    expect(sameTruthTable(conjunction(MAX_TABLE_VARIABLES), `${conjunction(MAX_TABLE_VARIABLES - 1)} ∨ l`)).toBe(false);
    expect(sameTruthTable(conjunction(MAX_TABLE_VARIABLES + 1), reversed(MAX_TABLE_VARIABLES + 1))).toBeNull();
  });
});
