// What the student's reading has made of each book: requests, answers, the
// ranges opened, the sheets and the place. All books live together as one
// JSON object under one key, read once and written whole on every change.
import { useSyncExternalStore } from 'react';
import { KEYS, readLocalJson, writeLocalValue } from '../../storage/disk';
import type { BookPlace, TextMode } from '../library/model';

export type ExampleMode = 'todos-os-passos' | 'mais-exemplos';
export type ReadingMode = TextMode | ExampleMode;
export type Reach = 'aqui' | 'adiante' | 'todo';

export interface ReadingRequest {
  id: string;
  em: number;
  capitulo: string;
  bloco: string;
  ci: number;
  bi: number;
  modo: ReadingMode;
  ligado: boolean;
  alcance: Reach;
}

export type AnswerType = 'porque' | 'posso' | 'e-se' | 'figura' | 'frase';

export interface BookAnswer {
  id: string;
  em: number;
  aberta: boolean;
  capitulo: string;
  bloco: string;
  tipo: AnswerType;
  pergunta: string;
  resumo: string;
  dados: Record<string, unknown>;
}

export interface BookState {
  pedidos: ReadingRequest[];
  respostas: BookAnswer[];
  autor: boolean;
  alcance: Reach;
  descobertos: string[];
  feitos: Record<string, 'certo' | 'a-resolver'>;
  folhas: Record<string, string[]>;
  lugar?: BookPlace;
}

export const defaultBookState = (): BookState => ({
  pedidos: [],
  respostas: [],
  autor: false,
  alcance: 'aqui',
  descobertos: [],
  feitos: {},
  folhas: {},
});

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

type AllBooks = Record<string, BookState>;

let books: AllBooks | null = null;
const listeners = new Set<() => void>();

// A stored object that cannot be read counts as empty; a book's record is
// laid over the defaults, so a field it lacks reads as its default.
function allBooks(): AllBooks {
  if (books === null) books = readLocalJson(KEYS.books, isRecord, {}) as AllBooks;
  return books;
}

export function bookState(bookId: string): BookState {
  const stored = allBooks()[bookId];
  return isRecord(stored) ? { ...defaultBookState(), ...stored } : defaultBookState();
}

// Replaces the book's whole record, stores every book at once (a storage
// failure is ignored) and tells every subscribed screen.
export function updateBookState(bookId: string, change: (state: BookState) => BookState): BookState {
  const next = change(bookState(bookId));
  books = { ...allBooks(), [bookId]: next };
  try {
    writeLocalValue(KEYS.books, JSON.stringify(books));
  } catch {
    // The state stays in memory for this run.
  }
  for (const listener of [...listeners]) listener();
  return next;
}

export function subscribeBookStates(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// The screens' hook: the book's state, rendered again on every change.
export function useBookState(bookId: string): BookState {
  const all = useSyncExternalStore(subscribeBookStates, allBooks);
  const stored = all[bookId];
  return isRecord(stored) ? { ...defaultBookState(), ...stored } : defaultBookState();
}

// Every book's place, for the library's "Continue reading".
export function useBookPlaces(): Record<string, BookPlace | undefined> {
  const all = useSyncExternalStore(subscribeBookStates, allBooks);
  const places: Record<string, BookPlace | undefined> = {};
  for (const [id, state] of Object.entries(all)) {
    if (isRecord(state) && isRecord(state.lugar)) places[id] = state.lugar as BookPlace;
  }
  return places;
}

// Tests start each case from what storage holds then.
export function forgetBookStatesForTests(): void {
  books = null;
}
