// The ruled sheet (wide layout, and inside a written page's view): rows 88
// pixels high, each with its own strokes, typed text or drawing. When the pen
// rests every changed row is read; the kept rows are then sent as the page.
import { useEffect, useMemo, useReducer, useRef, useState, type KeyboardEvent } from 'react';
import { useShell } from '../../shell';
import { InlineMath } from '../../../math/MathText';
import { Button } from '../../../ui/button';
import words from '../../../texts/corrector-words';
import { marksOfWrittenRows, sheetTabRows, type KeptRowMarks } from './kept-rows';
import { MarginNote } from './MarginNote';
import { useActionsOf } from './KeptMark';
import type { TypedPage } from '../typed-page';
import type { DrawnStroke } from './ink-record';
import { needsReading, readHandArgs, ReadingPass } from './reading-pass';
import { handFailureText } from './hand-errors';
import {
  emptyRow,
  forgetSheet,
  keptLines,
  keptRowsDiffer,
  recallSheet,
  rememberSheet,
  ROW_HEIGHT,
  rowAfterReading,
  rowOfStroke,
  rowReadingStrokes,
  rowKeeps,
  sheetRowsFor,
  axesRowOver,
  sheetAxes,
  withAxesStrokes,
  type SheetRow,
} from './sheet';
import { AxesGrid, axesFor } from './AxesGrid';
import { drawingAsked, exerciseOfLink } from '../../practice/choice';
import { HandSurface } from './HandSurface';
import { PenTools } from './PenTools';
import { usePenTools } from './use-pen-tools';
import { UnlightButton, unlightOnEscape, useLitLine } from '../../live/LitLine';
import './hand.css';
import { LostRootNote, lostRootOf } from '../LostRootNote';

// Empty rows kept below the writing, so there is always room to go on.
const ROWS_BELOW = 4;
const MIN_ROWS = 8;
const SHEET_WIDTH = 720;
// Leaving the sheet lets a reading under way finish, or a save.
export const LEAVE_WAIT_MS = { reading: 4_000, saving: 2_000 } as const;

