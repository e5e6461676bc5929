// Writing by hand on the strip (narrow layout): one line at a time, read
// when the pen rests, kept on the written page when the reader finishes it.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useShell } from '../../shell';
import type { WritePlace } from '../../place';
import { InlineMath } from '../../../math/MathText';
import { Button } from '../../../ui/button';
import words from '../../../texts/corrector-words';
import type { useWrittenPage } from '../written-page';
import { writePlace } from '../written-page';
import { checkedText, type WrittenLine } from '../typed-page';
import { buildInkRecord, readingStrokes, type DrawnStroke } from './ink-record';
import { afterReading, readHandArgs, ReadingPass, type HandReading, type ReadRow } from './reading-pass';
import { handFailureText } from './hand-errors';
import { StripSlide } from './strip-slide';
import { stripUndo } from './undo';
import { restHint } from './input';
import { HandSurface } from './HandSurface';
import { PenTools } from './PenTools';
import { usePenTools } from './use-pen-tools';
import './hand.css';
import { LastLineNote } from './LastLineNote';
import { LostRootNote, lostRootOf } from '../LostRootNote';
import { HandHead } from './HandHead';
import { drawingAsked, exerciseOfLink } from '../../practice/choice';
import { AxesGrid, axesFor } from './AxesGrid';
import { READ_DELAY_MS } from './reading-pass';
import { marksOfWrittenRows } from './kept-rows';
import { KeptMark, useActionsOf } from './KeptMark';

const STRIP_HEIGHT = 120;
// Room left to the right of the writing, so the pen never meets the end.
const STRIP_ROOM = 900;

