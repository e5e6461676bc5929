// The marked page: heading, strip, exercise list and every line with its mark.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { NotationProvider, SegmentsText } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipWordsFor } from '../../texts/slips';
import { Button } from '../../ui/button';
import type { MarkingWords } from '../../texts/corrector/marking';
import { useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import { exerciseList, pageHeading, pageStrip, type ExerciseEntry, type Heading, type PageStrip } from './heading';
import { MarkedRow, type RowActions } from './MarkedRow';
import { rowActions } from './row-actions';
import { VerdictCard } from '../lines/VerdictCard';
import type { MarkedRow as Row } from './rows';
import { exerciseName, exercisesWithLines } from './numbering';
import type { Marking, MarkedExercise } from './record';
import { pageRows, type ExerciseRows } from './rows';
import { solveStatement } from './solve';
import { tabRowsOf } from './tab-rows';
import { useLitLine } from '../live/LitLine';
import './marking.css';

export interface MarkedPageProps {
  notebookId: string;
  marking: Marking;
  // While the marks are revealed: how many lines (over all exercises, in
  // order) are shown so far. Null shows the whole page.
  revealed: number | null;
  // The photograph with its pins, drawn by the page host for a photographed page.
  photo?: ReactNode;
  // The page menu, drawn by the page host.
  menu?: ReactNode;
  // Correcting mode: every line that can be read again gets a pencil.
  correcting?: boolean;
  onCorrectingDone?: () => void;
  // A written page's ruled sheet, drawn by the page host in place of the lines.
  sheet?: ReactNode;
}

// How the page came to be, for the wide pane's eyebrow.
export function paneEyebrow(marking: Marking, w: MarkingWords): string {
  if (marking.image !== null || marking.pageVersionId !== null) return w.photographed;
  const first = marking.rows[0];
  if (first && (first.ink !== null || first.drawing !== null)) return w.writtenByHand;
  return w.typedOnKeyboard;
}

interface PageModel {
  heading: Heading;
  strip: PageStrip;
  list: ExerciseEntry[];
  exercises: ExerciseRows[];
  total: number;
}

// A line wider than its row is set smaller, by up to two steps. Rows are
// measured as they come into view: a long page is laid out only where it is
// seen (an off-screen row waits, see marking.css), and all widths of the rows
// that came into view are read before any class is written, so each batch
// costs one layout per step rather than one per line.
function fitLongLines(texts: HTMLElement[]): void {
  let overflowing = texts.filter((text) => !text.classList.contains('cx-fit-2'));
  for (const step of ['cx-fit-1', 'cx-fit-2']) {
    overflowing = overflowing.filter((text) => text.scrollWidth > text.clientWidth);
    for (const text of overflowing) text.classList.add(step);
  }
}

const textsOf = (row: Element) => [...row.querySelectorAll<HTMLElement>('.cx-mk-text')];

function fitLongLinesWhenSeen(within: HTMLElement | null): () => void {
  if (!within) return () => {};
  const rows = within.querySelectorAll('.cx-mk-row');
  if (typeof IntersectionObserver === 'undefined') {
    fitLongLines([...rows].flatMap(textsOf));
    return () => {};
  }
  const observer = new IntersectionObserver((entries) => {
    fitLongLines(entries.filter((entry) => entry.isIntersecting).flatMap((entry) => textsOf(entry.target)));
  });
  rows.forEach((row) => observer.observe(row));
  return () => observer.disconnect();
}

// The first frame of a page draws the rows in view; those below join soon
// after. Chromium lays out rows kept by content-visibility: auto as far as one
// and a half screens below the view, and on a page of tall rows that is
// several times the rows in view; a row costs about a millisecond to lay out.
// So the rows in view are found by laying them out while the page is
// committed, a few at a time, until one reaches the bottom of the view, and
// what lies below keeps its place undrawn until the first frame is painted
// and the page is idle: the rest of the exercise that reaches the bottom row
// by row, and each later exercise as a whole, which spares styling its rows
// and giving each a layer of its own to paint. Where the lines start is
// known only once the page is laid out, so the first batch fills half the
// view with rows of a typical height; later batches are sized by the rows
// laid out so far. Each batch is a layout of its own.
const TYPICAL_ROW_PX = 72;
// The height a row is taken for until it is laid out (see marking.css).
const UNDRAWN_ROW_PX = 36;
const HELD = 'cx-mk-held';
const LAID_OUT = 'cx-mk-laid-out';
const SHOWN = 'cx-mk-row-shown';

function holdRowsBelowView(lines: HTMLElement): () => void {
  if (typeof requestAnimationFrame !== 'function') return () => {};
  const exercises = [...lines.querySelectorAll<HTMLElement>(':scope > .cx-exercise')];
  const rowsOf = exercises.map((exercise) => [...exercise.querySelectorAll<HTMLElement>('.cx-mk-row')]);
  const view = window.innerHeight;
  exercises.forEach((exercise, e) => {
    exercise.style.containIntrinsicBlockSize = `auto ${rowsOf[e].length * UNDRAWN_ROW_PX}px`;
    exercise.classList.add(HELD);
  });
  const drawExercise = (exercise: HTMLElement) => {
    exercise.classList.remove(HELD);
    exercise.style.containIntrinsicBlockSize = '';
  };
  let heldExercises = exercises;
  const heldRows: HTMLElement[] = [];
  let top: number | null = null;
  let bottom = 0;
  let laidOut = 0;
  let batch = Math.ceil(view / 2 / TYPICAL_ROW_PX);
  // Each exercise down to the one that reaches the bottom is drawn, its rows
  // held until a batch shows them.
  for (const [e, exercise] of exercises.entries()) {
    if (batch === 0) break;
    heldExercises = exercises.slice(e + 1);
    drawExercise(exercise);
    const rows = rowsOf[e];
    for (const row of rows) row.classList.add(HELD);
    let shown = 0;
    while (shown < rows.length && batch > 0) {
      const added = rows.slice(shown, shown + batch);
      for (const row of added) row.classList.replace(HELD, SHOWN);
      shown += added.length;
      laidOut += added.length;
      top ??= lines.getBoundingClientRect().top;
      bottom = rows[shown - 1].getBoundingClientRect().bottom;
      // One row more than the rows so far say: a layout for a last row costs
      // more than laying out one row too many.
      batch = bottom < view ? Math.ceil((view - bottom) / Math.max(1, (bottom - top) / laidOut)) + 1 : 0;
    }
    heldRows.push(...rows.slice(shown));
  }
  const release = () => {
    for (const row of heldRows) row.classList.remove(HELD);
    heldExercises.forEach(drawExercise);
  };
  let cancelRelease = () => {};
  const frame = requestAnimationFrame(() => {
    cancelRelease = whenIdle(release);
  });
  return () => {
    cancelAnimationFrame(frame);
    cancelRelease();
    release();
  };
}

// Releasing what was held lays out the rows near the view, a frame of its
// own that costs about what the first one did. Run as soon as the first frame
// is painted, it asks for that frame at once, and the browser may draw it
// ahead of work already waiting on the first; so it waits until the page is
// idle, and no longer than a few frames.
const RELEASE_WITHIN_MS = 100;

function whenIdle(work: () => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback(work, { timeout: RELEASE_WITHIN_MS });
    const cancel = cancelIdleCallback;
    return () => cancel(id);
  }
  const id = setTimeout(work, 0);
  return () => clearTimeout(id);
}

