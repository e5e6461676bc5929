// The corrector's root: asks how the store opened, holds the one current
// place in step with the history, chooses the screen, lays out the wide
// column and hosts what lives above every screen.
import { Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invokeCommand, listenProgress } from '../bridge';
import { KEYS, readIntroDue, readLearningHelp, useAppearance, writeLocalValue } from '../storage/disk';
import { LOCALES, currentLocale, notationOf, pageLanguage } from '../texts/locales';
import { cn } from '../ui/button';
import words from '../texts/corrector-words';
import { sampleExerciseCount } from './content/practice-sample';
import { NO_SERVICE, needsSignIn } from './account/account-status';
import { dismissCopyOffer } from './account/copy-offer';
import { CopyOfferScreen } from './account/CopyOfferScreen';
import { EmailScreen } from './account/EmailScreen';
import { signOut } from './me/AccountSection';
import { SignInScreen } from './account/SignInScreen';
import type { DeskTabAddress, HeldEntry, PlaceHistory } from './history';
import { HomeScreen } from './home/HomeScreen';
import { listenCopies, useOpenedCopies, type ListenCopyOpened } from './me/copy-source';
import { CopiedScreen, MeScreen } from './me/MeScreen';
import { RestoreScreen } from './me/RestoreScreen';
import { PageList } from './home/PageList';
import { NoticeStore, type Notice } from './notices';
import { PageIndex, type PageSummary } from './page-index';
import { recordAssociations } from './pages/associations';
import { KeepingScreen } from './pages/KeepingScreen';
import { PageHost } from './pages/PageHost';
import { pageTitle } from './pages/keeping';
import { browserImages, type ImagePlatform } from './pages/preparation';
import { originOf, takePage as takePageRoad, type KeepingState, type TakingSource } from './pages/taking';
import type { Destination, Place, PlaceCatalogue } from './place';
import { PracticeScreen } from './practice/PracticeScreen';
import { lessonsOfTopic, topicById } from './learn/topics';
import { lessonNotices } from './learn/lesson-notices';
import { ShellProvider, type CorrectorShell, type Invoke, type TakenFor } from './shell';
import { NetworkStrip, type ListenProgress } from './shell/NetworkStrip';
import { Announcer } from './shell/announcer';
import { FocusMemory, screenHeading } from './shell/screen-focus';
import { headingText, titleFromHeading } from './shell/screen-title';
import { chooseScreen, focusAllowed, startStatusOf } from './shell/screen-choice';
import { WideColumn } from './shell/SideColumn';
import { OpenFailedScreen, OpeningScreen } from './shell/StartScreens';
import { WIDE_MIN_WIDTH, useMedia, useViewportWidth } from './shell/viewport';
import { WriteScreen } from './write/WriteScreen';
import { HelpScreen } from './help/HelpScreen';
import { TalkScreen } from './talk/TalkScreen';
import { LiveScreen } from './live/LiveScreen';
import { useDeskTabLink } from './live/desk-tab';
import { EntryPanel } from './ideas/EntryPanel';
import { Updates } from './updates/updates';
import { UpdateDialogs } from './updates/UpdateViews';
import { useAccountStatus } from './shell/use-account-status';
import { useDeskTab } from './shell/use-desk-tab';
import { useFocusMode } from './shell/use-focus-mode';
import { usePlaceNavigation } from './shell/use-place-navigation';
import { useStartup } from './shell/use-startup';
import './corrector.css';

const IntroFilm = lazy(() => import('./intro/IntroFilm'));
// The library comes with its content, loaded only once it is opened.
const LibraryScreen = lazy(() => import('./library/LibraryScreen'));
const BookScreen = lazy(() => import('./library/BookScreen'));
const Reader = lazy(() => import('./reader/Reader'));
const Diary = lazy(() => import('./reader/Diary'));
// A scene comes with the scene module, loaded only once one is opened.
const SceneScreen = lazy(() => import('./scenes/Scene'));
// The ideas come with the map's content, loaded only once one is opened.
const IdeaScreen = lazy(() => import('./ideas/IdeaScreen'));
const MapScreen = lazy(() => import('./ideas/MapScreen'));
// The learning screens come with their module, loaded once one is opened.
const Learn = lazy(() => import('./learn/Learn'));
// The lessons come with their edition's content, loaded once one is opened.
const LessonScreen = lazy(() => import('./lessons/LessonScreen'));
const NO_ENTRY: HeldEntry = { restore: () => {}, remove: () => Promise.resolve() };

