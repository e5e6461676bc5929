// The written page behind the write screen's forms, kept across renders; a
// place naming another notebook starts another page.
import { useEffect, useReducer, useRef, useState, type ReactNode } from 'react';
import type { CorrectorShell } from '../shell';
import type { Destination, WritePlace } from '../place';
import words from '../../texts/corrector-words';
import { readMarking, type Marking } from '../marking/record';
import { forgetAssociations, recordAssociations } from '../pages/associations';
import type { DeletionFailure } from '../pages/deletion/delete-page';
import { notebookRevision } from '../pages/keeping';
import { recordOfLink } from '../practice/choice';
import type { KeyAction } from './keyboard';
import { TypedPage } from './typed-page';
import { keepProblemText } from './words';
import { announce } from '../shell/announcer';

// The practice link recorded in a marking, when it has one.
export function practiceOfMarking(marking: Marking | null) {
  const practice = marking?.practice;
  return practice && typeof practice.slip === 'string' && typeof practice.exercise === 'string'
    ? { slip: practice.slip, exercise: practice.exercise }
    : undefined;
}

export function writePlace(place: WritePlace, notebookId: string | null): Destination {
  const destination: Destination = { screen: 'write' };
  if (place.way) destination.way = place.way;
  if (notebookId !== null) destination.notebookId = notebookId;
  if (place.practice) destination.practice = place.practice;
  if (place.lesson) destination.lesson = place.lesson;
  return destination;
}

export function useWrittenPage(shell: CorrectorShell) {
  const place = shell.place as WritePlace;
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const [opening, setOpening] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // The marking the page was opened with; a page made here has none.
  const [opened, setOpened] = useState<{ page: TypedPage; marking: Marking | null } | null>(null);
  const shellRef = useRef(shell);
  shellRef.current = shell;
  const pageRef = useRef<TypedPage | null>(null);
  const seenId = useRef<string | null>(null);
  const knownId = useRef<string | null>(null);
  // A place left behind in the history may name a page deleted since: it
  // has nothing to read, and the screen starts a new page.
  const named = place.notebookId ?? null;
  const wanted = named !== null && shell.pageIndex.wasDeleted(named) ? null : named;
  const lesson = place.lesson ? { theme: place.lesson.theme, ...(place.lesson.lesson ? { lesson: place.lesson.lesson } : {}) } : undefined;

  if (pageRef.current === null || (wanted !== seenId.current && wanted !== pageRef.current.notebookId)) {
    knownId.current = wanted;
    const page: TypedPage = new TypedPage({
      invoke: (name, ...args) => shellRef.current.invoke(name, ...args),
      notebookId: wanted,
      practice: place.practice ? recordOfLink(place.practice) : undefined,
      lesson,
      revisionOf: (id) => notebookRevision(shellRef.current.invoke, id),
      changed: redraw,
      created: (id) => void (knownId.current = id),
      pagesChanged: () => {
        const { pageIndex } = shellRef.current;
        const gone = knownId.current;
        if (page.notebookId === null && gone !== null) {
          knownId.current = null;
          forgetAssociations(gone);
          pageIndex.remove(gone);
        } else {
          pageIndex.invalidate();
        }
      },
    });
    pageRef.current = page;
  }
  seenId.current = wanted;
  const page = pageRef.current;

  useEffect(() => {
    if (page.notebookId === null || page.marking !== null) return;
    let live = true;
    setOpening(true);
    shellRef.current
      .invoke('read_page_marking', { notebookId: page.notebookId })
      .then(
        (answer) => {
          if (!live) return;
          const marking = readMarking(answer);
          page.open(marking);
          setOpened({ page, marking });
        },
        () => undefined,
      )
      .finally(() => live && setOpening(false));
    return () => {
      live = false;
    };
  }, [page]);

  // An answer that arrives after the student left moves nothing.
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  const current = () => shellRef.current.place as WritePlace;
  const move = (to: () => void) => shown.current && to();

  const kept = () => {
    const id = page.notebookId;
    if (id === null) return;
    const practice = current().practice ?? practiceOfMarking(page.marking);
    recordAssociations(id, { practice, lesson });
    if (current().notebookId !== id) move(() => shellRef.current.go_to(writePlace(current(), id), true));
  };

  // What a screen says of the line just kept once its mark has come (null
  // for nothing more), said with its keeping.
  const keptSaid = useRef<((line: number) => ReactNode | null) | null>(null);
  const press = (action: KeyAction) => {
    if (action.kind === 'next' && opening) return;
    setFailure(null);
    const keeping = page.press(action);
    if (!keeping) return;
    void keeping.then((result) => {
      if (!result.kept) return;
      kept();
      const line = page.lines.length;
      announce(words.writeWords.lineKept(line));
      const mark = keptSaid.current?.(line) ?? null;
      if (mark !== null) announce(mark);
    });
  };

  const removeLine = async (index: number) => {
    setFailure(null);
    const only = page.lines.length === 1;
    if (!(await page.removeLine(index))) {
      setFailure(only ? words.writeWords.notDeleted : keepProblemText('not_kept'));
      return;
    }
    announce(`${words.writeWords.lineRemoved(index + 1)} ${words.writeWords.undoHow}`);
    if (only) move(() => shellRef.current.go_to(writePlace(current(), null), true));
  };

  // A page deleted with its only line comes back on a new notebook, which
  // the place then names. Answers the number of the line that came back.
  const undoRemoval = async (): Promise<number | null> => {
    setFailure(null);
    const line = page.removed?.line ?? null;
    if (line === null || !(await page.undoRemoval())) {
      setFailure(keepProblemText('not_kept'));
      return null;
    }
    kept();
    announce(words.writeWords.lineBack(line));
    return line;
  };

  // Deletes the page once the student has said yes to the question, which
  // then says so and leaves the screen: the page starts empty again and
  // leaves the list. A typed page is never being read, so its deletion is
  // never held back for that.
  const deletePage = async (): Promise<DeletionFailure | null> => {
    setFailure(null);
    return (await page.deletePage()) ? null : 'failed';
  };

  const openedMarking = opened?.page === page ? opened.marking : null;
  return { page, opening, openedMarking, failure, setFailure, press, keptSaid, removeLine, undoRemoval, deletePage, kept, move };
}

