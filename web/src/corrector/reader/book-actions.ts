// The changes the reader and the diary make to a book's state. Each one
// replaces the book's whole record through updateBookState.
import {
  bookState,
  updateBookState,
  type AnswerType,
  type BookAnswer,
  type Reach,
  type ReadingMode,
  type ReadingRequest,
} from './book-state';

// Ids made in one run: the time in base 36, then a counter of this run.
let made = 0;

export function newRecordId(now: number): string {
  const id = `${now.toString(36)}${made.toString(36)}`;
  made += 1;
  return id;
}

export interface RequestAt {
  capitulo: string;
  bloco: string;
  ci: number;
  bi: number;
  modo: ReadingMode;
}

// A new request takes the book's reach; asking for something again means the
// book is no longer shown as the authors wrote it.
export function addRequest(bookId: string, at: RequestAt, now: number = Date.now()): ReadingRequest {
  const request: ReadingRequest = { id: newRecordId(now), em: now, ...at, ligado: true, alcance: bookState(bookId).alcance };
  updateBookState(bookId, (state) => ({ ...state, autor: false, pedidos: [...state.pedidos, request] }));
  return request;
}

const requestsWith = (list: ReadingRequest[], id: string, change: Partial<ReadingRequest>) =>
  list.map((request) => (request.id === id ? { ...request, ...change } : request));

// The reach chosen for one request becomes the reach of the next ones too.
export function setRequestReach(bookId: string, id: string, alcance: Reach): void {
  updateBookState(bookId, (state) => ({ ...state, alcance, pedidos: requestsWith(state.pedidos, id, { alcance }) }));
}

export function setRequestOn(bookId: string, id: string, ligado: boolean): void {
  updateBookState(bookId, (state) => ({ ...state, pedidos: requestsWith(state.pedidos, id, { ligado }) }));
}

export interface AnswerAt {
  capitulo: string;
  bloco: string;
  tipo: AnswerType;
  pergunta: string;
  dados: Record<string, unknown>;
}

export function addAnswer(bookId: string, at: AnswerAt, now: number = Date.now()): BookAnswer {
  const answer: BookAnswer = { id: newRecordId(now), em: now, aberta: true, resumo: '', ...at };
  updateBookState(bookId, (state) => ({ ...state, respostas: [...state.respostas, answer] }));
  return answer;
}

export function setAnswerOpen(bookId: string, id: string, aberta: boolean): void {
  updateBookState(bookId, (state) => ({
    ...state,
    respostas: state.respostas.map((answer) => (answer.id === id ? { ...answer, aberta } : answer)),
  }));
}

// The place is written only when it moved to another block: scrolling back
// and forth over one block stores nothing.
export function setPlace(bookId: string, capitulo: string, bloco: string, now: number = Date.now()): void {
  const stored = bookState(bookId).lugar;
  if (stored && stored.capitulo === capitulo && stored.bloco === bloco) return;
  updateBookState(bookId, (state) => ({ ...state, lugar: { capitulo, bloco, em: now } }));
}

export function setAuthorView(bookId: string, autor: boolean): void {
  updateBookState(bookId, (state) => ({ ...state, autor }));
}

// The student opened a try-it-first range, by the block that owns it.
export function discover(bookId: string, owner: string): void {
  if (bookState(bookId).descobertos.includes(owner)) return;
  updateBookState(bookId, (state) => ({ ...state, descobertos: [...state.descobertos, owner] }));
}