const realTimer = {
  set: (run: () => void, ms: number) => setTimeout(run, ms),
  clear: (handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};
const realFrames = {
  request: (run: (now: number) => void) => requestAnimationFrame(run),
  cancel: (handle: unknown) => cancelAnimationFrame(handle as number),
};

// The drawing surface of the axes, in pixels.
export const AXES_SIZE = 280;

const rightEdgeOf = (strokes: readonly DrawnStroke[]) =>
  strokes.reduce((edge, stroke) => stroke.points.reduce((e, p) => Math.max(e, p.x), edge), 0);

export function HandStrip({ written }: { written: ReturnType<typeof useWrittenPage> }) {
  const shell = useShell();
  const shellRef = useRef(shell);
  shellRef.current = shell;
  const place = shell.place as WritePlace;
  const w = words.handWords;
  const { page } = written;
  const writtenRef = useRef(written);
  writtenRef.current = written;
  const pageRef = useRef(page);
  pageRef.current = page;
  const [strokes, setStrokes] = useState<DrawnStroke[]>([]);
  const row = useRef<ReadRow>({ strokes: [], lastRead: null, failed: null, lastLine: null });
  const [partial, setPartial] = useState<HandReading | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const [keeping, setKeeping] = useState(false);
  const { pen, setPen, tool, setTool } = usePenTools();
  const [penSeen, setPenSeen] = useState(false);
  const [mode, setMode] = useState<'strip' | 'axes'>(() => (drawingAsked(exerciseOfLink(place.practice)) !== null ? 'axes' : 'strip'));
  const [axesStrokes, setAxesStrokes] = useState<DrawnStroke[]>([]);
  const axesRef = useRef<DrawnStroke[]>([]);
  // The drawing line this visit keeps, replaced by each new drawing.
  const visitDrawing = useRef<number | null>(null);
  const drawingWait = useRef<ReturnType<typeof setTimeout> | null>(null);
  const view = useRef<HTMLDivElement>(null);
  const inner = useRef<HTMLDivElement>(null);

  const changeStrokes = (next: DrawnStroke[], lastRead: readonly DrawnStroke[] | null = row.current.lastRead) => {
    row.current = { ...row.current, strokes: next, lastRead };
    setStrokes(next);
  };

  const tools = useRef<{ pass: ReadingPass; slide: StripSlide } | null>(null);
  if (tools.current === null) {
    const keepLine = async (sent: readonly DrawnStroke[], answer: HandReading) => {
      const ink = buildInkRecord(sent);
      if (ink === null) {
        setProblem(w.notKept);
        return;
      }
      const current = pageRef.current;
      tools.current!.pass.setKeeping(true);
      setKeeping(true);
      const ok = await current.rewrite([
        ...current.lines,
        { read: answer.latex, ink, confidence: answer.confidence, corrected: false },
      ]);
      setKeeping(false);
      if (!ok) {
        setProblem(w.notKept);
        tools.current!.pass.setKeeping(false);
        return;
      }
      // Strokes begun while the line was being kept start the next line.
      const now = row.current.strokes;
      const extended = sent.every((stroke, i) => now[i] === stroke);
      changeStrokes(extended ? now.slice(sent.length) : [], null);
      row.current = { ...row.current, failed: null };
      tools.current!.slide.reset();
      tools.current!.pass.setKeeping(false);
      writtenRef.current.kept();
    };
    const pass = new ReadingPass({
      timer: realTimer,
      rows: () => [row.current],
      lineBefore: () => {
        const { lines } = pageRef.current;
        return lines.length === 0 ? null : checkedText(lines[lines.length - 1]);
      },
      read: (_, sent, above) => shellRef.current.invoke('read_hand', readHandArgs(readingStrokes(sent), above)),
      onOutcome: (_, sent, outcome) => {
        row.current = afterReading(row.current, sent, outcome);
        setPartial(outcome.kind === 'unfinished' ? outcome.reading : null);
        if (outcome.kind === 'failed') setProblem(handFailureText(outcome.failure, words.handWords, words.deviceWords.device));
        if (outcome.kind === 'finished') void keepLine(sent, outcome.reading);
      },
      onPassEnd: () => undefined,
      onReading: setReading,
    });
    const slide = new StripSlide({
      timer: realTimer,
      frames: realFrames,
      now: () => performance.now(),
      reducedMotion: () => shellRef.current.reducedMotion,
      show: (offset) => {
        if (inner.current) inner.current.style.transform = `translateX(${-offset}px)`;
      },
    });
    tools.current = { pass, slide };
  }
  const { pass, slide } = tools.current;
  useEffect(
    () => () => {
      pass.dispose();
      slide.dispose();
    },
    [pass, slide],
  );

  const referencial = axesFor(page.lines, page.notation);
  const keepDrawing = async () => {
    const current = pageRef.current;
    const drawn = axesRef.current;
    const at = visitDrawing.current;
    if (drawn.length === 0 && at === null) return;
    let lines: WrittenLine[];
    if (drawn.length === 0) {
      lines = current.lines.filter((_, i) => i !== at);
    } else {
      const ink = buildInkRecord(drawn, { frame: { width: AXES_SIZE, height: AXES_SIZE } });
      if (ink === null) {
        setProblem(w.notKept);
        return;
      }
      const line: WrittenLine = { drawing: { referencial: axesFor(current.lines.filter((_, i) => i !== at), current.notation), ink } };
      lines = at === null ? [...current.lines, line] : current.lines.map((old, i) => (i === at ? line : old));
    }
    setKeeping(true);
    const ok = await current.rewrite(lines);
    setKeeping(false);
    if (!ok) {
      setProblem(w.notKept);
      return;
    }
    visitDrawing.current = drawn.length === 0 ? null : (at ?? lines.length - 1);
    if (lines.length === 0) writtenRef.current.move(() => shellRef.current.go_to(writePlace(place, null), true));
    else writtenRef.current.kept();
  };
  const changeAxes = (next: DrawnStroke[]) => {
    axesRef.current = next;
    setAxesStrokes(next);
    if (drawingWait.current !== null) clearTimeout(drawingWait.current);
    drawingWait.current = setTimeout(() => {
      drawingWait.current = null;
      void keepDrawing();
    }, READ_DELAY_MS);
  };
  useEffect(
    () => () => {
      if (drawingWait.current !== null) clearTimeout(drawingWait.current);
    },
    [],
  );

  const strokeStarted = () => {
    setProblem(null);
    pass.strokeStarted();
    slide.strokeStarted();
  };
  const strokeEnded = (stroke: DrawnStroke) => {
    const next = [...row.current.strokes, stroke];
    changeStrokes(next);
    pass.strokesChanged();
    slide.strokeEnded(rightEdgeOf(next), view.current?.clientWidth || 360);
  };
  const erase = (hit: readonly DrawnStroke[]) => {
    changeStrokes(row.current.strokes.filter((stroke) => !hit.includes(stroke)));
    if (row.current.strokes.length > 0) pass.strokesChanged();
    else pass.strokeStarted();
  };
  const undo = async () => {
    setProblem(null);
    if (mode === 'axes') {
      if (axesRef.current.length > 0) changeAxes(axesRef.current.slice(0, -1));
      return;
    }
    const step = stripUndo(row.current.strokes, page.lines);
    if (step === null) return;
    if (step.kind === 'stroke') {
      changeStrokes(step.strokes);
      if (step.strokes.length > 0) pass.strokesChanged();
      else pass.strokeStarted();
      return;
    }
    pass.strokeStarted();
    if (!(await page.rewrite(step.lines))) {
      setProblem(w.notKept);
      return;
    }
    // The line's strokes come back as they were read: nothing is read again
    // until they change.
    changeStrokes(step.strokes, step.strokes);
    if (step.lines.length === 0) written.move(() => shellRef.current.go_to(writePlace(place, null), true));
  };
  const clear = () => {
    setProblem(null);
    if (mode === 'axes') {
      changeAxes([]);
      return;
    }
    setPartial(null);
    changeStrokes([]);
    pass.strokeStarted();
    slide.reset();
  };
  const keyboard = () => {
    shell.go_to(writePlace({ ...place, way: undefined }, page.notebookId), true);
  };

  // Each kept line's mark and number, as the marked page gives them.
  const { marking } = page;
  const keptMarks = useMemo(() => marksOfWrittenRows(marking, shell.learningHelp), [marking, shell.learningHelp]);
  const actionsOf = useActionsOf(marking, page.notebookId);

  const width = rightEdgeOf(strokes) + STRIP_ROOM;
  let status: string | null = null;
  if (keeping) status = w.checking;
  else if (reading) status = w.reading;

  return (
    <section className="cx-screen cx-write cx-hand" aria-busy={written.opening}>
      {/* Nothing above the strip changes once a line is read: the first-line
          sentence keeps its space and the kept lines are listed under the
          strip's tools, so that the strip stays under the pen. */}
      <HandHead page={page} practice={place.practice} keepsSpace />
      {mode === 'axes' ? (
        <div className="cx-axes-pad">
          <HandSurface
            width={AXES_SIZE}
            height={AXES_SIZE}
            strokes={axesStrokes}
            pen={pen}
            tool={tool}
            penSeen={penSeen}
            label={w.axes}
            onPenSeen={() => setPenSeen(true)}
            onStrokeStart={() => {
              setProblem(null);
              if (drawingWait.current !== null) clearTimeout(drawingWait.current);
            }}
            onStrokeEnd={(stroke) => changeAxes([...axesRef.current, stroke])}
            onErase={(hit) => changeAxes(axesRef.current.filter((stroke) => !hit.includes(stroke)))}
          >
            <AxesGrid referencial={referencial} unit={AXES_SIZE / (referencial.x[1] - referencial.x[0])} />
          </HandSurface>
        </div>
      ) : (
      <div className="cx-hand-strip" ref={view}>
        <div className="cx-hand-strip-inner" ref={inner}>
          <HandSurface
            width={width}
            height={STRIP_HEIGHT}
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
            <line className="cx-hand-strip-rule" x1={0} x2={width} y1={STRIP_HEIGHT * 0.75} y2={STRIP_HEIGHT * 0.75} />
          </HandSurface>
        </div>
      </div>
      )}
      <p className="cx-write-hint" role="status">
        {status ?? restHint(w, { penSeen, phone: shell.phone })}
      </p>
      {partial && (
        <p className="cx-hand-partial">
          {w.read} <InlineMath latex={partial.text} notation={page.notation} /> {w.carryOn}
        </p>
      )}
      {problem && (
        <p className="cx-write-problem" role="alert">
          {problem}
        </p>
      )}
      {!partial && strokes.length === 0 && <LastLineNote notebookId={page.notebookId} marking={page.marking} />}
      <LostRootNote lost={lostRootOf(page.marking)} />
      <div className="cx-hand-actions">
        <PenTools tool={tool} pen={pen} onTool={setTool} onPen={setPen} />
        <Button variant="secondary" onClick={() => void undo()}>
          {w.undo}
        </Button>
        <Button variant="secondary" onClick={clear}>
          {w.clear}
        </Button>
        <Button variant="secondary" onClick={() => setMode(mode === 'axes' ? 'strip' : 'axes')}>
          {mode === 'axes' ? w.strip : w.axes}
        </Button>
        <Button variant="secondary" onClick={keyboard}>
          {w.keyboard}
        </Button>
      </div>
      {page.lines.length > 0 && (
        <ol className="cx-kept-lines" aria-label={words.writeWords.keptLines}>
          {page.lines.map((line, i) => {
            const text = checkedText(line);
            const mark = keptMarks.get(i);
            return (
              <li key={i} className={`cx-kept-line${mark ? ` cx-line-${mark.kind}` : ''}`}>
                <span className="cx-line-number">{mark?.number ?? i + 1}</span>
                <span className="cx-line-text">
                  {text === null ? words.writeWords.drawing : typeof line === 'string' ? <InlineMath text={text} notation={page.notation} /> : <InlineMath latex={text} notation={page.notation} />}
                </span>
                {mark && <KeptMark marks={mark} actionsOf={actionsOf} />}
              </li>
            );
          })}
        </ol>
      )}
    </section>
  );
}
