// The wide layout's navigation column: the full side column or its narrow
// rail of icons, offering only the screens this build has.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { InlineMath } from '../../math/MathText';
import { KEYS, SIDE_WIDTH, readSideFolded, readSideWidth, writeLocalValue } from '../../storage/disk';
import words from '../../texts/corrector-words';
import { SCREENS, type Place, type Screen } from '../place';
import type { PageSummary } from '../page-index';
import type { Notice, NoticeStore } from '../notices';
import { useShell } from '../shell';
import { Bell } from './Notices';
import { UpdateRailButton, UpdateSection } from '../updates/UpdateViews';
import './shell.css';
import { isPageScreen } from './screen-choice';
import { SIDE_OPEN_MIN_WIDTH } from './viewport';
import { LearnCourses } from '../learn/SideCourses';
import { typedLineText } from '../home/row-name';
import { FoldIcon, HelpIcon, LearnIcon, LibraryIcon, LiveIcon, MeIcon, NotebookIcon, PageIcon, ProductMark, TodayIcon, UnfoldIcon } from './icons';

export type Arrangement = 'side' | 'rail';

// The page list comes newest first.
export const RECENT_PAGES_SHOWN = 4;
export const WIDTH_STEP = 16;

export const clampSideWidth = (width: number) => Math.min(SIDE_WIDTH.max, Math.max(SIDE_WIDTH.min, Math.round(width)));

// The column entry marked as the place the student is in.
const LIBRARY_SCREENS: ReadonlySet<string> = new Set(['biblioteca', 'livro', 'leitor', 'diario', 'tres-livros']);
const LESSON_SCREENS: ReadonlySet<string> = new Set(['learn', 'theme', 'discover', 'steps', 'exercise', 'licao']);

export function markedEntry(place: Place): 'home' | 'notebook' | 'me' | 'biblioteca' | 'learn' | 'help' | null {
  if (place.screen === 'home') return 'home';
  if (LIBRARY_SCREENS.has(place.screen)) return 'biblioteca';
  if (LESSON_SCREENS.has(place.screen)) return 'learn';
  if (place.screen === 'me' || place.screen === 'copied' || place.screen === 'restore') return 'me';
  // Writing to the team is a door of the help, not of Me.
  if (place.screen === 'talk') return 'help';
  if (place.screen === 'practice') return null;
  return 'notebook';
}

// Moving from one list-like screen to another replaces it, so that going
// back leaves the column's choices rather than walking through them.
const REPLACED_FROM: ReadonlySet<string> = new Set(['notebook', 'learn', 'me']);

export interface SideColumnProps {
  arrangement: Arrangement;
  width: number;
  // `done` is true once a drag or a key press settles the width.
  onWidth(width: number, done: boolean): void;
  coarsePointer: boolean;
  pages: readonly PageSummary[];
  notices: NoticeStore;
  onNotice(notice: Notice): void;
  onFold(): void;
  onUnfold(): void;
  // Laid over the screen behind a veil: any choice closes it.
  over?: boolean;
  onChosen?(): void;
}

export interface WideColumnProps {
  viewport: number;
  coarsePointer: boolean;
  pages: readonly PageSummary[];
  notices: NoticeStore;
  onNotice(notice: Notice): void;
}

