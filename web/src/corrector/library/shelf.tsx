// Pieces the library and book screens share: the sample label, author
// entry links, and whether a screen the library leads to is built yet.
import words from '../../texts/corrector-words';
import { SCREENS, type Destination } from '../place';
import { openEntry } from '../ideas/entry-panel';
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
const authorLabel = (entry: AuthorEntry, lastWordOnly: boolean) => (lastWordOnly ? (entry.titulo.trim().split(/\s+/).pop() ?? '') : entry.titulo);

export function authorLinkText(entries: readonly AuthorEntry[], lastWordOnly: boolean): string {
  if (entries.length === 1) return words.libraryWords.theAuthor;
  return words.dates.joinWords(entries.map((entry) => authorLabel(entry, lastWordOnly)));
}

// Each link opens its entry in the entry panel.
export function AuthorLinks({ entries, lastWordOnly }: { entries: readonly AuthorEntry[]; lastWordOnly: boolean }) {
  if (entries.length === 0) return null;
  const open = (id: string, opener: Element) => void openEntry(id, opener);
  if (entries.length === 1) {
    return (
      <p className="cx-author-links">
        <button type="button" className="cx-author-link" onClick={(event) => open(entries[0].id, event.currentTarget)}>
          {authorLinkText(entries, lastWordOnly)}
        </button>
      </p>
    );
  }
  // The separators of the joined list: ", " and, before the last, the
  // language's " and ".
  const last = words.dates.joinWords(['', '']);
  return (
    <p className="cx-author-links">
      {entries.map((entry, at) => (
        <span key={entry.id}>
          {at === 0 ? '' : at === entries.length - 1 ? last : ', '}
          <button type="button" className="cx-author-link" onClick={(event) => open(entry.id, event.currentTarget)}>
            {authorLabel(entry, lastWordOnly)}
          </button>
        </span>
      ))}
    </p>
  );
}
