// One idea followed across the courses: what it keeps, a way of seeing it,
// then a time line from where the student is, through each link, to what
// awaits further on; its neighbours and the way to the map.
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useBooks } from '../library/catalogue';
import { Markup } from '../library/markup';
import { SampleLabel } from '../library/shelf';
import type { Destination } from '../place';
import { useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import { IdeaFigure } from './IdeaFigure';
import { linksInCourseOrder, useIdea, useMap } from './map';
import type { Idea, LinkShown } from './model';
import { LABELLED_BOOKS, authorLabel, bookBlockLabel, readerAt, sceneAt, sceneName, topicAt } from './places';
import './ideas.css';

// How many of each kind of place "You are here" shows; every scene shows.
export const BOOK_PLACES_SHOWN = 4;
export const LESSON_PLACES_SHOWN = 3;

function PlaceButton({ to, children }: { to: Destination | null; children: string }) {
  const shell = useShell();
  if (to === null) return <span className="id-place id-place-off">{children}</span>;
  return (
    <button type="button" className="id-place" onClick={() => shell.go_to(to)}>
      {children}
    </button>
  );
}

// The places of a link or of what awaits: scenes, book passages, lessons.
function ShownPlaces({ places }: { places: readonly LinkShown[] }) {
  const w = words.ideaMapWords;
  if (places.length === 0) return null;
  return (
    <div className="id-places">
      {places.map((place, at) => {
        if ('cena' in place) {
          const title = sceneName(place.cena);
          return title === null ? null : (
            <PlaceButton key={at} to={sceneAt(place.cena)}>
              {`${w.seeItMove}: ${title.toLowerCase()}`}
            </PlaceButton>
          );
        }
        if ('livro' in place) {
          return (
            <PlaceButton key={at} to={readerAt(place.livro, place.de)}>
              {LABELLED_BOOKS.has(place.livro) ? authorLabel(place.livro) : w.openInBook}
            </PlaceButton>
          );
        }
        return (
          <PlaceButton key={at} to={topicAt(place.licao)}>
            {w.learnStepByStep}
          </PlaceButton>
        );
      })}
    </div>
  );
}

function HereItem({ idea, courseTitle }: { idea: Idea; courseTitle: string }) {
  const w = words.ideaMapWords;
  const books = idea.vive.flatMap((home) => ('livro' in home ? [home] : []));
  const lessons = idea.vive.flatMap((home) => ('licao' in home ? [home] : []));
  const scenes = idea.vive.flatMap((home) => ('cena' in home && sceneName(home.cena) !== null ? [home] : []));
  const counts = [
    books.length > 0 ? w.bookPlaces(books.length) : null,
    lessons.length > 0 ? w.lessons(lessons.length) : null,
    scenes.length > 0 ? w.scenes(scenes.length) : null,
  ].filter((line): line is string => line !== null);
  return (
    <li className="id-step id-here">
      <p className="id-step-kind">{w.youAreHere}</p>
      <p className="id-step-course">{courseTitle}</p>
      <p className="id-step-name">{idea.nome}</p>
      {counts.length > 0 ? <p className="id-step-counts">{counts.join(' · ')}</p> : null}
      <div className="id-places">
        {books.slice(0, BOOK_PLACES_SHOWN).map((home) => (
          <PlaceButton key={`${home.livro} ${home.bloco}`} to={readerAt(home.livro, home.bloco)}>
            {bookBlockLabel(home.livro, home.bloco, words.ideaEntryWords.article)}
          </PlaceButton>
        ))}
        {lessons.slice(0, LESSON_PLACES_SHOWN).map((home) => (
          <PlaceButton key={home.licao} to={topicAt(home.licao)}>
            {w.learnStepByStep}
          </PlaceButton>
        ))}
        {scenes.map((home) => (
          <PlaceButton key={home.cena} to={sceneAt(home.cena)}>
            {`${w.seeItMove}: ${(sceneName(home.cena) ?? '').toLowerCase()}`}
          </PlaceButton>
        ))}
      </div>
    </li>
  );
}

export default function IdeaScreen() {
  const shell = useShell();
  const w = words.ideaMapWords;
  const id = (shell.place as { ideia?: string }).ideia;
  const idea = useIdea(id);
  const map = useMap();
  // The reader's places need the catalogue to find a block's chapter.
  useBooks();
  if (!idea || !map) return <div className="cx-screen id-screen" aria-busy="true" />;
  const courseTitle = (course: string) => map.resumo.cursos.find((one) => one.id === course)?.titulo ?? course;
  const neighbours = [...new Map(idea.ligacoes.map((link) => [link.outra.id, link.outra])).values()];
  return (
    <div className="cx-screen id-screen">
      <BackBar />
      <p className="cx-eyebrow">{w.idea}</p>
      <h1 className="id-title">{idea.nome}</h1>
      {idea.mantem ? (
        <p className="id-keeps">
          {w.keeps} {idea.mantem}.
        </p>
      ) : null}
      <section className="id-way" aria-label={w.wayOfSeeing}>
        <h2 className="id-way-title">{w.wayOfSeeing}</h2>
        <p>
          <Markup text={idea.texto} />
        </p>
        <IdeaFigure idea={idea.id} still={shell.reducedMotion} />
      </section>
      <ol className="id-timeline">
        <HereItem idea={idea} courseTitle={courseTitle(idea.curso)} />
        {linksInCourseOrder(idea.ligacoes).map((link, at) => (
          <li key={`${link.outra.id} ${at}`} className="id-step" data-kind={link.tipo}>
            <p className="id-step-course">{courseTitle(link.outra.curso)}</p>
            <p className="id-step-kind">{w.kind(link.tipo)}</p>
            <button type="button" className="id-step-name id-link" onClick={() => shell.go_to({ screen: 'ideia', ideia: link.outra.id })}>
              {link.outra.nome}
            </button>
            <p className="id-step-sentence">
              <Markup text={link.frase} />
            </p>
            <ShownPlaces places={link.mostra} />
          </li>
        ))}
        {idea.espera.map((ahead, at) => (
          <li key={`ahead ${at}`} className="id-step id-ahead" data-kind={ahead.tipo}>
            <p className="id-step-kind">{w.kind(ahead.tipo)}</p>
            <p className="id-step-name">{ahead.nome}</p>
            <p className="id-step-sentence">
              <Markup text={ahead.frase} />
            </p>
            <ShownPlaces places={ahead.mostra} />
          </li>
        ))}
      </ol>
      {neighbours.length > 0 ? (
        <section className="id-neighbours" aria-label={w.neighbours}>
          <h2 className="cx-part-title">{w.neighbours}</h2>
          <div className="cx-chips">
            {neighbours.map((other) => (
              <button key={other.id} type="button" className="cx-chip" onClick={() => shell.go_to({ screen: 'ideia', ideia: other.id })}>
                {other.nome}
              </button>
            ))}
          </div>
        </section>
      ) : null}
      <Button className="id-to-map" onClick={() => shell.go_to({ screen: 'mapa', ideia: idea.id })}>
        {w.seeOnMap}
      </Button>
      <SampleLabel />
    </div>
  );
}
