// The library: where the student is reading, then one shelf per course.
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useBookPlaces } from '../reader/book-state';
import { useShell } from '../shell';
import { BottomBar } from '../home/BottomBar';
import { BOOK_LOOKS, LIBRARY_COURSES } from './book-look';
import { bookAuthorsEntries, bookLook, bookTitle, useBooks } from './catalogue';
import { Cover } from './Cover';
import type { BookRecord } from './model';
import { latestPlace, placeDescription, placeProgress, type LatestPlace } from './places';
import { AuthorLinks, laterDestination, SampleLabel, screenIsBuilt } from './shelf';
import './library.css';

const SHELF_ORDER = Object.keys(BOOK_LOOKS);

function ReadingCard({ latest }: { latest: LatestPlace }) {
  const shell = useShell();
  const w = words.libraryWords;
  const { book, place, chapter } = latest;
  const percent = Math.round(placeProgress(chapter, place.bloco) * 100);
  return (
    <section className="cx-card cx-reading-card" aria-labelledby="cx-reading-title">
      <p id="cx-reading-title" className="cx-eyebrow">{w.reading}</p>
      <Cover book={book} size="small" />
      <div className="cx-card-body">
        <span className="cx-card-title">{bookTitle(book.id, book)}</span>
        {chapter ? <span className="cx-card-line">{placeDescription(chapter, place.bloco, w)}</span> : null}
        <span className="cx-reading-bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
          <span className="cx-reading-fill" style={{ width: `${percent}%` }} />
        </span>
      </div>
      <Button
        className="cx-card-action"
        onClick={() => shell.go_to({ screen: 'leitor', livro: book.id, capitulo: place.capitulo, bloco: place.bloco })}
      >
        {w.continueReading}
      </Button>
    </section>
  );
}

function Shelf({ title, books }: { title: string; books: BookRecord[] }) {
  const shell = useShell();
  return (
    <section className="cx-shelf" aria-label={title}>
      <h2 className="cx-part-title">{title}</h2>
      <ul className="cx-shelf-books">
        {books.map((book) => (
          <li key={book.id} className="cx-shelf-book">
            <Cover book={book} size="shelf" onOpen={() => shell.go_to({ screen: 'livro', livro: book.id })} />
            <span className="cx-shelf-caption">{bookLook(book.id)?.caption}</span>
            <AuthorLinks entries={bookAuthorsEntries(book.id)} lastWordOnly />
          </li>
        ))}
      </ul>
    </section>
  );
}

// Courses and library are two tabs of one place once the courses exist.
function LibraryTabs() {
  const shell = useShell();
  if (!screenIsBuilt('learn')) return null;
  const w = words.libraryWords;
  return (
    <div className="cx-library-tabs" role="tablist">
      <button type="button" role="tab" aria-selected={false} onClick={() => shell.go_to(laterDestination({ screen: 'learn' }), true)}>
        {w.courses}
      </button>
      <button type="button" role="tab" aria-selected>
        {w.library}
      </button>
    </div>
  );
}

export default function LibraryScreen() {
  const shell = useShell();
  const books = useBooks();
  const places = useBookPlaces();
  const w = words.libraryWords;
  if (books === undefined) return <section className="cx-screen cx-library" aria-busy="true" />;
  const latest = latestPlace(books, places);
  const shelved = [...books]
    .filter((book) => Object.hasOwn(BOOK_LOOKS, book.id))
    .sort((a, b) => SHELF_ORDER.indexOf(a.id) - SHELF_ORDER.indexOf(b.id));
  return (
    <section className="cx-screen cx-library">
      {shell.wide && shell.place.depth > 0 ? (
        <button type="button" className="cx-back" aria-label={words.shellWords.back} onClick={shell.go_back}>
          <span aria-hidden="true">←</span>
        </button>
      ) : null}
      {shell.wide ? null : <LibraryTabs />}
      <header className="cx-head">
        <div className="cx-head-text">
          <p className="cx-eyebrow">{w.library}</p>
          <h1 className="cx-title">{w.title}</h1>
          <p className="cx-lead">{w.lead}</p>
        </div>
      </header>
      <SampleLabel />
      {latest ? <ReadingCard latest={latest} /> : null}
      {LIBRARY_COURSES.map((course) => {
        const onShelf = shelved.filter((book) => BOOK_LOOKS[book.id].course === course);
        return onShelf.length > 0 ? <Shelf key={course} title={w.courseTitles[course]} books={onShelf} /> : null;
      })}
      {shell.wide ? null : <BottomBar />}
    </section>
  );
}