// The content this build ships: the topics with their rules, and the
// practice sample.
export const CORRECTOR_CATALOGUE: PlaceCatalogue = {
  lessonsOf: lessonsOfTopic,
  practiceExercises: sampleExerciseCount,
};

// A page taken from one of these screens replaces it: going back from the
// new page's reading returns to where the exercise was chosen.
// A notice's action that opens a topic: this prefix and the topic id.
const THEME_ACTION = 'theme/';

const REPLACED_BY_TAKEN_PAGE: ReadonlySet<string> = new Set(['practice', 'exercise', 'discover', 'page']);

export interface CorrectorRootProps {
  invoke?: Invoke;
  listen?: ListenProgress;
  listenCopyOpened?: ListenCopyOpened;
  history?: PlaceHistory;
  images?: ImagePlatform;
  catalogue?: PlaceCatalogue;
  now?: () => number;
  // Where the page runs as a tab of the live session's desk; read from the
  // address when not given.
  deskTab?: DeskTabAddress | null;
}

export default function CorrectorRoot({
  invoke: givenInvoke = invokeCommand,
  listen = listenProgress,
  listenCopyOpened = listenCopies,
  history: givenHistory,
  images = browserImages,
  catalogue = CORRECTOR_CATALOGUE,
  now = Date.now,
  deskTab: givenDeskTab,
}: CorrectorRootProps) {
  useAppearance();
  const { deskTab, tabEnd } = useDeskTab(givenDeskTab);
  // In a desk tab every command in flight is work the desk may wait for.
  const invoke = useMemo<Invoke>(
    () => (tabEnd === null ? givenInvoke : (name, ...args) => tabEnd.reports.hold(givenInvoke(name, ...args))),
    [tabEnd, givenInvoke],
  );
  // Shut until the account's status says whether the pages can be listed.
  const [pageIndex] = useState(() => new PageIndex(() => invoke('list_page_markings', {}), false));
  const [notices] = useState(() => new NoticeStore(now));
  const [updates] = useState(() => new Updates({ invoke, notices, now }));
  const [pages, setPages] = useState<readonly PageSummary[]>([]);
  const [keeping, setKeeping] = useState<KeepingState | null>(null);
  const [keptInSeconds, setKeptInSeconds] = useState<number | null>(null);
  const [learningHelp, setLearningHelpState] = useState(readLearningHelp);
  // A tab of the live-session desk shows no film.
  const [introShown, setIntroShown] = useState(() => deskTab === null && readIntroDue());
  const viewport = useViewportWidth(deskTab !== null && window.parent !== window ? window.parent : window);
  const coarsePointer = useMedia('(pointer: coarse)');
  const reducedMotion = useMedia('(prefers-reduced-motion: reduce)');

  const scroller = useRef<HTMLDivElement>(null);

  useEffect(() => {
    document.documentElement.lang = pageLanguage();
    document.title = 'Kelvra';
  }, []);

  const { startup, retrying, openedInSeconds, platform, retry } = useStartup(invoke, now);
  const storeStatus = startStatusOf(startup);
  const storeReady = storeStatus === 'ready';
  const { account, copyOffer, setCopyOffer, emailNeeded, setEmailNeeded, takeAccountStatus, touchAccount } = useAccountStatus(
    storeReady,
    invoke,
    pageIndex,
    notices,
    now,
  );
  const status = storeStatus === 'ready' && account === null ? 'opening' : storeStatus;
  const signIn = account !== null && needsSignIn(account);
  const ready = status === 'ready' && !signIn;
  const wide = viewport >= WIDE_MIN_WIDTH;

  // Newer versions are asked about only once the store opened, and by the
  // window itself: a desk tab shares its notices and shows no column.
  useEffect(() => (storeReady && deskTab === null ? updates.watch() : undefined), [storeReady, deskTab, updates]);

  const { navigation, place, navigationReady, go_to, go_back, go_home } = usePlaceNavigation(givenHistory, deskTab, catalogue, scroller);

  // The page list is loaded as soon as the store is ready and kept fresh
  // for the column's count and recent pages.
  useEffect(() => {
    if (!ready) return undefined;
    const listed = () => {
      setPages(pageIndex.pages);
      // Rules added to a topic the student worked in are news.
      if (pageIndex.loaded && deskTab === null) notices.add(lessonNotices(pageIndex.pages, now()));
    };
    const stop = pageIndex.subscribe(listed);
    // The listing asked for as the store opened may have settled already.
    if (pageIndex.loaded) listed();
    return stop;
  }, [ready, pageIndex, notices, now, deskTab]);

  // A copy the program was opened with is restored into the open store: the
  // signed-in account's, or without a service the device's own.
  // Once there is a copy to restore, offering to restore one is moot.
  const goRestoreOpenedCopy = useCallback(
    (destination: Destination) => {
      dismissCopyOffer();
      setCopyOffer(false);
      go_to(destination);
    },
    [go_to],
  );
  useOpenedCopies(ready, invoke, listenCopyOpened, goRestoreOpenedCopy);

  // A file dragged over the window is never opened by the browser in place
  // of the interface.
  useEffect(() => {
    const keepFiles = (event: DragEvent) => {
      if (event.dataTransfer && Array.from(event.dataTransfer.types ?? []).includes('Files')) event.preventDefault();
    };
    window.addEventListener('dragover', keepFiles);
    window.addEventListener('drop', keepFiles);
    return () => {
      window.removeEventListener('dragover', keepFiles);
      window.removeEventListener('drop', keepFiles);
    };
  }, []);

  // In a desk tab, the desk hears where the tab goes and may send it back.
  useDeskTabLink(tabEnd, place, ready, go_back, scroller, pageIndex);

  const canFocus = focusAllowed(place, wide, coarsePointer);
  const { focus, setFocusOn } = useFocusMode(canFocus);

  // The focus follows each move, and the window's title the screen shown.
  const mainRef = useRef<HTMLElement | null>(null);
  const focusMemory = useMemo(() => new FocusMemory(() => mainRef.current), []);
  useEffect(() => {
    const main = mainRef.current;
    if (!main) return undefined;
    const pressed = (event: Event) => focusMemory.press(event.target);
    // Escape may leave a view; any other key is typing where the focus is.
    const keyed = (event: KeyboardEvent) => {
      if (event.key === 'Escape') focusMemory.press(event.target);
      else focusMemory.interrupt();
    };
    const drawn = () => {
      focusMemory.settle();
      const heading = screenHeading(main);
      titleFromHeading(heading ? headingText(heading) : '');
    };
    window.addEventListener('click', pressed, true);
    window.addEventListener('keydown', keyed, true);
    const observer = new MutationObserver(drawn);
    observer.observe(main, { childList: true, subtree: true, characterData: true });
    drawn();
    return () => {
      window.removeEventListener('click', pressed, true);
      window.removeEventListener('keydown', keyed, true);
      observer.disconnect();
      titleFromHeading('');
    };
  }, [focusMemory]);
  const placeShown = useRef<Place | null>(null);
  useEffect(() => {
    const from = placeShown.current;
    placeShown.current = place;
    if (from !== null && from !== place) focusMemory.moved(from, place);
  }, [place, focusMemory]);

  const takePage = useCallback(
    (file: File, source: TakingSource, takenFor: TakenFor = {}) => {
      const from = navigation.current?.place.screen ?? 'home';
      const locale = currentLocale();
      void takePageRoad(
        {
          file,
          origin: originOf(source, platform.desktop),
          title: () => pageTitle(LOCALES[locale].language, new Date(now())),
          notation: notationOf(locale),
        },
        { platform: images, invoke, now },
        setKeeping,
        (taken) => {
          setKeptInSeconds(taken.elapsedMs / 1000);
          pageIndex.invalidate();
          recordAssociations(taken.notebookId, takenFor);
          go_to({ screen: 'reading', notebookId: taken.notebookId }, REPLACED_BY_TAKEN_PAGE.has(from));
        },
      );
    },
    [platform.desktop, now, images, invoke, pageIndex, go_to],
  );

  const holdIntroEntry = useCallback(
    (onBack: () => void): HeldEntry => navigation.current?.holdEntry('intro', onBack) ?? NO_ENTRY,
    [],
  );
  const holdEntryPanel = useCallback(
    (onBack: () => void): HeldEntry => navigation.current?.holdEntry('entry', onBack) ?? NO_ENTRY,
    [],
  );
  const showIntro = useCallback(() => {
    if (deskTab === null) setIntroShown(true);
  }, [deskTab]);

  const onNotice = useCallback(
    (notice: Notice) => {
      if (notice.action.to === 'notebook' && navigation.current?.place.screen !== 'notebook') go_to({ screen: 'notebook' });
      if (notice.action.to === 'update') void updates.act();
      const to = notice.action.to;
      if (typeof to === 'string' && to.startsWith(THEME_ACTION) && topicById(to.slice(THEME_ACTION.length)) !== undefined) {
        go_to({ screen: 'theme', theme: to.slice(THEME_ACTION.length) });
      }
    },
    [go_to, updates],
  );

  const shell = useMemo<CorrectorShell>(
    () => ({
      place,
      go_to,
      go_back,
      go_home,
      wide,
      desktop: platform.desktop,
      phone: platform.phone,
      coarsePointer,
      reducedMotion,
      debug: startup?.debug === true,
      openedInSeconds,
      keptInSeconds,
      learningHelp,
      setLearningHelp: (on: boolean) => {
        writeLocalValue(KEYS.learningHelp, on ? '1' : '0');
        setLearningHelpState(on);
      },
      pageIndex,
      notices,
      actOnNotice: onNotice,
      invoke,
      keeping,
      clearKeeping: () => setKeeping(null),
      takePage,
      focus,
      setFocus: (on: boolean) => setFocusOn(on && canFocus),
      account: account ?? NO_SERVICE,
      takeAccountStatus,
      deskTab: deskTab?.tab ?? null,
      showIntro,
      updates,
      tabReports: tabEnd?.reports ?? null,
    }),
    [
      place, go_to, go_back, go_home, wide, platform, coarsePointer, reducedMotion, startup, openedInSeconds,
      keptInSeconds, learningHelp, pageIndex, notices, onNotice, invoke, keeping, takePage, focus, canFocus, account,
      takeAccountStatus, deskTab, updates, tabEnd,
      showIntro,
    ],
  );

  // The live session needs a signed-in account, and a desk tab holds none.
  const liveOpen = account?.signedIn === true && deskTab === null && !emailNeeded;
  const shown = chooseScreen({ status, keeping: keeping !== null, wide, place, signIn, emailNeeded, copyOffer, liveOpen });
  // Once shown, the live session stays mounted under the other screens, so
  // a running session survives navigation; another account starts afresh.
  const liveAccount = liveOpen ? (account?.account ?? '') : null;
  const [liveKeptFor, setLiveKeptFor] = useState<string | null>(null);
  useEffect(() => {
    if (shown === 'live' && liveAccount !== null) setLiveKeptFor(liveAccount);
  }, [shown, liveAccount]);
  const liveKept = liveAccount !== null && (liveKeptFor === liveAccount || shown === 'live');
  const liveHolder = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (liveHolder.current) liveHolder.current.inert = shown !== 'live';
  });
  const screen = (() => {
    switch (shown) {
      case 'opening':
        return <OpeningScreen />;
      case 'email':
        return (
          <EmailScreen
            invoke={invoke}
            onConfirmed={() => (setEmailNeeded(false), touchAccount())}
            onLeave={() => void signOut({ invoke, takeAccountStatus })}
          />
        );
      case 'copyOffer':
        return <CopyOfferScreen onDone={() => setCopyOffer(false)} />;
      case 'signIn':
        return (
          <SignInScreen
            invoke={invoke}
            onEntered={(entered) => (takeAccountStatus(entered), go_to({ screen: 'home' }, true))}
            onOpenHelp={(destination) => go_to(destination)}
          />
        );
      case 'help':
        return <HelpScreen />;
      case 'talk':
        return <TalkScreen />;
      case 'live':
        return null;
      case 'openFailed': {
        const message = startup?.error?.message;
        return <OpenFailedScreen detail={typeof message === 'string' ? message : null} retrying={retrying} onRetry={retry} />;
      }
      case 'keeping':
        return <KeepingScreen />;
      case 'pageList':
        return <PageList />;
      case 'pageHost': {
        const { notebookId } = place as { notebookId: string };
        return <PageHost key={notebookId} notebookId={notebookId} />;
      }
      case 'me':
        return <MeScreen />;
      case 'copied':
        return <CopiedScreen />;
      case 'restore':
        // Each move to restore reads the copy waiting then, afresh.
        return <RestoreScreen key={place.depth} />;
      case 'practice':
        return <PracticeScreen />;
      case 'write':
        return <WriteScreen />;
      case 'library':
        return <LibraryScreen />;
      case 'book':
        return <BookScreen key={(place as { livro: string }).livro} />;
      case 'reader': {
        const { livro, capitulo } = place as { livro: string; capitulo: string };
        return <Reader key={`${livro}/${capitulo}`} />;
      }
      case 'diary':
        return <Diary key={(place as { livro: string }).livro} />;
      case 'idea':
        return <IdeaScreen key={(place as { ideia: string }).ideia} />;
      case 'map':
        return <MapScreen key={place.depth} />;
      case 'learn':
        return <Learn place={place} />;
      case 'lesson':
        return <LessonScreen key={(place as { licao: string }).licao} />;
      case 'scene': {
        const { scene } = place as { scene: string };
        return (
          <SceneScreen
            key={scene}
            scene={scene}
            debug={shell.debug}
            signedIn={account?.signedIn === true}
            invoke={invoke}
            reducedMotion={shell.reducedMotion}
            onBack={() => shell.go_back()}
            onHome={() => shell.go_to({ screen: 'home' }, true)}
            onScene={(id) => shell.go_to({ screen: 'scene', scene: id })}
          />
        );
      }
      default:
        return <HomeScreen />;
    }
  })();

  const text = words.shellWords;

  return (
    <ShellProvider value={shell}>
      <div ref={scroller} className={cn('cx', wide && 'cx-wide', focus && 'cx-focus')}>
        {/* The help, wide, is a page of two columns of its own. */}
        {wide && ready && keeping === null && !focus && deskTab === null && place.screen !== 'help' && place.screen !== 'leitor' && place.screen !== 'mapa' && shown !== 'live' ? (
          <WideColumn viewport={viewport} coarsePointer={coarsePointer} pages={pages} notices={notices} onNotice={onNotice} />
        ) : null}
        <main ref={mainRef} className="cx-main">
          <Suspense fallback={<div className="cx-screen" aria-busy="true" />}>{screen}</Suspense>
          {liveKept ? (
            <div ref={liveHolder} className="cx-live-kept" hidden={shown !== 'live'}>
              <LiveScreen key={liveAccount} />
            </div>
          ) : null}
          {/* Drawn at the bottom corner, so it comes after the screen in the
              order of Tab too. */}
          {wide && ready && keeping === null && canFocus ? (
            <button type="button" className="cx-focus-toggle" aria-pressed={focus} onClick={() => setFocusOn(!focus)}>
              {focus ? (
                <>
                  {text.leaveFocus} <kbd>{text.focusKey}</kbd>
                </>
              ) : (
                text.focus
              )}
            </button>
          ) : null}
        </main>
        <Announcer />
        <NetworkStrip listen={listen} invoke={invoke} />
        <UpdateDialogs updates={updates} />
        {ready ? <EntryPanel hold={navigationReady ? holdEntryPanel : null} invoke={invoke} go_to={go_to} /> : null}
      </div>
      {introShown && navigationReady ? (
        <Suspense fallback={null}>
          <IntroFilm onDone={() => setIntroShown(false)} hold={holdIntroEntry} />
        </Suspense>
      ) : null}
    </ShellProvider>
  );
}
