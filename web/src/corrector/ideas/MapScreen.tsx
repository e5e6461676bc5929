// The map of ideas. Narrow, a card with three levels (courses, a course's
// topics, an idea with its neighbours) or their list; wide, a canvas of the
// whole map with filters and the chosen idea beside it. Both search the
// ideas and let the student add a link of their own.
import { useEffect, useState } from 'react';
import words from '../../texts/corrector-words';
import { Markup } from '../library/markup';
import { Button } from '../../ui/button';
import { SampleLabel } from '../library/shelf';
import { BackBar } from '../shell/BackBar';
import { useMedia } from '../shell/viewport';
import { MapCanvas, INITIAL_VIEW, centredOn } from './MapCanvas';
import { CoursesLevel, IdeasLevel, TopicsLevel } from './MapLevels';
import { OwnLinkSheet } from './OwnLinkSheet';
import { SearchField, SearchResults } from './SearchResults';
import { linksInCourseOrder, loadIdea, useSearchIndex, visit, type View } from './map';
import { courseColour, type Idea, type MapSummary } from './model';
import { linksTouching } from './own-links';
import { useMapState, type MapState } from './map-state';
import './ideas.css';

export type MapLevel = 'courses' | 'topics' | 'ideas';
const ZOOM_OUT: Record<MapLevel, MapLevel> = { ideas: 'topics', topics: 'courses', courses: 'courses' };
const ZOOM_IN: Record<MapLevel, MapLevel> = { courses: 'topics', topics: 'ideas', ideas: 'ideas' };

// The line under the heading: ideas in courses, with links, and the own.
export function countLine(summary: MapSummary, own: number): string {
  const w = words.ideaMapWords;
  const courses = summary.cursos.filter((course) => course.n > 0).length;
  const line = `${w.ideasCount(summary.ideias)}${w.in}${w.coursesCount(courses)}${w.with}${w.linksCount(summary.ligacoes)}.`;
  return own > 0 ? `${line}${w.yours(own)}` : line;
}

function SheetAndNotice({ state }: { state: MapState }) {
  const { idea, sheet, setSheet, notice, setNotice } = state;
  return (
    <>
      {notice !== null ? (
        <p className="id-notice" role="status">
          {/* The link's sentence carries the map's markup: its formulas are typeset. */}
          <Markup text={notice} />
        </p>
      ) : null}
      {sheet && idea ? <OwnLinkSheet idea={idea} now={Date.now} onClose={() => setSheet(false)} onNotice={setNotice} /> : null}
    </>
  );
}

function IdeaCard({ state, idea }: { state: MapState; idea: Idea }) {
  const w = words.ideaMapWords;
  const touching = linksTouching(state.own, idea.id).length;
  return (
    <>
      <button type="button" className="cx-card id-idea-card" onClick={() => state.shell.go_to({ screen: 'ideia', ideia: idea.id })}>
        <span className="cx-card-title">{idea.nome}</span>
        <span className="cx-card-line">
          {state.courseTitle(idea.curso)} · {w.linksCount(idea.ligacoes.length)}
          {touching > 0 ? ` · ${touching}${w.ownTouching}` : ''}
        </span>
      </button>
      <Button className="id-add-link" onClick={() => state.setSheet(true)}>
        {w.addLink}
      </Button>
    </>
  );
}

