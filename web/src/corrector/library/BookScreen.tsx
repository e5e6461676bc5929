// A book: its cover and lines, where to start or go on reading, its licence,
// and its chapters.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useBookState } from '../reader/book-state';
import { useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import type { BookPlace as ScreenPlace, Destination } from '../place';
import { bookAuthorsEntries, bookLook, bookTitle, edition, useBooks } from './catalogue';
import { Cover } from './Cover';
import { Markup } from './markup';
import type { BookPlace, BookRecord } from './model';
import { articleOfBlock, chaptersWindow, currentChapterIndex } from './places';
import { AuthorLinks, laterDestination, SampleLabel, screenIsBuilt } from './shelf';
import { stopVoice } from '../reader/voice/voice-reader';
import './library.css';

// The three books of Proposition 32, and the chapter each needs for it.
const PROPOSITION_32: Record<string, string> = { b44: '20', b30: '05', b33: '02' };

// Where the map of ideas starts for a book; others start at the map's default.
const MAP_START: Record<string, string> = {
  b28: 'fazer-o-mesmo-aos-dois-lados',
  b44: 'as-nocoes-comuns',
  b30: 'as-nocoes-comuns',
  b33: 'as-nocoes-comuns',
};

function readerAt(livro: string, capitulo: string, bloco?: string): Destination {
  return bloco === undefined ? { screen: 'leitor', livro, capitulo } : { screen: 'leitor', livro, capitulo, bloco };
}

function proposition32Shown(books: readonly BookRecord[], bookId: string): boolean {
  if (!Object.hasOwn(PROPOSITION_32, bookId) || !screenIsBuilt('tres-livros')) return false;
  return Object.entries(PROPOSITION_32).every(([id, file]) =>
    books.some((book) => book.id === id && book.capitulos.some((entry) => entry.ficheiro === file)),
  );
}

function Chapters({ book, place }: { book: BookRecord; place: BookPlace | undefined }) {
  const shell = useShell();
  const w = words.bookScreenWords;
  const [expanded, setExpanded] = useState(false);
  const current = currentChapterIndex(book, place);
  const [from, to] = chaptersWindow(book.capitulos.length, current, expanded || shell.wide);
  return (
    <section className="cx-card cx-book-chapters" aria-labelledby="cx-chapters-title">
      <h2 id="cx-chapters-title" className="cx-part-title">{w.chapters}</h2>
      <ul className="cx-chapter-rows">
        {book.capitulos.slice(from, to).map((entry) => {
          const atPlace = place?.capitulo === entry.ficheiro;
          const article = atPlace ? articleOfBlock(place.bloco) : null;
          return (
            <li key={entry.ficheiro}>
              <button
                type="button"
                className="cx-chapter-row"
                onClick={() => shell.go_to(readerAt(book.id, entry.ficheiro, atPlace ? place.bloco : undefined))}
              >
                {entry.numero ? <span className="cx-chapter-number">{entry.numero}</span> : null}
                <span className="cx-chapter-title">{entry.titulo}</span>
                {entry.voz ? <span className="cx-tag">{w.withVoice}</span> : null}
                {article !== null && entry.artigos ? (
                  <span className="cx-chapter-reading">{w.readingArticle(article, entry.artigos[1])}</span>
                ) : null}
              </button>
            </li>
          );
        })}
      </ul>
      {book.capitulos.length > 5 && !shell.wide ? (
        <button type="button" className="cx-link" onClick={() => setExpanded(!expanded)}>
          {expanded ? w.seeLess : w.seeAll}
        </button>
      ) : null}
    </section>
  );
}

function BookPage({ book, books }: { book: BookRecord; books: readonly BookRecord[] }) {
  const shell = useShell();
  const state = useBookState(book.id);
  const w = words.bookScreenWords;
  const look = bookLook(book.id);
  const place = state.lugar;
  const portuguese = edition() === 'pt';
  const featured = book.capitulos.find((entry) => entry.vivo || entry.id === book.vivo) ?? book.capitulos[0];
  const voiced = portuguese ? book.capitulos.find((entry) => entry.voz) : undefined;
  const listen = () => {
    stopVoice();
    const atPlace = book.capitulos.find((entry) => entry.ficheiro === place?.capitulo && entry.voz);
    shell.go_to({ screen: 'leitor', livro: book.id, capitulo: (atPlace ?? voiced)!.ficheiro, ouvir: true });
  };
  return (
    <section className="cx-screen cx-book">
      <BackBar />
      <Cover book={book} size="large" />
      {look ? <p className="cx-eyebrow">{words.libraryWords.courseTitles[look.course]}</p> : null}
      <h1 className="cx-title">{bookTitle(book.id, book)}</h1>
      <p className="cx-book-authors">{book.autores.join(words.libraryWords.and)}</p>
      <AuthorLinks entries={bookAuthorsEntries(book.id)} lastWordOnly={false} />
      {look ? (
        <p className="cx-book-edition">
          <Markup text={look.edition} />
        </p>
      ) : null}
      {portuguese ? <p className="cx-book-translation">{w.translation}</p> : null}
      <SampleLabel />
      <div className="cx-book-actions">
        {place ? (
          <Button onClick={() => shell.go_to(readerAt(book.id, place.capitulo, place.bloco))}>{w.continueReading}</Button>
        ) : featured ? (
          <Button onClick={() => shell.go_to(readerAt(book.id, featured.ficheiro))}>{w.startReading}</Button>
        ) : null}
        {voiced ? (
          <Button variant="secondary" onClick={listen}>
            {w.listen}
          </Button>
        ) : null}
      </div>
      {book.licenca ? (
        <section className="cx-card cx-book-licence" aria-labelledby="cx-licence-title">
          <h2 id="cx-licence-title" className="cx-part-title">{w.licence}</h2>
          {book.credito ? <p>{book.credito}</p> : null}
          <p>{book.licenca}</p>
        </section>
      ) : null}
      {proposition32Shown(books, book.id) ? (
        <button
          type="button"
          className="cx-card cx-book-card"
          onClick={() => shell.go_to(laterDestination({ screen: 'tres-livros', livro: book.id }))}
        >
          {w.proposition32}
        </button>
      ) : null}
      <Chapters book={book} place={place} />
      {screenIsBuilt('mapa') ? (
        <button
          type="button"
          className="cx-card cx-book-card"
          onClick={() =>
            shell.go_to(laterDestination(MAP_START[book.id] ? { screen: 'mapa', ideia: MAP_START[book.id] } : { screen: 'mapa' }))
          }
        >
          <span className="cx-card-title">{w.ideas}</span>
          <span className="cx-card-line">{w.ideasLine}</span>
        </button>
      ) : null}
    </section>
  );
}

export default function BookScreen() {
  const shell = useShell();
  const books = useBooks();
  const bookId = (shell.place as ScreenPlace).livro;
  const book = books?.find((known) => known.id === bookId);
  if (books === undefined) return <section className="cx-screen cx-book" aria-busy="true" />;
  if (!book) return <section className="cx-screen cx-book" />;
  return <BookPage key={book.id} book={book} books={books} />;
}