// The column as the wide layout holds it: its folding and width remembered,
// and on a narrow rail the full column laid over the screen on demand.
export function WideColumn({ viewport, coarsePointer, pages, notices, onNotice }: WideColumnProps) {
  const [folded, setFolded] = useState(() => readSideFolded(coarsePointer));
  const [width, setWidth] = useState(readSideWidth);
  const [over, setOver] = useState(false);
  const arrangement: Arrangement = viewport < SIDE_OPEN_MIN_WIDTH || folded ? 'rail' : 'side';

  // The column laid over the screen belongs to the rail.
  useEffect(() => {
    if (arrangement !== 'rail') setOver(false);
  }, [arrangement]);
  useEffect(() => {
    if (!over) return undefined;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') setOver(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [over]);

  const storeFolded = (next: boolean) => {
    setFolded(next);
    writeLocalValue(KEYS.sideFolded, next ? '1' : '0');
  };
  const shared = {
    width,
    onWidth: (next: number, done: boolean) => {
      setWidth(next);
      if (done) writeLocalValue(KEYS.sideWidth, String(next));
    },
    coarsePointer,
    pages,
    notices,
    onNotice,
    onFold: () => storeFolded(true),
    onUnfold: () => (viewport >= SIDE_OPEN_MIN_WIDTH ? storeFolded(false) : setOver(true)),
  };
  return (
    <>
      <SideColumn arrangement={arrangement} {...shared} />
      {over ? (
        <>
          <div className="cx-veil" onClick={() => setOver(false)} />
          <SideColumn {...shared} arrangement="side" over onChosen={() => setOver(false)} onFold={() => setOver(false)} />
        </>
      ) : null}
    </>
  );
}

export function SideColumn(props: SideColumnProps) {
  const { arrangement, width, coarsePointer, pages, over = false } = props;
  const shell = useShell();
  const { place } = shell;
  const text = words.shellWords;
  const marked = markedEntry(place);
  const rail = arrangement === 'rail';

  const chosen = (move: () => void) => () => {
    move();
    props.onChosen?.();
  };
  const toNotebook = () => {
    if (place.screen === 'notebook') return;
    shell.go_to({ screen: 'notebook' }, REPLACED_FROM.has(place.screen));
  };
  const toLibrary = () => {
    if (place.screen === 'biblioteca') return;
    shell.go_to({ screen: 'biblioteca' }, REPLACED_FROM.has(place.screen));
  };
  // "Learn" does nothing on any learn screen; a course, on its own.
  const toLearn = (domain?: string) => {
    if (place.screen === 'learn' && (domain === undefined || place.domain === domain)) return;
    shell.go_to(domain === undefined ? { screen: 'learn' } : { screen: 'learn', domain }, REPLACED_FROM.has(place.screen));
  };
  const toMe = () => {
    if (place.screen === 'me') return;
    shell.go_to({ screen: 'me' }, REPLACED_FROM.has(place.screen));
  };
  const toPage = (notebookId: string) => {
    if (place.screen === 'page' && place.notebookId === notebookId) return;
    shell.go_to({ screen: 'page', notebookId });
  };

  const entries: Array<{ screen: Screen; label: string; icon: ReactNode; act: () => void; extra?: string }> = [
    // The live session needs the account: without one it is not offered.
    ...(shell.account.signedIn
      ? [{ screen: 'live' as const, label: words.liveWords.entry, icon: <LiveIcon />, act: () => shell.go_to({ screen: 'live' }) }]
      : []),
    { screen: 'home' as const, label: text.today, icon: <TodayIcon />, act: shell.go_home },
    {
      screen: 'notebook' as const,
      label: text.notebook,
      icon: <NotebookIcon />,
      act: toNotebook,
      extra: pages.length > 0 ? String(pages.length) : undefined,
    },
    { screen: 'learn' as const, label: words.learnWords.learn, icon: <LearnIcon />, act: () => toLearn() },
    { screen: 'biblioteca' as const, label: text.library, icon: <LibraryIcon />, act: toLibrary },
    // The help always opens as a step of its own.
    { screen: 'help' as const, label: words.helpWords.help, icon: <HelpIcon />, act: () => shell.go_to({ screen: 'help' }) },
  ].filter((entry) => Object.hasOwn(SCREENS, entry.screen));

  const shownPage = isPageScreen(place.screen) ? (place as { notebookId: string }).notebookId : null;
  const className = ['cx-side', rail ? 'cx-rail' : 'cx-side-full', over ? 'cx-side-over' : ''].filter(Boolean).join(' ');
  const style = rail ? { width: coarsePointer ? 84 : 76 } : { width };

  return (
    <nav className={className} aria-label={text.places} style={style}>
      <div className="cx-side-top">
        <ProductMark />
        {rail ? (
          <button type="button" className="cx-side-fold" aria-label={text.unfoldColumn} title={text.unfoldColumn} onClick={props.onUnfold}>
            <UnfoldIcon />
          </button>
        ) : (
          <button type="button" className="cx-side-fold" aria-label={text.foldColumn} title={text.foldColumn} onClick={props.onFold}>
            <FoldIcon />
          </button>
        )}
      </div>
      <ul className="cx-side-places">
        {entries.map((entry) => (
          <li key={entry.screen}>
            <button
              type="button"
              className="cx-side-item"
              aria-current={marked === entry.screen ? 'page' : undefined}
              aria-label={rail && entry.extra ? `${entry.label} ${entry.extra}` : rail ? entry.label : undefined}
              title={rail ? entry.label : undefined}
              onClick={chosen(entry.act)}
            >
              {entry.icon}
              {rail ? null : <span className="cx-side-label">{entry.label}</span>}
              {entry.extra !== undefined ? <span className="cx-side-count">{entry.extra}</span> : null}
            </button>
            {entry.screen === 'learn' && !rail ? <LearnCourses pages={pages} onCourse={(domain) => chosen(() => toLearn(domain))()} /> : null}
          </li>
        ))}
      </ul>
      {!rail && pages.length > 0 ? (
        <section className="cx-side-recent" aria-label={text.recentPages}>
          <h2 className="cx-side-heading">{text.recentPages}</h2>
          <ul>
            {pages.slice(0, RECENT_PAGES_SHOWN).map((page) => (
              <li key={page.notebookId}>
                <button
                  type="button"
                  className="cx-side-page"
                  aria-current={shownPage === page.notebookId ? 'page' : undefined}
                  aria-label={page.firstLine !== '' ? typedLineText(page.firstLine, page.notation || null) : undefined}
                  onClick={chosen(() => toPage(page.notebookId))}
                >
                  <PageIcon />
                  <span className="cx-side-page-line">
                    {page.firstLine !== '' ? (
                      <InlineMath text={page.firstLine} notation={page.notation} slashRaised />
                    ) : (
                      `${page.thumbnailAssetId !== null ? text.photographed : text.written} · ${words.dayOf(page.updatedAt)}`
                    )}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {rail ? <UpdateRailButton updates={shell.updates} /> : <UpdateSection updates={shell.updates} />}
      <ul className="cx-side-places">
        <li>
          <button
            type="button"
            className="cx-side-item"
            aria-current={marked === 'me' ? 'page' : undefined}
            aria-label={rail ? text.me : undefined}
            title={rail ? text.me : undefined}
            onClick={chosen(toMe)}
          >
            <MeIcon />
            {rail ? null : <span className="cx-side-label">{text.me}</span>}
          </button>
        </li>
      </ul>
      <div className="cx-side-bottom">
        <Bell store={props.notices} onAct={(notice) => {
            props.onNotice(notice);
            props.onChosen?.();
          }} compact={rail} />
      </div>
      {rail ? null : <WidthHandle width={width} onWidth={props.onWidth} />}
    </nav>
  );
}

function WidthHandle({ width, onWidth }: { width: number; onWidth(width: number, done: boolean): void }) {
  const drag = useRef<{ x: number; width: number; latest: number } | null>(null);
  const text = words.shellWords;

  const onKeyDown = (event: KeyboardEvent) => {
    const next =
      event.key === 'ArrowLeft'
        ? width - WIDTH_STEP
        : event.key === 'ArrowRight'
          ? width + WIDTH_STEP
          : event.key === 'Home'
            ? SIDE_WIDTH.min
            : event.key === 'End'
              ? SIDE_WIDTH.max
              : null;
    if (next === null) return;
    event.preventDefault();
    onWidth(clampSideWidth(next), true);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    drag.current = { x: event.clientX, width, latest: width };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent) => {
    if (!drag.current) return;
    drag.current.latest = clampSideWidth(drag.current.width + event.clientX - drag.current.x);
    onWidth(drag.current.latest, false);
  };
  const onPointerUp = () => {
    if (!drag.current) return;
    onWidth(drag.current.latest, true);
    drag.current = null;
  };
  return (
    <div
      className="cx-side-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label={text.columnWidth}
      aria-valuemin={SIDE_WIDTH.min}
      aria-valuemax={SIDE_WIDTH.max}
      aria-valuenow={width}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
    />
  );
}
