import { describe, expect, it } from 'vitest';
import { compileTyped, compiledReadingCount, evaluateTyped, MAX_COMPILED_READINGS } from './evaluate';

describe('typed readings as functions of x', () => {
  it.each([
    ['2x + 1', 3, 7],
    ['x^2 - 2x', 3, 3],
    ['-2^2', 0, -4],
    ['2^-1', 0, 0.5],
    ['3 × 4 ÷ 2 − 1', 0, 5],
    ['2·π', 0, 2 * Math.PI],
    ['√(x + 1)', 3, 2],
    ['2√3', 0, 2 * Math.sqrt(3)],
    ['|x − 5|', 2, 3],
    ['abs(x)', -4, 4],
    ['2abs (x − 1)', 0, 2],
    ['sen(30°)', 0, 0.5],
    ['sin(x)^2 + cos(x)^2', 1.2, 1],
    ['tg x', Math.PI / 4, 1],
    ['arctg(1)', 0, Math.PI / 4],
    ['ln(e)', 0, 1],
    ['log(1000)', 0, 3],
    ['exp(0) + cosec(π/2) + sec(0) + cotg(π/4)', 0, 4],
    ['4!', 0, 24],
    ['(x)°', 180, Math.PI],
    ['2,5x', 2, 5],
    ['\\frac{x}{2}', 3, 1.5],
  ])('%s at %d is %d', (text, x, value) => {
    expect(evaluateTyped(text, x)).toBeCloseTo(value, 9);
  });

  it.each([
    ['1/x', 0],
    ['ln(x)', -1],
    ['y + 1', 0],
    ['(x + 1', 0],
    ['', 0],
    ['10^13', 0],
    ['2.5!', 0],
  ])('%s at %d has no value', (text, x) => {
    expect(evaluateTyped(text, x)).toBeNull();
  });

  it('compiles a text once and empties its cache beyond its limit', () => {
    const first = compileTyped('x + 0.123');
    expect(compileTyped('x + 0.123')).toBe(first);
    for (let i = 0; i <= MAX_COMPILED_READINGS + 1; i += 1) compileTyped(`x + ${i}`);
    expect(compiledReadingCount()).toBeLessThanOrEqual(MAX_COMPILED_READINGS + 1);
    expect(compileTyped('x + 0.123')).not.toBe(first);
  });
});
