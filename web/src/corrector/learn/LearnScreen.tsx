// The learn screen: a course, the path it follows (asked once when it
// offers several), its topics by what is done, what is now and what comes
// next, or a written path's lessons, and the course's books.
import { lazy, Suspense, useEffect, useSyncExternalStore, type ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { BottomBar } from '../home/BottomBar';
import { bookLook, edition, useBooks } from '../library/catalogue';
import { sceneById, sceneTitle } from '../scenes/catalogue';
import { Cover } from '../library/Cover';
import { lessonKey } from '../lessons/library';
import type { LessonPath } from '../lessons/model';
import type { LearnPlace } from '../place';
import { useShell } from '../shell';
import { courseTitle } from './courses';
import type { LearnDomain, LearnPath, Topic } from './model';
import { choosePath, markPathAsked, rememberCourse, rememberLessonPlace, type PathState } from './path-state';
import {
  chosenPath,
  courseShown,
  offeredCourses,
  offeredPaths,
  pathQuestionDue,
  topicsOnPath,
  writtenPath,
  type LearnContent,
} from './paths';
import type { LearnProgress } from './progress';
import { useLearning } from './use-learn';
import { NowCard } from './NowCard';
import './learn.css';

const SceneIdeas = lazy(() => import('../scenes/Scene').then((module) => ({ default: module.SceneIdeas })));

export function CourseScenes({ domain }: { domain: string }) {
  const shell = useShell();
  return (
    <Suspense fallback={null}>
      <SceneIdeas domain={domain} onScene={(scene) => shell.go_to({ screen: 'scene', scene })} />
    </Suspense>
  );
}

export function CourseChips({ offered, course }: { offered: readonly LearnDomain[]; course: LearnDomain }) {
  const shell = useShell();
  if (offered.length < 2) return null;
  return (
    <nav className="lx-chips" aria-label={words.learnWords.courseChips}>
      {offered.map((domain) => (
        <button
          key={domain}
          type="button"
          className="lx-chip"
          aria-pressed={domain === course}
          onClick={() => domain !== course && shell.go_to({ screen: 'learn', domain }, true)}
        >
          {courseTitle(domain)}
        </button>
      ))}
    </nav>
  );
}

function firstStep(content: LearnContent, course: LearnDomain, path: LearnPath): string {
  const topic = content.topics.find((candidate) => candidate.domain === course && candidate.path === path.id);
  if (topic) return topic.title;
  const written = writtenPath(content, course, path.id);
  const first = written?.capitulos[0]?.licoes[0];
  return first !== undefined ? (written!.licoes[first]?.titulo ?? '') : '';
}

export function PathQuestion({ content, course, current, onChosen }: { content: LearnContent; course: LearnDomain; current: LearnPath | null; onChosen(): void }) {
  const w = words.learnWords;
  const offered = offeredPaths(content, course);
  return (
    <section className="lx-question" aria-label={w.howToLearn(courseTitle(course))}>
      <h2 className="cx-part-title">{w.howToLearn(courseTitle(course))}</h2>
      <ul className="lx-path-cards">
        {offered.map((path) => (
          <li key={path.id} className="lx-path-card">
            <h3>{path.title}</h3>
            <p>{path.sentence}</p>
            <p className="lx-note">
              {w.startsWith}
              {firstStep(content, course, path)}
            </p>
            <Button
              variant={current?.id === path.id ? 'secondary' : 'default'}
              onClick={() => {
                choosePath(course, path.id);
                onChosen();
              }}
            >
              {current?.id === path.id ? w.stayIn(path.title) : w.choose(path.title)}
            </Button>
          </li>
        ))}
      </ul>
      <p className="lx-note">{w.changeWhenever}</p>
    </section>
  );
}

// The course whose path question is open, shared by the learn screen and
// the desk's column.
let askingFor: string | null = null;
const askingListeners = new Set<() => void>();
function setAskingFor(course: string | null): void {
  if (askingFor === course) return;
  askingFor = course;
  for (const listener of [...askingListeners]) listener();
}
const subscribeAsking = (listener: () => void) => {
  askingListeners.add(listener);
  return () => askingListeners.delete(listener);
};

// The course's path question, shown once when due and again on "Change".
export function usePathQuestion(content: LearnContent, course: LearnDomain | null, state: PathState) {
  const asking = useSyncExternalStore(subscribeAsking, () => askingFor);
  const due = course !== null && pathQuestionDue(content, course, state);
  useEffect(() => {
    if (course === null || !due) return;
    setAskingFor(course);
    markPathAsked(course);
  }, [course, due]);
  return { asking: course !== null && asking === course, ask: () => setAskingFor(course), done: closePathQuestion };
}

// A question left unanswered is not asked again on the next visit.
export function closePathQuestion(): void {
  setAskingFor(null);
}

export function PathLead({ content, course, path, asking, onChange }: { content: LearnContent; course: LearnDomain; path: LearnPath | null; asking: boolean; onChange(): void }) {
  const w = words.learnWords;
  if (asking) return <p className="cx-lead">{w.samePaths(offeredPaths(content, course).length)}</p>;
  if (path === null) return null;
  return (
    <p className="cx-lead lx-path-lead">
      {w.path} <strong>{path.title}</strong>{' '}
      <button type="button" className="cx-link" onClick={onChange}>
        {w.change}
      </button>
    </p>
  );
}

export function TopicRow({ topic, progress, selected }: { topic: Topic; progress: LearnProgress; selected?: boolean }) {
  const shell = useShell();
  const w = words.learnWords;
  const done = progress.topicDone(topic);
  const waiting = topic.lessons.reduce((sum, rule) => sum + progress.slipsWaiting(rule), 0);
  // The scenes of its rules, each once; a scene the catalogue lacks is not offered.
  const scenes = [...new Set(topic.lessons.flatMap((rule) => (rule.steps.scene ? [rule.steps.scene] : [])))].flatMap((id) => {
    const entry = sceneById(id, edition());
    return entry ? [entry] : [];
  });
  return (
    <li className="lx-topic-row" aria-current={selected ? 'true' : undefined}>
      <button type="button" className="lx-topic-open" onClick={() => shell.go_to({ screen: 'theme', theme: topic.id })}>
        <span className={done ? 'lx-mark lx-done' : 'lx-mark'} aria-label={done ? w.done : undefined} />
        <span className="lx-topic-title">{topic.title}</span>
        {waiting > 0 ? <span className="lx-slips">{w.slipsToPractice(waiting)}</span> : null}
      </button>
      {scenes.map((entry) => (
        <button key={entry.id} type="button" className="cx-link lx-topic-scene" onClick={() => shell.go_to({ screen: 'scene', scene: entry.id })}>
          {sceneTitle(entry, edition())}
        </button>
      ))}
    </li>
  );
}

function TopicSections({ content, topics, path, progress }: { content: LearnContent; topics: Topic[]; path: LearnPath | null; progress: LearnProgress }) {
  const w = words.learnWords;
  const done = topics.filter(progress.topicDone);
  const rest = topics.filter((topic) => !progress.topicDone(topic));
  const [now, ...later] = rest;
  const section = (title: string, list: Topic[]) =>
    list.length > 0 ? (
      <section className="lx-section" aria-label={title}>
        <h2 className="cx-part-title">{title}</h2>
        <ul className="lx-topics">
          {list.map((topic) => (
            <TopicRow key={topic.id} topic={topic} progress={progress} />
          ))}
        </ul>
      </section>
    ) : null;
  return (
    <>
      {section(w.alreadyShownOnPages, done)}
      {now ? (
        <section className="lx-section" aria-label={w.now}>
          <h2 className="cx-part-title">{w.now}</h2>
          <NowCard content={content} topic={now} path={path} progress={progress} />
        </section>
      ) : null}
      {section(w.nextSection, later)}
    </>
  );
}

// A written path's chapters and numbered lessons.
export function WrittenPathLessons({ path, state, selected }: { path: LessonPath; state: PathState; selected?: string }) {
  const shell = useShell();
  const w = words.learnWords;
  const kept = state.places[path.curso]?.[path.caminho];
  const leftOff = kept && kept.theme === '' ? kept.lesson : undefined;
  let number = 0;
  return (
    <>
      {path.capitulos.map((chapter, index) => (
        <section key={index} className="lx-section" aria-label={chapter.titulo}>
          <h2 className="cx-part-title">{chapter.titulo}</h2>
          <ol className="lx-lessons">
            {chapter.licoes.map((id) => {
              number += 1;
              return (
                <li key={id} aria-current={selected === id ? 'true' : undefined}>
                  <button
                    type="button"
                    className="lx-lesson-open"
                    onClick={() => {
                      rememberLessonPlace(path.curso, path.caminho, id);
                      shell.go_to({ screen: 'licao', licao: lessonKey(path, id) });
                    }}
                  >
                    <span className="lx-number">{number}</span>
                    <span>{path.licoes[id]?.titulo ?? id}</span>
                    {leftOff === id ? <span className="lx-left-off">{w.whereYouLeftOff}</span> : null}
                  </button>
                </li>
              );
            })}
          </ol>
        </section>
      ))}
    </>
  );
}

function BooksOfCourse({ course }: { course: LearnDomain }) {
  const shell = useShell();
  const books = useBooks();
  const shown = (books ?? []).filter((book) => bookLook(book.id)?.course === course);
  if (shown.length === 0) return null;
  return (
    <section className="lx-section" aria-label={words.learnWords.booksOfCourse}>
      <h2 className="cx-part-title">{words.learnWords.booksOfCourse}</h2>
      <ul className="cx-shelf-books">
        {shown.map((book) => (
          <li key={book.id} className="cx-shelf-book">
            <Cover book={book} size="small" onOpen={() => shell.go_to({ screen: 'livro', livro: book.id })} />
          </li>
        ))}
      </ul>
    </section>
  );
}

function LibraryTabs() {
  const shell = useShell();
  const w = words.learnWords;
  return (
    <div className="cx-library-tabs" role="tablist">
      <button type="button" role="tab" aria-selected>
        {w.courses}
      </button>
      <button type="button" role="tab" aria-selected={false} onClick={() => shell.go_to({ screen: 'biblioteca' }, true)}>
        {w.library}
      </button>
    </div>
  );
}

// What the course shows under its lead: its topics, else its written path,
// else its scenes with a note that the rest comes next. `lessonsBeside`: the
// desk's column lists the written path's lessons, which are not listed again.
export function CourseBody({
  content,
  course,
  path,
  progress,
  state,
  lessonsBeside = false,
}: {
  content: LearnContent;
  course: LearnDomain;
  path: LearnPath | null;
  progress: LearnProgress | null;
  state: PathState;
  lessonsBeside?: boolean;
}) {
  const w = words.learnWords;
  const topics = topicsOnPath(content, course, path);
  let body: ReactNode;
  if (topics.length > 0) body = progress === null ? null : <TopicSections content={content} topics={topics} path={path} progress={progress} />;
  else {
    const written = path !== null ? writtenPath(content, course, path.id) : undefined;
    const only = path === null ? offeredPaths(content, course)[0] : undefined;
    const shownPath = written ?? (only ? writtenPath(content, course, only.id) : undefined);
    if (shownPath) body = (
      <>
        {lessonsBeside ? null : <WrittenPathLessons path={shownPath} state={state} />}
        <CourseScenes domain={course} />
      </>
    );
    else
      body = (
        <section className="lx-section" aria-label={w.ideasToSee}>
          <h2 className="cx-part-title">{w.ideasToSee}</h2>
          <CourseScenes domain={course} />
          <p className="lx-note">{w.comeNext(courseTitle(course))}</p>
        </section>
      );
  }
  return <>{body}</>;
}

export function LearnScreen() {
  const shell = useShell();
  const place = shell.place as LearnPlace;
  const { content, progress, state } = useLearning();
  const course = courseShown(content, place.domain, state, progress);
  const question = usePathQuestion(content, course, state);
  const w = words.learnWords;
  useEffect(() => {
    if (place.domain !== undefined && course === place.domain) rememberCourse(course);
  }, [place.domain, course]);
  useEffect(() => closePathQuestion, []);
  if (course === null) return <section className="cx-screen lx-learn" />;
  const path = chosenPath(content, course, state);
  return (
    <section className="cx-screen lx-learn">
      <p className="cx-eyebrow">{w.learn}</p>
      {shell.wide ? null : <LibraryTabs />}
      <CourseChips offered={offeredCourses(content)} course={course} />
      <h1 className="cx-title">{courseTitle(course)}</h1>
      <PathLead content={content} course={course} path={path} asking={question.asking} onChange={question.ask} />
      {question.asking ? (
        <PathQuestion content={content} course={course} current={state.chosen[course] !== undefined ? path : null} onChosen={question.done} />
      ) : (
        <CourseBody content={content} course={course} path={path} progress={progress} state={state} />
      )}
      <BooksOfCourse course={course} />
      {shell.wide ? null : <BottomBar />}
    </section>
  );
}

