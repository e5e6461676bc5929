import { describe, expect, it } from 'vitest';
import type { ItemBlock } from './model';
import { fnv1a, generateVariant, mulberry32, VARIANT_ATTEMPTS, type VariantFamily } from './variants';

const exercise: ItemBlock = {
  tipo: 'exercicio',
  numero: '2',
  enunciado: [],
  resposta: 'x = 4',
  resolucao: [{ latex: '2x + 3 = 11', porque: [] }, { latex: 'x = 4', porque: [] }],
  parecido: 'equacao-do-primeiro-grau',
};
const KEY = 'algebra/pelos-problemas/02-a-balanca';

describe('variants', () => {
  it('hashes with 32-bit FNV-1a and draws with mulberry32', () => {
    expect([fnv1a(''), fnv1a('a'), fnv1a('foobar')]).toEqual([0x811c9dc5, 0xe40c292c, 0xbf9cf968]);
    const random = mulberry32(0);
    // The generator's first draw from state 0 mixes 1831565813.
    expect(random.next()).toBeCloseTo(0.26642920868471265, 15);
    const again = mulberry32(12345);
    const draws = Array.from({ length: 200 }, () => again.int(-3, 3));
    expect(Math.min(...draws)).toBe(-3);
    expect(Math.max(...draws)).toBe(3);
  });

  it('makes the same variant at the same place, another at the next index, and a harder one with more operations', () => {
    const first = generateVariant(KEY, exercise, 'parecido', 0);
    expect(first).not.toBeNull();
    expect(generateVariant(KEY, exercise, 'parecido', 0)).toEqual(first);
    expect(generateVariant(KEY, exercise, 'parecido', 1)).not.toEqual(first);
    const harder = generateVariant(KEY, exercise, 'dificil', 0)!;
    expect(harder.operacoes).toBeGreaterThan(2);
    const [given, , , last] = harder.resolucao;
    const x = Number(last.latex.replace('x = ', ''));
    const [left, right] = given.latex.split('=');
    const at = (side: string) => Function('x', `return ${side.replace(/(\d)\(/g, '$1*(').replace(/(\d)x/g, '$1*x')}`)(x);
    expect(at(left)).toBe(at(right));
  });

  it('offers none after twenty failed attempts, or for an exercise no family recognises', () => {
    let tries = 0;
    const failing: VariantFamily = { id: 'equacao-do-primeiro-grau', recognises: () => true, operations: () => 0, generate: () => (tries++, null) };
    expect(generateVariant(KEY, exercise, 'parecido', 0, [failing])).toBeNull();
    expect(tries).toBe(VARIANT_ATTEMPTS);
    expect(generateVariant(KEY, { ...exercise, resolucao: [{ latex: 'x^2 = 4', porque: [] }] }, 'parecido', 0)).toBeNull();
  });
});
