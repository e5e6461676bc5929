// What a block's margin links to beyond its notes: ribbons to its scenes,
// to its ideas and, when it has no notes, to the lessons that teach it; the
// words of its text that open an entry; and the way to the proposition
// shown in three books.
import type { MouseEvent, ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { openEntry, openIdeaEntry } from '../ideas/entry-panel';
import { useIdea } from '../ideas/map';
import { lessonAt, topicAt } from '../ideas/places';
import { loadLessonLibrary, lessonOf } from '../lessons/library';
import type { MarginEntry } from '../library/model';
import type { Destination } from '../place';
import { SceneRibbons, sceneRibbons } from '../scenes/SceneRibbons';
import { useShell } from '../shell';

// The blocks whose proposition the three-books screen moves.
const THREE_BOOKS_BLOCK = /(?:prop32|q13)$/;

export const opensThreeBooks = (block: string) => THREE_BOOKS_BLOCK.test(block);

const hasNotes = (entry: MarginEntry | undefined) => (entry?.notas?.length ?? 0) > 0;

// A block has something for the margin panel when its entry has notes,
// scenes the catalogue knows, ideas or lessons.
export function hasMarginLinks(entry: MarginEntry | undefined): boolean {
  if (entry === undefined) return false;
  return hasNotes(entry) || sceneRibbons(entry.cenas).length > 0 || (entry.ideias?.length ?? 0) > 0 || (entry.aprender?.length ?? 0) > 0;
}

// A lesson key names a path lesson ("course/path/lesson") or else a topic,
// optionally with "/" and a rule; null when it names neither.
export async function lessonKeyPlace(key: string): Promise<Destination | null> {
  const library = await loadLessonLibrary().catch(() => undefined);
  return library !== undefined && lessonOf(key, library) !== null ? lessonAt(key) : topicAt(key);
}

function useGoToLesson(): (key: string) => void {
  const shell = useShell();
  return (key) =>
    void lessonKeyPlace(key).then((to) => {
      if (to !== null) shell.go_to(to);
    });
}

function IdeaRibbon({ id }: { id: string }) {
  const idea = useIdea(id);
  // An idea the edition's map lacks has no ribbon; while it loads the
  // ribbon stands without its count.
  if (idea === null) return null;
  return (
    <button type="button" className="rd-ribbon rd-idea-ribbon" data-idea-ribbon={id} onClick={(event) => void openIdeaEntry(id, event.currentTarget)}>
      {words.livingBookWords.ideaElsewhere(idea?.ligacoes.length ?? 0)}
    </button>
  );
}

function LessonRibbon({ lesson }: { lesson: string }) {
  const go = useGoToLesson();
  return (
    <button type="button" className="rd-ribbon rd-lesson-ribbon" data-lesson-ribbon={lesson} onClick={() => go(lesson)}>
      {words.livingBookWords.learnThis}
    </button>
  );
}

// "Learn this step by step ›" beside notes: the first lesson of the entry.
export function LearnLink({ entry }: { entry: MarginEntry | undefined }) {
  const go = useGoToLesson();
  const first = entry?.aprender?.[0];
  if (first === undefined) return null;
  return (
    <button type="button" className="rd-learn-link" data-lesson-link={first} onClick={() => go(first)}>
      {words.livingBookWords.learnStepByStep}
    </button>
  );
}

export function MarginRibbons({ entry }: { entry: MarginEntry | undefined }) {
  if (entry === undefined) return null;
  const lessons = hasNotes(entry) ? [] : (entry.aprender ?? []);
  return (
    <>
      <SceneRibbons ids={entry.cenas} />
      {(entry.ideias ?? []).map((id) => (
        <IdeaRibbon key={id} id={id} />
      ))}
      {lessons.map((key) => (
        <LessonRibbon key={key} lesson={key} />
      ))}
    </>
  );
}

// Only a block that opens the three books reads the shell: every block
// shows this ribbon's place, and a context read in each of thousands of
// blocks would draw them all again whenever the shell changes.
export function ThreeBooksRibbon({ book, block }: { book: string; block: string }) {
  return opensThreeBooks(block) ? <ThreeBooksButton book={book} block={block} /> : null;
}

function ThreeBooksButton({ book, block }: { book: string; block: string }) {
  const shell = useShell();
  return (
    <button type="button" className="rd-ribbon rd-three-books" data-three-books={block} onClick={() => shell.go_to({ screen: 'tres-livros', livro: book })}>
      {words.livingBookWords.threeBooks}
    </button>
  );
}

// How many frames after the panel opens the word is put back: the panel
// beside the text narrows it in the first, its content may settle in the
// next.
export const STEADY_FRAMES = 2;

// Opening the entry panel beside the text reflows it; the scrolling column
// moves so the pressed word stays where it was on the screen.
export function keepSteady(element: HTMLElement, opening: Promise<unknown>): void {
  const scroller = element.closest<HTMLElement>('.rd-scroll');
  if (scroller === null) return;
  const top = element.getBoundingClientRect().top;
  const restore = () => {
    if (element.isConnected) scroller.scrollTop += element.getBoundingClientRect().top - top;
  };
  const again = (frames: number) => {
    restore();
    if (frames > 0 && typeof requestAnimationFrame === 'function') requestAnimationFrame(() => again(frames - 1));
  };
  void opening.then(() => again(STEADY_FRAMES));
}

export function EntryWord({ id, children }: { id: string; children: ReactNode }) {
  const open = (event: MouseEvent<HTMLButtonElement>) => {
    const element = event.currentTarget;
    keepSteady(element, openEntry(id, element));
  };
  return (
    <button type="button" className="rd-entry-word" data-entry-word={id} onClick={open}>
      {children}
    </button>
  );
}
