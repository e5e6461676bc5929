// Pieces the library and book screens share: the sample label, author
// entry links, and whether a screen the library leads to is built yet.
import words from '../../texts/corrector-words';
import { SCREENS, type Destination } from '../place';
import type { AuthorEntry } from './catalogue';

// A screen the library points at is offered only once it has its row.
export const screenIsBuilt = (screen: string) => Object.hasOwn(SCREENS, screen);

// A place on such a screen, before its shape is among the places.
export const laterDestination = (fields: { screen: string } & Record<string, unknown>) => fields as unknown as Destination;

export function SampleLabel() {
  return <p className="cx-library-sample">{words.libraryWords.sample}</p>;
}

// With one entry "The author"; with several, each entry's title (on the
// shelf, only its last word), joined as a list.
export function authorLinkText(entries: readonly AuthorEntry[], lastWordOnly: boolean): string {
  if (entries.length === 1) return words.libraryWords.theAuthor;
  return words.dates.joinWords(entries.map((entry) => (lastWordOnly ? (entry.titulo.trim().split(/\s+/).pop() ?? '') : entry.titulo)));
}

// The entries open with the entry panel, which comes with the entries.
export function AuthorLinks({ entries, lastWordOnly }: { entries: readonly AuthorEntry[]; lastWordOnly: boolean }) {
  if (entries.length === 0) return null;
  return <p className="cx-author-links">{authorLinkText(entries, lastWordOnly)}</p>;
}