function Tick() {
  return (
    <svg className="cx-tick" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M4 13.5l5 5L20 6.5" />
    </svg>
  );
}

function PageHeading({ heading, eyebrow }: { heading: Heading; eyebrow: string | null }) {
  return (
    <header className="cx-heading">
      {eyebrow && <p className="cx-mk-eyebrow">{eyebrow}</p>}
      <h1 className="cx-mk-title">
        {heading.title}
        {heading.tick && <Tick />}
      </h1>
      {heading.explanation.length > 0 && (
        <p className="cx-explanation">
          <SegmentsText parts={heading.explanation} />
        </p>
      )}
      {heading.quiet && <p className="cx-quiet">{heading.quiet}</p>}
    </header>
  );
}

function Strip({ strip }: { strip: PageStrip }) {
  return (
    <div className="cx-page-strip">
      <div className="cx-mk-strip" aria-hidden="true">
        {strip.segments.map((segment, i) => (
          <span key={i} className={segment.className} style={{ flexGrow: segment.length }} />
        ))}
      </div>
      {strip.counts && <p className="cx-strip-counts">{strip.counts}</p>}
    </div>
  );
}

function Statement({ exercise, notation, w }: { exercise: MarkedExercise; notation: string; w: MarkingWords }) {
  const shell = useShell();
  const [state, setState] = useState<'idle' | 'busy' | 'failed'>('idle');
  if (!exercise.statement?.solvable) return <p className="cx-note cx-statement-note">{w.cantSolveYet}</p>;
  const solve = async () => {
    setState('busy');
    const notebookId = await solveStatement(
      shell.invoke,
      notation,
      exercise.lines.map((line) => line.text),
    );
    if (notebookId === null) {
      setState('failed');
      return;
    }
    shell.pageIndex.invalidate();
    shell.go_to({ screen: 'write', notebookId });
  };
  return (
    <div className="cx-statement-actions">
      <Button busy={state === 'busy'} onClick={() => void solve()}>
        {w.solveWithMe}
      </Button>
      {state === 'failed' && <p className="cx-note" role="alert">{w.solveFailed}</p>}
    </div>
  );
}

