// The entries known to the interface: the lesson library's, once loaded,
// and those made from ideas as they are opened. It imports nothing, so the
// library's catalogue can ask it for a book's author entries.
import type { Entry } from './model';

const entries = new Map<string, Entry>();
const listeners = new Set<() => void>();
let version = 0;

export function registerEntries(list: readonly Entry[]): void {
  for (const entry of list) entries.set(entry.id, entry);
  version += 1;
  for (const listener of [...listeners]) listener();
}

export const entryById = (id: string | null): Entry | undefined => (id === null ? undefined : entries.get(id));

// The entries of kind "autor" whose books include the book.
export const authorsOfBook = (book: string): Entry[] =>
  [...entries.values()].filter((entry) => entry.tipo === 'autor' && (entry.livros ?? []).includes(book));

export const entriesVersion = () => version;

export function subscribeEntries(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function forgetEntriesForTests(): void {
  entries.clear();
  version += 1;
}
