// The library's catalogue and chapters, as the screens reach them. The edition
// (English when the interface language is English, Portuguese otherwise) is
// chosen once; the catalogue and every chapter are loaded once and kept for
// the page's life, a failed load as much as a good one.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { currentLocale } from '../../texts/locales';
import { authorsOfBook, entriesVersion, subscribeEntries } from '../ideas/entries';
import { BOOK_LOOKS, type BookLook } from './book-look';
import type { BookRecord, CatalogueModule, ChapterRecord, TaughtPassage } from './model';

export type Edition = 'pt' | 'en';

export function editionOfLocale(locale: string): Edition {
  return locale.toLowerCase().startsWith('en') ? 'en' : 'pt';
}

let chosenEdition: Edition | null = null;

export function edition(): Edition {
  if (chosenEdition === null) chosenEdition = editionOfLocale(currentLocale());
  return chosenEdition;
}

const EDITIONS: Record<Edition, () => Promise<CatalogueModule>> = {
  pt: () => import('../../content/library/pt/catalogue'),
  en: () => import('../../content/library/en/catalogue'),
};

let pending: Promise<CatalogueModule> | null = null;
let loaded: CatalogueModule | null = null;
const chapters = new Map<string, Promise<ChapterRecord>>();
const readChapters = new Map<string, ChapterRecord>();
const listeners = new Set<() => void>();

function catalogueModule(): Promise<CatalogueModule> {
  if (pending === null) {
    pending = EDITIONS[edition()]().then((module) => {
      loaded = module;
      for (const listener of [...listeners]) listener();
      return module;
    });
  }
  return pending;
}

export async function loadCatalogue(): Promise<{ livros: BookRecord[]; aprendido: Record<string, TaughtPassage[]> }> {
  const { livros, aprendido } = await catalogueModule();
  return { livros, aprendido };
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

// Nothing until the catalogue is loaded, then its books. The books' author
// entries arrive with the entries, so their arrival shows too.
export function useBooks(): BookRecord[] | undefined {
  const module = useSyncExternalStore(subscribe, () => loaded);
  useSyncExternalStore(subscribeEntries, entriesVersion);
  useEffect(() => {
    catalogueModule().catch(() => {});
  }, []);
  return module?.livros;
}

export const chapterKey = (bookId: string, file: string) => `${bookId}/${file}`;

export function loadChapter(bookId: string, file: string): Promise<ChapterRecord> {
  const key = chapterKey(bookId, file);
  let load = chapters.get(key);
  if (load === undefined) {
    load = catalogueModule().then(async (module) => {
      const loader = Object.hasOwn(module.capitulos, key) ? module.capitulos[key] : undefined;
      if (loader === undefined) throw new Error(`no chapter ${key}`);
      const chapter = await loader();
      readChapters.set(key, chapter);
      return chapter;
    });
    chapters.set(key, load);
  }
  return load;
}

// Nothing until the chapter is loaded, and nothing when no file is given.
export function useChapter(bookId: string, file: string | null | undefined): ChapterRecord | undefined {
  const key = file ? chapterKey(bookId, file) : null;
  const [, setShown] = useState<string | null>(null);
  useEffect(() => {
    if (!file) return;
    let live = true;
    loadChapter(bookId, file).then(
      () => live && setShown(chapterKey(bookId, file)),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [bookId, file]);
  return key === null ? undefined : readChapters.get(key);
}

// The file of the chapter a block belongs to: its id is the block id's first
// dot-separated part.
export function chapterFileOfBlock(bookId: string, blockId: string): string | undefined {
  const chapterId = blockId.split('.')[0];
  const book = loaded?.livros.find((known) => known.id === bookId);
  return book?.capitulos.find((entry) => entry.id === chapterId)?.ficheiro;
}

export function bookLook(bookId: string): BookLook | undefined {
  const look = Object.hasOwn(BOOK_LOOKS, bookId) ? BOOK_LOOKS[bookId] : undefined;
  if (look === undefined) return undefined;
  if (edition() !== 'en') return look;
  const { caption, edition: note, signature } = look.en;
  return { ...look, caption, edition: note, signature: signature ?? look.signature };
}

export function bookTitle(bookId: string, book: BookRecord): string {
  if (edition() === 'en') return book.titulo;
  return bookLook(bookId)?.short ?? book.titulo;
}

export interface AuthorEntry {
  id: string;
  titulo: string;
}

// The author entries of a book: those of kind "autor" naming it, once the
// entries are loaded.
export function bookAuthorsEntries(bookId: string): AuthorEntry[] {
  return authorsOfBook(bookId).map(({ id, titulo }) => ({ id, titulo }));
}

// Tests choose the edition (and may hand in a catalogue) and start afresh.
export function setLibraryForTests(chosen: Edition, module?: CatalogueModule): void {
  chosenEdition = chosen;
  chapters.clear();
  readChapters.clear();
  loaded = module ?? null;
  pending = module ? Promise.resolve(module) : null;
  for (const listener of [...listeners]) listener();
}