export function MarkedPage({ notebookId, marking, revealed, photo, menu, correcting = false, onCorrectingDone, sheet }: MarkedPageProps) {
  const shell = useShell();
  const w = words.markingWords;
  const lw = words.linesWords;
  const actionWords = useMemo(
    () => ({ seeWhy: lw.seeWhy, seeHowIRead: lw.seeHowIRead, openSteps: lw.openSteps, pencil: lw.pencil }),
    [lw],
  );
  const { go_to } = shell;
  // The row actions, fixed for a marking so the rows stay memoised.
  const actionsOf = useMemo(() => {
    const slips = slipWordsFor(wordTableOf(currentLocale()));
    const cache = new Map<string, RowActions | undefined>();
    return (row: Row): RowActions | undefined => {
      const key = `${row.exercise}:${row.index}:${correcting}:${row.flags.explain}:${row.flags.opens}:${row.flags.unsure}`;
      if (cache.has(key)) return cache.get(key);
      const value = rowActions(row, { marking, notebookId, correcting, words: lw, slips, go_to });
      cache.set(key, value);
      return value;
    };
  }, [marking, notebookId, correcting, lw, go_to]);
  const model = useMemo((): PageModel => {
    const slips = slipWordsFor(wordTableOf(currentLocale()));
    return {
      heading: pageHeading(marking, w, slips),
      strip: pageStrip(marking, w),
      list: exerciseList(marking, w),
      exercises: pageRows(marking, w, slips, shell.learningHelp),
      total: marking.exercises.reduce((n, e) => n + e.lines.length, 0),
    };
  }, [marking, w, shell.learningHelp]);
  // Set on the lines as they are first committed, before the first frame.
  const release = useRef<() => void>(() => {});
  const holdBack = useCallback((lines: HTMLDivElement | null) => {
    release.current();
    release.current = lines ? holdRowsBelowView(lines) : () => {};
  }, []);
  const heads = useRef(new Map<number, HTMLElement>());
  const section = useRef<HTMLElement>(null);
  // Watched as the rows are committed, so that the first frame that draws
  // them also tells which are in view. An ordinary effect runs only after
  // that frame is painted, and a watch started then asks for a frame of its
  // own.
  useLayoutEffect(() => fitLongLinesWhenSeen(section.current), [model, revealed, shell.wide]);
  const several = exercisesWithLines(marking).length > 1;
  const complete = revealed === null || revealed >= model.total;

  // In a desk tab the desk hears the rows as they are revealed, and may
  // light one of them (by its position on the page).
  const reports = shell.tabReports ?? null;
  const { lit, unlight } = useLitLine(reports);
  useEffect(() => {
    if (reports) reports.rows(tabRowsOf(model.exercises, revealed));
  }, [reports, model, revealed]);
  const notation = marking.notation || null;

  const choose = (exercise: number) => {
    const head = heads.current.get(exercise);
    // Rows not yet drawn are taken for 36px, and rows with notes are taller:
    // drawn on the way, they would push the heading away from where the jump
    // put it. So every row is laid out before the jump, once for the page.
    head?.closest('.cx-lines')?.classList.add(LAID_OUT);
    head?.scrollIntoView?.({ block: 'start', behavior: shell.reducedMotion ? 'auto' : 'smooth' });
    head?.focus({ preventScroll: true });
  };

  const lines = model.exercises.map(({ exercise, blocks }) => {
    const source = marking.exercises[exercise];
    if (source.lines.length === 0) return null;
    const shownBlocks = blocks
      .map((block) => ({ ...block, rows: revealed === null ? block.rows : block.rows.filter((r) => r.position < revealed) }))
      .filter((block) => block.rows.length > 0);
    if (shownBlocks.length === 0) return null;
    return (
      <section key={exercise} className="cx-exercise">
        {several && (
          <h2
            className="cx-exercise-head"
            tabIndex={-1}
            ref={(node) => {
              if (node) heads.current.set(exercise, node);
              else heads.current.delete(exercise);
            }}
          >
            {source.label.trim() || exerciseName(marking, exercise, w).name}
          </h2>
        )}
        {shownBlocks.map((block, b) => {
          const rows = block.rows.flatMap((row) => [
            ...(row.step ? [<li key={`step-${row.index}`} className="cx-step-head">{row.step}</li>] : []),
            <MarkedRow
              key={row.index}
              row={row}
              notation={notation}
              words={w}
              actions={complete ? actionsOf(row) : undefined}
              actionWords={actionWords}
              lit={lit === row.position}
              onUnlight={unlight}
            />,
          ]);
          return block.aside ? (
            <div key={b} className="cx-aside">
              <p className="cx-aside-label">{w.asideLabel}</p>
              <ol className="cx-mk-rows">{rows}</ol>
            </div>
          ) : (
            <ol key={b} className="cx-mk-rows">
              {rows}
            </ol>
          );
        })}
        {source.statement && complete && <Statement exercise={source} notation={marking.notation} w={w} />}
      </section>
    );
  });

  const main = (
    <div className="cx-marked-main">
      {complete && <PageHeading heading={model.heading} eyebrow={shell.wide ? null : model.heading.eyebrow} />}
      {complete && <Strip strip={model.strip} />}
      {correcting && (
        <div className="cx-correcting-hint" role="status">
          <p>{shell.phone ? lw.correctingHintTouch : lw.correctingHint}</p>
          <Button variant="outline" onClick={onCorrectingDone}>
            {lw.done}
          </Button>
        </div>
      )}
      {!shell.wide && photo}
      {complete && model.list.length > 0 && (
        <nav className="cx-exercise-list" aria-label={w.exercisesLabel}>
          <ul>
            {model.list.map((entry) => (
              <li key={entry.exercise}>
                <button type="button" className="cx-exercise-entry" onClick={() => choose(entry.exercise)}>
                  <span className={`cx-mk-dot${entry.mark ? ` cx-mk-${entry.mark}` : ''}`} aria-hidden="true" />
                  <span className="cx-exercise-name">{entry.name}</span>
                  <span className="cx-exercise-state">{entry.state}</span>
                </button>
              </li>
            ))}
          </ul>
        </nav>
      )}
      <div className="cx-lines" ref={holdBack}>
        {sheet ?? lines}
      </div>
    </div>
  );

  return (
    <NotationProvider notation={notation}>
      <section ref={section} className={shell.wide ? 'cx-marked cx-marked-wide' : 'cx-marked'} data-notebook={notebookId}>
        {shell.wide ? (
          <>
            <div className="cx-pane-head">
              <p className="cx-mk-eyebrow">{paneEyebrow(marking, w)}</p>
              <div className="cx-pane-actions">
                {menu}
              </div>
            </div>
            <div className={sheet ? 'cx-pane cx-pane-sheet' : 'cx-pane'}>
              {main}
              <aside className="cx-marked-side">
                {photo}
                {photo && marking.image && (
                  <button type="button" className="cx-mk-link" onClick={() => shell.go_to({ screen: 'photo', notebookId })}>
                    {w.seeWholePhotograph}
                  </button>
                )}
                {complete && shell.learningHelp && <VerdictCard notebookId={notebookId} marking={marking} />}
              </aside>
            </div>
          </>
        ) : (
          <>
            <BackBar actions={menu} />
            {main}
          </>
        )}
      </section>
    </NotationProvider>
  );
}
