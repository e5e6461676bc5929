// The entries known to the interface: the lesson library's, once loaded,
// and those made from ideas as they are opened. It imports nothing, so the
// library's catalogue can ask it for a book's author entries.
import type { Entry } from './model';

const entries = new Map<string, Entry>();
const listeners = new Set<() => void>();
let version = 0;

export function register_entries(list: readonly Entry[]): void {
  for (const entry of list) entries.set(entry.id, entry);
  version += 1;
  for (const listener of [...listeners]) listener();
}

export const entry_by_id = (id: string | null): Entry | undefined => (id === null ? undefined : entries.get(id));

// The entries of kind "autor" whose books include the book.
export const authors_of_book = (book: string): Entry[] =>
  [...entries.values()].filter((entry) => entry.tipo === 'autor' && (entry.livros ?? []).includes(book));

export const entries_version = () => version;

export function subscribe_entries(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function forget_entries_for_tests(): void {
  entries.clear();
  version += 1;
}
