// Where the student stopped reading: the latest place over all books, how far
// into its chapter it lies, and how it is described.
import type { BookPlace, BookRecord, ChapterEntry } from './model';

// A block's article: the second part of its id when that is digits and at
// most one lower-case letter ("ii.12.3" → "12"). A 0 there marks the chapter's
// opening before its first numbered article, so it names no article.
export function articleOfBlock(blockId: string): string | null {
  const part = blockId.split('.')[1];
  return part !== undefined && /^\d+[a-z]?$/.test(part) && !/^0+$/.test(part) ? part : null;
}

export interface LatestPlace {
  book: BookRecord;
  place: BookPlace;
  // The chapter of the place, when the book still has it.
  chapter: ChapterEntry | null;
}

// The book read last; of equal times, the earlier in the catalogue.
export function latestPlace(books: readonly BookRecord[], places: Record<string, BookPlace | undefined>): LatestPlace | null {
  let latest: LatestPlace | null = null;
  for (const book of books) {
    const place = places[book.id];
    if (place === undefined || typeof place.em !== 'number') continue;
    if (latest === null || place.em > latest.place.em) {
      latest = { book, place, chapter: book.capitulos.find((entry) => entry.ficheiro === place.capitulo) ?? null };
    }
  }
  return latest;
}

// How far the place's article lies through its chapter's articles, in [0, 1];
// 0 when the block has no article or the chapter no articles.
export function placeProgress(chapter: ChapterEntry | null, blockId: string): number {
  const article = articleOfBlock(blockId);
  if (chapter?.artigos == null || article === null) return 0;
  const [first, last] = chapter.artigos.map((text) => parseInt(text, 10));
  const at = parseInt(article, 10);
  if (![first, last, at].every(Number.isFinite) || last < first) return 0;
  return Math.min(1, Math.max(0, (at - first + 1) / (last - first + 1)));
}

export interface PlaceWords {
  chapter: string;
  article: string;
  of: string;
}

export function placeDescription(chapter: ChapterEntry, blockId: string, w: PlaceWords): string {
  const head = chapter.numero ? `${w.chapter} ${chapter.numero}, ${chapter.titulo}` : chapter.titulo;
  const article = articleOfBlock(blockId);
  if (article === null || chapter.artigos === null) return head;
  return `${head} · ${w.article} ${article} ${w.of} ${chapter.artigos[1]}`;
}

// The chapter a book is at: the place's, else the featured one, else the first.
export function currentChapterIndex(book: BookRecord, place: BookPlace | undefined): number {
  const atPlace = place ? book.capitulos.findIndex((entry) => entry.ficheiro === place.capitulo) : -1;
  if (atPlace >= 0) return atPlace;
  const featured = book.capitulos.findIndex((entry) => entry.vivo || entry.id === book.vivo);
  return featured >= 0 ? featured : 0;
}

// Narrow and folded, five chapters from two before the current one.
export const CHAPTERS_SHOWN = 5;

export function chaptersWindow(count: number, current: number, all: boolean): [number, number] {
  if (all) return [0, count];
  const start = Math.max(0, current - 2);
  return [start, Math.min(count, start + CHAPTERS_SHOWN)];
}
