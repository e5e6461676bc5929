// The student's progress in the lessons: for every lesson key, each
// problem's and exercise's state, help taken, slips, lines, answers, bet,
// questions and variants, and the questions about the whole lesson. All
// lessons live under one synced key, read once and written on every change.
import { useSyncExternalStore } from 'react';
import { KEYS, readLocalJson, writeLocalValue } from '../../storage/disk';
import type { VariantLevel } from './variants';

export type ItemState = 'aberto' | 'tentado' | 'resolvido';
export type ItemGroup = 'problemas' | 'exercicios';

export interface AskedQuestion {
  linha: number | null;
  pergunta: string;
  resposta: string;
  quando: number;
  pedido: number | null;
  variante?: { nivel: VariantLevel; n: number };
}

export interface ShownVariant {
  nivel: VariantLevel;
  n: number;
  linhas: string[];
  estado: ItemState;
  pistas: number;
  passos_dados: number;
  deslizes: string[];
  viu_resolucao: boolean;
}

export interface VariantProgress {
  feitos: Record<VariantLevel, number>;
  resolvidos: Record<VariantLevel, { sozinho: number; com_ajuda: number }>;
  atual: ShownVariant | null;
}

export interface ItemProgress {
  estado: ItemState;
  pistas: number;
  passos_dados: number;
  viu_a_cena: boolean;
  deslizes: string[];
  linhas?: string[];
  respostas?: string[];
  aposta?: string | null;
  perguntas?: AskedQuestion[];
  variantes?: VariantProgress;
  // The worked solution was opened.
  viu_resolucao?: boolean;
}

export interface LessonProgress {
  problemas: Record<string, ItemProgress>;
  exercicios: Record<string, ItemProgress>;
  perguntas: AskedQuestion[];
}

export const defaultItemProgress = (): ItemProgress => ({ estado: 'aberto', pistas: 0, passos_dados: 0, viu_a_cena: false, deslizes: [] });
const defaultLessonProgress = (): LessonProgress => ({ problemas: {}, exercicios: {}, perguntas: [] });
export const defaultVariants = (): VariantProgress => ({
  feitos: { parecido: 0, dificil: 0 },
  resolvidos: { parecido: { sozinho: 0, com_ajuda: 0 }, dificil: { sozinho: 0, com_ajuda: 0 } },
  atual: null,
});

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

type AllLessons = Record<string, unknown>;
let all: AllLessons | null = null;
const listeners = new Set<() => void>();

function allLessons(): AllLessons {
  if (all === null) all = readLocalJson(KEYS.progress, isRecord, {});
  return all;
}

// A stored lesson laid over the defaults: a field it lacks, or one of
// another shape, reads as its default.
function read_lesson(value: unknown): LessonProgress {
  if (!isRecord(value)) return defaultLessonProgress();
  return {
    problemas: isRecord(value.problemas) ? (value.problemas as Record<string, ItemProgress>) : {},
    exercicios: isRecord(value.exercicios) ? (value.exercicios as Record<string, ItemProgress>) : {},
    perguntas: Array.isArray(value.perguntas) ? (value.perguntas as AskedQuestion[]) : [],
  };
}

export const lessonProgress = (key: string): LessonProgress => read_lesson(allLessons()[key]);

export function lessonItemProgress(key: string, group: ItemGroup, numero: string): ItemProgress {
  const stored = lessonProgress(key)[group][numero];
  return isRecord(stored) ? { ...defaultItemProgress(), ...stored } : defaultItemProgress();
}

function store(key: string, lesson: LessonProgress): void {
  all = { ...allLessons(), [key]: lesson };
  try {
    writeLocalValue(KEYS.progress, JSON.stringify(all));
  } catch {
    // The progress stays in memory for this run.
  }
  for (const listener of [...listeners]) listener();
}

export function updateLessonItemProgress(key: string, group: ItemGroup, numero: string, change: (item: ItemProgress) => ItemProgress): ItemProgress {
  const next = change(lessonItemProgress(key, group, numero));
  const lesson = lessonProgress(key);
  store(key, { ...lesson, [group]: { ...lesson[group], [numero]: next } });
  return next;
}

// A question answered: kept with its item, or with the lesson when it is
// about the whole lesson.
export function addLessonQuestion(key: string, about: { group: ItemGroup; numero: string } | null, asked: AskedQuestion): void {
  if (about === null) {
    const lesson = lessonProgress(key);
    store(key, { ...lesson, perguntas: [...lesson.perguntas, asked] });
    return;
  }
  updateLessonItemProgress(key, about.group, about.numero, (item) => ({ ...item, perguntas: [...(item.perguntas ?? []), asked] }));
}

// One more hint seen, never more than there are.
export const hintSeen = (seen: number, count: number): number => Math.min(count, seen + 1);

// A text added to the slips only once.
export const withSlip = (slips: readonly string[], slip: string): string[] => (slips.includes(slip) ? [...slips] : [...slips, slip]);

export function subscribeLessonProgress(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useLessonProgress(key: string): LessonProgress {
  const stored = useSyncExternalStore(subscribeLessonProgress, allLessons);
  return read_lesson(stored[key]);
}

export function forgetLessonProgressForTests(): void {
  all = null;
}