function NarrowMap({ state }: { state: MapState }) {
  const w = words.ideaMapWords;
  const { map, idea, path, setPath, start, own, query, setQuery, courseTitle, shell } = state;
  const [level, setLevel] = useState<MapLevel>('ideas');
  const [mode, setMode] = useState<'map' | 'list'>('map');
  const [course, setCourse] = useState<string | null>(null);
  const [topic, setTopic] = useState<string | null>(null);
  const index = useSearchIndex(level === 'topics' || mode === 'list' || query.trim() !== '');
  if (!map) return <div className="cx-screen id-screen" aria-busy="true" />;
  const summary = map.resumo;
  const shownCourse = course ?? idea?.curso ?? null;
  const hint = level === 'courses' ? w.hintCourses : level === 'topics' ? w.hintTopics : w.hintIdeas;
  const centreOn = (id: string) => {
    setPath((now) => visit(now, id));
    setLevel('ideas');
  };
  const topicIdeas = topic && index ? index.filter((row) => row.tema === topic) : [];
  return (
    <div className="cx-screen id-screen id-map-narrow">
      <BackBar />
      <h1 className="id-title">{level === 'courses' ? w.wholeMap : w.yourMap}</h1>
      <p className="id-count">{countLine(summary, own.length)}</p>
      <SearchField value={query} onChange={setQuery} />
      <div className="cx-chips" role="group">
        <button type="button" className="cx-chip" aria-pressed={course === null} onClick={() => setCourse(null)}>
          {w.all}
        </button>
        {summary.cursos
          .filter((one) => one.n > 0)
          .map((one) => (
            <button key={one.id} type="button" className="cx-chip" aria-pressed={course === one.id} onClick={() => setCourse(one.id)}>
              {one.titulo}
            </button>
          ))}
      </div>
      {query.trim() !== '' ? <SearchResults filter={{ query, course }} courseTitle={courseTitle} onIdea={(id) => (setQuery(''), centreOn(id))} /> : null}
      <section className="cx-card id-map-card">
        <nav className="id-trail" aria-label={w.map}>
          <button type="button" onClick={() => setLevel('courses')}>
            {w.map}
          </button>
          {shownCourse && level !== 'courses' ? (
            <>
              {' › '}
              <button type="button" onClick={() => (setCourse(shownCourse), setLevel('topics'))}>
                {courseTitle(shownCourse)}
              </button>
            </>
          ) : null}
          {idea && level === 'ideas' ? ` › ${idea.nome}` : null}
        </nav>
        {mode === 'map' ? (
          level === 'courses' ? (
            <CoursesLevel summary={summary} onCourse={(id) => (setCourse(id), setTopic(null), setLevel('topics'))} />
          ) : level === 'topics' ? (
            shownCourse ? <TopicsLevel summary={summary} course={shownCourse} onTopic={setTopic} /> : null
          ) : idea ? (
            <IdeasLevel idea={idea} courseTitle={courseTitle(idea.curso)} own={own} onNeighbour={centreOn} onCentre={() => shell.go_to({ screen: 'ideia', ideia: idea.id })} />
          ) : (
            <div className="id-level" aria-busy="true" />
          )
        ) : level === 'ideas' && idea ? (
          <ul className="id-list">
            {linksInCourseOrder(idea.ligacoes).map((link, at) => (
              <li key={`${link.outra.id} ${at}`}>
                <button type="button" onClick={() => centreOn(link.outra.id)}>
                  <span className="id-list-kind">{w.kind(link.tipo)}</span> <span className="id-list-name">{link.outra.nome}</span>{' '}
                  <span className="id-list-course">{courseTitle(link.outra.curso)}</span>
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <SearchResults filter={{ query, course: level === 'courses' ? null : shownCourse, topic }} courseTitle={courseTitle} onIdea={centreOn} />
        )}
        <div className="id-controls">
          <div role="tablist">
            <button type="button" role="tab" aria-selected={mode === 'map'} onClick={() => setMode('map')}>
              {w.map}
            </button>
            <button type="button" role="tab" aria-selected={mode === 'list'} onClick={() => setMode('list')}>
              {w.list}
            </button>
          </div>
          <button type="button" disabled={level === 'courses'} onClick={() => setLevel(ZOOM_OUT[level])}>
            {w.zoomOut}
          </button>
          <button type="button" disabled={level === 'ideas'} onClick={() => setLevel(ZOOM_IN[level])}>
            {w.zoomIn}
          </button>
          <button type="button" onClick={() => (setPath(visit(path, start)), setLevel('ideas'))}>
            {w.backToStart}
          </button>
        </div>
        <p className="id-hint">{hint}</p>
        {level === 'topics' && topicIdeas.length > 0 ? (
          <ul className="id-list">
            {topicIdeas.map((row) => (
              <li key={row.id}>
                <button type="button" onClick={() => centreOn(row.id)}>
                  {row.nome}
                </button>
              </li>
            ))}
          </ul>
        ) : null}
      </section>
      {level === 'ideas' && idea ? <IdeaCard state={state} idea={idea} /> : null}
      <SheetAndNotice state={state} />
      <SampleLabel />
    </div>
  );
}

function WideMap({ state }: { state: MapState }) {
  const w = words.ideaMapWords;
  const { map, idea, setPath, query, setQuery, courseTitle, shell } = state;
  const [view, setView] = useState<View>(INITIAL_VIEW);
  const [filters, setFilters] = useState(true);
  const [panel, setPanel] = useState(true);
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const choose = (id: string) => {
    setPath((now) => visit(now, id));
    void loadIdea(id).then((chosen) => chosen && setView((now) => centredOn(now, chosen.lugar)));
  };
  // The starting idea is centred once it is known.
  const startPlace = idea?.id === state.start ? idea.lugar : null;
  useEffect(() => {
    if (startPlace) setView((now) => centredOn(now, startPlace));
    // Only the first idea centres the view by itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [startPlace !== null]);
  if (!map) return <div className="cx-screen id-screen" aria-busy="true" />;
  const summary = map.resumo;
  const toggle = (course: string) =>
    setHidden((now) => {
      const next = new Set(now);
      if (!next.delete(course)) next.add(course);
      return next;
    });
  return (
    <div className="id-map-wide">
      <div className="id-bar">
        <button type="button" onClick={shell.go_back}>
          {w.back}
        </button>
        <button type="button" onClick={shell.go_home}>
          {w.home}
        </button>
        <h1 className="id-bar-title">{w.yourMap}</h1>
        <span className="id-bar-count">
          {summary.ideias}
          {w.barIdeas}
          {summary.ligacoes}
          {w.barLinks}
        </span>
        <SearchField value={query} onChange={setQuery} />
        <button type="button" aria-pressed={filters} onClick={() => setFilters(!filters)}>
          {w.filters}
        </button>
        <button type="button" aria-pressed={panel} onClick={() => setPanel(!panel)}>
          {w.theIdea}
        </button>
      </div>
      {query.trim() !== '' ? (
        <div className="id-bar-results">
          <SearchResults filter={{ query }} courseTitle={courseTitle} onIdea={(id) => (setQuery(''), choose(id))} />
        </div>
      ) : null}
      <div className="id-wide-body">
        {filters ? (
          <aside className="id-filters" aria-label={w.filters}>
            {summary.cursos
              .filter((course) => course.n > 0)
              .map((course) => (
                <label key={course.id}>
                  <input type="checkbox" checked={!hidden.has(course.id)} onChange={() => toggle(course.id)} />
                  <span className="id-swatch" style={{ background: courseColour(course.id) }} /> {course.titulo} <span className="id-filter-count">{course.n}</span>
                </label>
              ))}
          </aside>
        ) : null}
        <MapCanvas summary={summary} view={view} onView={setView} hidden={hidden} chosen={idea ?? null} onChoose={choose} />
        {panel && idea ? (
          <aside className="id-panel" aria-label={w.theIdea}>
            <p className="cx-eyebrow">{courseTitle(idea.curso)}</p>
            <h2 className="id-panel-title">{idea.nome}</h2>
            {idea.mantem ? (
              <p className="id-keeps">
                {w.keeps} {idea.mantem}.
              </p>
            ) : null}
            <ul className="id-list">
              {linksInCourseOrder(idea.ligacoes).map((link, at) => (
                <li key={`${link.outra.id} ${at}`}>
                  <button type="button" onClick={() => choose(link.outra.id)}>
                    <span className="id-list-kind">{w.kind(link.tipo)}</span> <span className="id-list-name">{link.outra.nome}</span>
                  </button>
                </li>
              ))}
            </ul>
            <IdeaCard state={state} idea={idea} />
          </aside>
        ) : null}
      </div>
      <SheetAndNotice state={state} />
    </div>
  );
}

export default function MapScreen() {
  const state = useMapState();
  const portrait = useMedia('(orientation: portrait)');
  return state.shell.wide && !portrait ? <WideMap state={state} /> : <NarrowMap state={state} />;
}
