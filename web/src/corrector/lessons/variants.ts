// Generated variants of an exercise: a registry of families, each of which
// recognises the exercises it can vary and makes a new statement, answer and
// worked solution from a seeded random source. The seed is the lesson key,
// the exercise, the level, the variant's index and the attempt, so the same
// place always gives the same variant.
import words from '../../texts/corrector-words';
import type { ItemBlock, LessonBlock, SolutionLine } from './model';
import type { VariantFamilyId } from './variant-ids';

export type VariantLevel = 'parecido' | 'dificil';
export const VARIANT_LEVELS: readonly VariantLevel[] = ['parecido', 'dificil'];
// Attempts at a variant that passes the checks before none is offered.
export const VARIANT_ATTEMPTS = 20;

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;
const MULBERRY_STEP = 1831565813;

// 32-bit FNV-1a over the text's UTF-8 bytes.
export function fnv1a(text: string): number {
  let hash = FNV_OFFSET_BASIS;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= byte;
    hash = Math.imul(hash, FNV_PRIME) >>> 0;
  }
  return hash >>> 0;
}

export interface Random {
  // A real in [0, 1).
  next(): number;
  // A whole number in [low, high].
  int(low: number, high: number): number;
  choice<T>(list: readonly T[]): T;
}

// The mulberry32 generator: every draw adds the step to the state and mixes it.
export function mulberry32(seed: number): Random {
  let state = seed >>> 0;
  const next = () => {
    state = (state + MULBERRY_STEP) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (low, high) => low + Math.floor(next() * (high - low + 1)),
    choice: (list) => list[Math.floor(next() * list.length)],
  };
}

export const variantSeed = (key: string, numero: string, level: VariantLevel, index: number, attempt: number) =>
  `${key}#${numero}#${level}#${index}#${attempt}`;

// A variant as a card shows it.
export interface Variant {
  enunciado: LessonBlock[];
  resposta: string;
  resolucao: SolutionLine[];
  // The operations of its equation, which a harder variant must exceed.
  operacoes: number;
}

export interface VariantFamily {
  id: VariantFamilyId;
  recognises(item: ItemBlock): boolean;
  // The original's operations, to compare a harder variant with.
  operations(item: ItemBlock): number;
  // A candidate, or null when this draw fails the family's checks.
  generate(item: ItemBlock, level: VariantLevel, random: Random): Variant | null;
}

// ---- The family of first-degree equations ----------------------------------

interface Linear {
  a: number;
  b: number;
  c: number;
}

// "ax + b = c" with whole numbers, as the first line of the worked solution
// writes it.
const LINEAR = /^(-?\d*)x([+-]\d+)=(-?\d+)$/;

function read_linear(item: ItemBlock): Linear | null {
  const first = item.resolucao[0]?.latex.replace(/\s+/g, '').replace(/\\cdot/g, '');
  const found = first === undefined ? null : LINEAR.exec(first);
  if (found === null) return null;
  const a = found[1] === '' ? 1 : found[1] === '-' ? -1 : Number(found[1]);
  return { a, b: Number(found[2]), c: Number(found[3]) };
}

const coefficient = (a: number) => (a === 1 ? '' : a === -1 ? '-' : String(a));
const signed = (n: number) => (n < 0 ? `- ${-n}` : `+ ${n}`);
const count_operations = (latex: string) => (latex.match(/[+\-]|\\cdot|\d\s*(?=[x(])|\)\s*(?=\()/g) ?? []).length;

const statement = (equation: string): LessonBlock[] => [
  { tipo: 'paragrafo', partes: [{ t: words.lessonWords.solveEquation }, { m: equation }, { t: '.' }] },
];

function simple(original: Linear, random: Random): Variant | null {
  const w = words.lessonWords;
  const a = random.int(2, 9);
  const x = random.int(-9, 9);
  const b = random.choice([-1, 1]) * random.int(1, 20);
  const c = a * x + b;
  const originalX = (original.c - original.b) / original.a;
  if (x === 0 || x === originalX || (a === original.a && b === original.b)) return null;
  const equation = `${coefficient(a)}x ${signed(b)} = ${c}`;
  return {
    enunciado: statement(equation),
    resposta: String(x),
    resolucao: [
      { latex: equation, porque: [{ t: w.given }] },
      { latex: `${coefficient(a)}x = ${c - b}`, porque: [{ t: b > 0 ? w.takeFromBoth(String(b)) : w.addToBoth(String(-b)) }] },
      { latex: `x = ${x}`, porque: [{ t: w.divideBoth(String(a)) }] },
    ],
    operacoes: count_operations(equation),
  };
}

function harder(random: Random): Variant | null {
  const w = words.lessonWords;
  const a = random.int(2, 6);
  const b = random.choice([-1, 1]) * random.int(1, 9);
  const c = random.int(1, 5);
  const x = random.int(-9, 9);
  const d = a * (x + b) - c * x;
  if (c === a || x === 0 || d === 0) return null;
  const equation = `${a}(x ${signed(b)}) = ${coefficient(c)}x ${signed(d)}`;
  const opened = `${a}x ${signed(a * b)} = ${coefficient(c)}x ${signed(d)}`;
  return {
    enunciado: statement(equation),
    resposta: String(x),
    resolucao: [
      { latex: equation, porque: [{ t: w.given }] },
      { latex: opened, porque: [{ t: w.openBrackets }] },
      { latex: `${coefficient(a - c)}x = ${d - a * b}`, porque: [{ t: w.gatherX }] },
      { latex: `x = ${x}`, porque: [{ t: w.divideBoth(String(a - c)) }] },
    ],
    operacoes: count_operations(equation),
  };
}

const linearEquations: VariantFamily = {
  id: 'equacao-do-primeiro-grau',
  recognises: (item) => read_linear(item) !== null,
  operations: (item) => count_operations(item.resolucao[0]?.latex ?? ''),
  generate(item, level, random) {
    const original = read_linear(item);
    if (original === null) return null;
    return level === 'parecido' ? simple(original, random) : harder(random);
  },
};

export const VARIANT_FAMILIES: readonly VariantFamily[] = [linearEquations];

export const variantFamily = (id: string | undefined, families: readonly VariantFamily[] = VARIANT_FAMILIES) =>
  id === undefined ? undefined : families.find((family) => family.id === id);

// The variant at a place: the first of the attempts that passes (a harder
// one with more operations than the original when it has any); null when
// the item names no family that recognises it, or every attempt fails.
export function generateVariant(
  key: string,
  item: ItemBlock,
  level: VariantLevel,
  index: number,
  families: readonly VariantFamily[] = VARIANT_FAMILIES,
): Variant | null {
  const family = variantFamily(item.parecido, families);
  if (family === undefined || !family.recognises(item)) return null;
  const original = family.operations(item);
  for (let attempt = 0; attempt < VARIANT_ATTEMPTS; attempt += 1) {
    const random = mulberry32(fnv1a(variantSeed(key, item.numero, level, index, attempt)));
    const made = family.generate(item, level, random);
    if (made === null) continue;
    if (level === 'dificil' && original > 0 && made.operacoes <= original) continue;
    return made;
  }
  return null;
}
