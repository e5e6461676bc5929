import { describe, expect, it } from 'vitest';
import { statementNeedsTools } from './condition';

describe('statementNeedsTools', () => {
  it.each([
    ['Give $\\sqrt{2} \\approx$ to three places.', true],
    ['Round: 1/3 ≈ ?', true],
    ['Calcula $\\log_2 10$.', true],
    ['Resolve ln x = 3.', true],
    ['Usa o logaritmo decimal.', true],
    ['Calcula a média destas notas.', true],
    ['Qual é a mediana?', true],
    ['Find the desvio padrão e o desvio-padrão.', true],
    ['Find the median and the standard deviation.', true],
    ['Find the mean of 3, 5 and 10.', true],
    ['Calcula sen 20°.', true],
    ['Find $\\tan\\left(37^{\\circ}\\right)$.', true],
    ['cos 22,5º', true],
    // Angles of the table of exact values, and words that only look alike.
    ['Calcula sen 30° e cos 45º e $\\tan 60^\\circ$.', false],
    ['Find $\\sin 15^\\circ$ and $\\cos 75^\\circ$.', false],
    ['What does it mean? Logo, x = 2.', false],
    ['A intermédia e o login.', false],
    ['Solve 2x + 3 = 11.', false],
  ])('%s → %s', (statement, needs) => {
    expect(statementNeedsTools(statement)).toBe(needs);
  });
});
