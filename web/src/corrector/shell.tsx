// What every corrector screen receives from the root: the current place, the
// three ways to move, the layout, the page list and the keeping road. Screens
// read it with useShell() and never keep navigation state of their own.
import { createContext, useContext, useEffect, useState } from 'react';
import type { Destination, Place } from './place';
import type { PageIndex, PageSummary } from './page-index';
import type { Notice, NoticeStore } from './notices';
import type { KeepingState, TakingSource } from './pages/taking';
import type { PracticeExercise, LessonDiscovery } from './place';
import type { Invoke } from '../bridge';
import type { AccountStatus } from './account/account-status';
import type { Updates } from './updates/updates';
import type { TabReporter } from './live/tab-reports';

export type { Invoke };

// What a taken page answers, recorded with its notebook.
export interface TakenFor {
  practice?: PracticeExercise;
  lesson?: { theme: string; lesson: string };
}

export interface CorrectorShell {
  place: Place;
  go_to(destination: Destination, replace?: boolean): void;
  go_back(): void;
  go_home(): void;
  // The viewport is at least 900 pixels wide.
  wide: boolean;
  // A desktop platform: the camera button chooses a file.
  desktop: boolean;
  phone: boolean;
  coarsePointer: boolean;
  reducedMotion: boolean;
  debug: boolean;
  // Seconds from the program's start to the first answer, once known.
  openedInSeconds: number | null;
  // Seconds the latest page took from being chosen to being kept, once known.
  keptInSeconds?: number | null;
  learningHelp: boolean;
  setLearningHelp(on: boolean): void;
  pageIndex: PageIndex;
  // The notices behind the bell, and following one of them.
  notices: NoticeStore;
  actOnNotice(notice: Notice): void;
  invoke: Invoke;
  // The page being kept; while it is set the keeping screen shows.
  keeping: KeepingState | null;
  clearKeeping(): void;
  // Keeps a chosen or dropped file as a new page and moves to its reading.
  takePage(file: File, source: TakingSource, takenFor?: TakenFor): void;
  // A focus mode that hides the side column, when the screen allows it.
  focus: boolean;
  setFocus(on: boolean): void;
  // The account at the product's service, as last asked; without a service
  // it is `service` false and nothing about it shows.
  account: AccountStatus;
  // A status an account command handed back (sign-out, deletion): taken in
  // at once, and the account's view asked a moment later.
  takeAccountStatus(status: AccountStatus): void;
  // The id of the desk tab this page runs in, or null in its own window.
  deskTab?: string | null;
  // Shows the introduction film again, over whatever is on screen.
  showIntro(): void;
  // What is known of a newer version, and the update notice's actions.
  updates: Updates;
  // In a desk tab: where the screens report their rows and what is pointed at.
  tabReports?: TabReporter | null;
}

const ShellContext = createContext<CorrectorShell | null>(null);

export const ShellProvider = ShellContext.Provider;

export function useShell(): CorrectorShell {
  const shell = useContext(ShellContext);
  if (!shell) throw new Error('useShell outside the corrector root');
  return shell;
}

// The page list, kept fresh while the calling screen is shown; null until the
// first answer.
export function usePageSummaries(): readonly PageSummary[] | null {
  const { pageIndex } = useShell();
  const [pages, setPages] = useState<readonly PageSummary[] | null>(pageIndex.loaded ? pageIndex.pages : null);
  useEffect(() => {
    const stop = pageIndex.subscribe(() => setPages(pageIndex.pages));
    // A listing that settled between the first draw and now was told to
    // nobody here.
    if (pageIndex.loaded) setPages(pageIndex.pages);
    return stop;
  }, [pageIndex]);
  return pages;
}

export type { LessonDiscovery };