const realTimer = {
  set: (run: () => void, ms: number) => setTimeout(run, ms),
  clear: (handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

// The last row anything is on, axes counted over the rows they span.
const lastUsedRow = (rows: readonly SheetRow[]) =>
  rows.reduce((found, row, i) => (row.axes ? i + row.axes.rows - 1 : rowKeeps(row) || row.strokes.length > 0 ? i : found), -1);
const memoryKey = (page: TypedPage) => page.notebookId ?? '';

// The marks of the kept rows, by sheet row: the k-th kept row is the page's
// k-th written row.
function marksBySheetRow(rows: readonly SheetRow[], written: Map<number, KeptRowMarks>): Map<number, KeptRowMarks> {
  const marks = new Map<number, KeptRowMarks>();
  rows.flatMap((row, i) => (rowKeeps(row) ? [i] : [])).forEach((sheetRow, k) => {
    const found = written.get(k);
    if (found) marks.set(sheetRow, found);
  });
  return marks;
}

export interface RuledSheetProps {
  page: TypedPage;
  // A line kept or taken off; `removed` when the page went with its last line.
  onSaved(removed: boolean): void;
  // The row of the page's line to clear for rewriting, counted among kept rows.
  rewrite?: number | null;
}

export function RuledSheet({ page, onSaved, rewrite = null }: RuledSheetProps) {
  const shell = useShell();
  const shellRef = useRef(shell);
  shellRef.current = shell;
  const w = words.handWords;
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const rows = useRef<SheetRow[]>([]);
  const opened = useRef(false);
  const props = useRef({ page, onSaved });
  props.current = { page, onSaved };
  const [problem, setProblem] = useState<{ row: number; text: string } | null>(null);
  const [reading, setReading] = useState(false);
  const { pen, setPen, tool, setTool } = usePenTools();
  const [penSeen, setPenSeen] = useState(false);
  const [typing, setTyping] = useState<{ row: number; text: string } | null>(null);
  const history = useRef<SheetRow[][]>([]);

  // Rows left on this sheet before come back (and are read if they were not);
  // otherwise the page's lines are drawn again.
  if (!opened.current && (page.lines.length > 0 || recallSheet(memoryKey(page)) !== null || page.marking !== null || page.notebookId === null)) {
    opened.current = true;
    rows.current = sheetRowsFor(recallSheet(memoryKey(page)), page.lines, SHEET_WIDTH);
    // An exercise that asks to draw starts on its axes.
    const asked = shell.place.screen === 'write' ? drawingAsked(exerciseOfLink(shell.place.practice)) : null;
    if (asked !== null && lastUsedRow(rows.current) < 0) {
      rows.current = [{ ...emptyRow(), axes: sheetAxes(axesFor(page.lines, page.notation), SHEET_WIDTH) }, ...rows.current.slice(1)];
    }
  }
  // A page changed elsewhere (a reading corrected, the page opened again) is
  // drawn from its lines, keeping the ink still to read.
  const seenMarking = useRef(page.marking);
  if (page.marking !== seenMarking.current) {
    seenMarking.current = page.marking;
    if (opened.current) rows.current = sheetRowsFor(rows.current, page.lines, SHEET_WIDTH);
  }

  const setRows = (next: SheetRow[]) => {
    rows.current = next;
    rememberSheet(memoryKey(props.current.page), next);
    redraw();
  };

  const pass = useRef<ReadingPass | null>(null);
  if (pass.current === null) {
    const save = async () => {
      const current = props.current.page;
      const kept = keptLines(rows.current);
      if (!keptRowsDiffer(kept, current.lines)) return;
      pass.current!.setKeeping(true);
      const hadPage = current.notebookId !== null;
      const ok = await current.rewrite(kept);
      // Rows of a sheet that had no page yet belong to the page made now.
      if (!hadPage) forgetSheet('');
      pass.current!.setKeeping(false);
      if (!ok) {
        setProblem({ row: Math.max(0, rows.current.length - 1), text: w.notKept });
        return;
      }
      rememberSheet(memoryKey(current), rows.current);
      props.current.onSaved(hadPage && current.notebookId === null);
    };
    pass.current = new ReadingPass({
      timer: realTimer,
      rows: () => rows.current,
      read: (index, sent, above) =>
        shellRef.current.invoke('read_hand', readHandArgs(rowReadingStrokes(sent, index), above)),
      onOutcome: (index, sent, outcome) => {
        const next = [...rows.current];
        next[index] = rowAfterReading(next[index], sent, outcome);
        setRows(next);
      },
      onPassEnd: () => {
        setProblem(null);
        void save();
      },
      onReading: setReading,
    });
  }
  const readingPass = pass.current;

  // A sheet left with rows still to read reads them now and lets the answer
  // and the save finish for a while; rows not kept by then stay in this
  // session's memory and are read when the sheet shows again.
  useEffect(() => {
    if (rows.current.some(needsReading)) readingPass.strokesChanged();
    return () => {
      const busy = readingPass.flush();
      setTimeout(() => readingPass.dispose(), busy ? LEAVE_WAIT_MS.reading : LEAVE_WAIT_MS.saving);
    };
  }, [readingPass]);

  // The line of the verdict, offered for rewriting: its strokes go, its
  // reading stays on the page until the row is read again.
  useEffect(() => {
    if (rewrite === null) return;
    const at = rows.current.flatMap((row, i) => (rowKeeps(row) ? [i] : []))[rewrite];
    if (at === undefined) return;
    const next = [...rows.current];
    next[at] = { ...next[at], strokes: [], lastRead: null, failed: null };
    setRows(next);
  }, [rewrite]);

  const change = (next: SheetRow[]) => {
    history.current.push(rows.current);
    setRows(next);
    readingPass.strokesChanged();
  };
  const strokeStarted = () => {
    setProblem(null);
    readingPass.strokeStarted();
  };
  const strokeEnded = (stroke: DrawnStroke) => {
    const row = rowOfStroke(stroke);
    const axesRow = axesRowOver(rows.current, row);
    const at = axesRow ?? row;
    const next = [...rows.current];
    while (next.length <= at) next.push(emptyRow());
    const strokes = [...next[at].strokes, stroke];
    next[at] = axesRow === null ? { ...next[at], strokes } : withAxesStrokes(next[at], at, strokes);
    change(next);
  };
  const placeAxes = () => {
    const at = lastUsedRow(rows.current) + 1;
    const next = [...rows.current];
    while (next.length <= at) next.push(emptyRow());
    next[at] = { ...emptyRow(), axes: sheetAxes(axesFor(props.current.page.lines, props.current.page.notation), SHEET_WIDTH) };
    history.current.push(rows.current);
    setRows(next);
  };
  const erase = (hit: readonly DrawnStroke[]) => {
    change(
      rows.current.map((row) => {
        const strokes = row.strokes.filter((stroke) => !hit.includes(stroke));
        if (strokes.length === row.strokes.length) return row;
        if (row.axes) return withAxesStrokes(row, rows.current.indexOf(row), strokes);
        // A read row rubbed out entirely leaves the page.
        return strokes.length === 0 && row.typed === null ? emptyRow() : { ...row, strokes };
      }),
    );
  };
  const undo = () => {
    const before = history.current.pop();
    if (before === undefined) return;
    setRows(before);
    readingPass.strokesChanged();
  };
  const typeRow = () => {
    setTyping({ row: lastUsedRow(rows.current) + 1, text: '' });
  };
  const keepTyped = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') setTyping(null);
    if (event.key !== 'Enter' || typing === null) return;
    const text = typing.text.trim();
    setTyping(null);
    if (text === '') return;
    const next = [...rows.current];
    while (next.length <= typing.row) next.push(emptyRow());
    next[typing.row] = { ...emptyRow(), typed: text, lastLine: text };
    change(next);
  };

  const shown = rows.current;
  const count = Math.max(MIN_ROWS, lastUsedRow(shown) + 1 + ROWS_BELOW, (typing?.row ?? 0) + ROWS_BELOW);
  const height = count * ROW_HEIGHT;
  const strokes = useMemo(() => shown.flatMap((row) => row.strokes), [shown]);
  const { marking } = page;
  const { learningHelp } = shell;
  // The page's rows as the marked page gives them, with the same actions.
  const written = useMemo(() => marksOfWrittenRows(marking, learningHelp), [marking, learningHelp]);
  const marks = useMemo(() => marksBySheetRow(shown, written), [shown, written]);
  const actionsOf = useActionsOf(marking, page.notebookId);
  // In a desk tab the desk hears the page's marked lines, and may light one
  // of them (by its position on the page): its sheet row is lit, and brought
  // into view.
  const reports = shell.tabReports ?? null;
  const { lit, unlight } = useLitLine(reports);
  useEffect(() => {
    if (reports) reports.rows(sheetTabRows(marking, learningHelp));
  }, [reports, marking, learningHelp]);
  const litRow = lit === null ? null : ([...marks].find(([, mark]) => mark.rows.some((row) => row.position === lit))?.[0] ?? null);
  const litNote = useRef<HTMLLIElement | null>(null);
  useEffect(() => {
    if (litRow === null) return;
    litNote.current?.scrollIntoView?.({ block: 'center', behavior: shellRef.current.reducedMotion ? 'auto' : 'smooth' });
  }, [litRow]);
  const notation = page.notation;
  // The first problem of the rows is told under its row; a page not saved
  // is told under the last row.
  const firstProblem = shown.findIndex((row) => row.problem !== null);
  const told =
    problem ??
    (firstProblem < 0
      ? null
      : {
          row: firstProblem,
          text: ((found) => (found.kind === 'notKept' ? w.notKept : handFailureText(found, w, words.deviceWords.device)))(
            shown[firstProblem].problem!,
          ),
        });

  return (
    <div className="cx-ruled" aria-busy={reading}>
      <div className="cx-ruled-tools">
        <PenTools tool={tool} pen={pen} onTool={setTool} onPen={setPen} />
        <Button variant="secondary" onClick={undo}>
          {w.undo}
        </Button>
        <Button variant="secondary" onClick={placeAxes}>
          {w.axes}
        </Button>
        <Button variant="secondary" onClick={typeRow}>
          {w.sheet.typeHint}
        </Button>
        <span role="status">{reading ? w.reading : ''}</span>
      </div>
      <div className="cx-ruled-body">
        <div className="cx-ruled-paper" style={{ height }}>
          <HandSurface
            width={SHEET_WIDTH}
            height={height}
            strokes={strokes}
            pen={pen}
            tool={tool}
            penSeen={penSeen}
            label={w.strip}
            onPenSeen={() => setPenSeen(true)}
            onStrokeStart={strokeStarted}
            onStrokeEnd={strokeEnded}
            onErase={erase}
          >
            {Array.from({ length: count }, (_, i) => (
              <line key={i} className="cx-ruled-rule" x1={0} x2={SHEET_WIDTH} y1={(i + 1) * ROW_HEIGHT} y2={(i + 1) * ROW_HEIGHT} />
            ))}
            {shown.map((row, i) =>
              row.axes ? <AxesGrid key={`axes-${i}`} referencial={row.axes.referencial} unit={row.axes.unit} top={i * ROW_HEIGHT} /> : null,
            )}
          </HandSurface>
          {shown.map((row, i) =>
            row.typed !== null ? (
              <p key={i} className="cx-ruled-typed" style={{ top: i * ROW_HEIGHT }}>
                <InlineMath text={row.typed} notation={notation} />
              </p>
            ) : null,
          )}
          {litRow !== null && (
            <div className="cx-ruled-lit lv-lit" style={{ top: litRow * ROW_HEIGHT, height: ROW_HEIGHT, width: SHEET_WIDTH }} aria-hidden="true" />
          )}
          {typing && (
            <input
              className="cx-ruled-input"
              style={{ top: typing.row * ROW_HEIGHT }}
              aria-label={w.sheet.typeHint}
              autoFocus
              value={typing.text}
              maxLength={240}
              onChange={(event) => setTyping({ row: typing.row, text: event.target.value })}
              onKeyDown={keepTyped}
              onBlur={() => setTyping(null)}
            />
          )}
        </div>
        <ol className="cx-ruled-margin" style={{ height }}>
          {shown.map((row, i) => {
            const mark = marks.get(i);
            const said = row.kept?.read ?? null;
            if (mark === undefined && said === null && row.partial === null && told?.row !== i) return null;
            return (
              <li
                key={i}
                className={`cx-ruled-note${mark ? ` cx-line-${mark.kind}` : ''}${litRow === i ? ' lv-lit' : ''}`}
                style={{ top: i * ROW_HEIGHT }}
                {...(litRow === i ? { ref: litNote, tabIndex: -1, onKeyDown: unlightOnEscape(unlight) } : {})}
              >
                <MarginNote marks={mark} said={said} notation={notation} actionsOf={actionsOf} />
                {row.partial !== null && (
                  <span className="cx-hand-partial">
                    {w.read} <InlineMath latex={row.partial} notation={notation} /> {w.carryOn}
                  </span>
                )}
                {told?.row === i && (
                  <span className="cx-write-problem" role="alert">
                    {told.text}
                  </span>
                )}
                {litRow === i && <UnlightButton onUnlight={unlight} />}
              </li>
            );
          })}
        </ol>
      </div>
      {/* Under the sheet: a note a reading brings moves nothing the pen is on. */}
      <LostRootNote lost={lostRootOf(page.marking)} />
    </div>
  );
}
