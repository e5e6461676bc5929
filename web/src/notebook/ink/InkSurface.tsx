// The writing surface of the "Writing" tab: an endless dotted paper on which
// the student writes with pen, mouse or finger. Every finished stroke and
// every erasure is one ink edit, queued and saved through `onEdit`. The
// stroke being drawn is painted straight into its path element, so a pointer
// move never re-renders the surface.
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import { newUuid } from '../../bridge/ids';
import { inkWords as words, useNotebookWords } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';
import type { Identified } from '../controller/view';
import { EDIT_OVERHEAD_BYTES, jsonBytes } from './ink-limits';
import { pendingInkQueueFor, type PendingInkQueue, type SendInkEdit } from './pending-ink-queue';
import { overlayInk, paperExtent, strokePath, StrokeRecorder, type PointerKind, type Sample, type Stroke, type StrokeStop } from './strokes';
import { InkTools, type EditAction, type InkTool } from './tools';
import './ink.css';

// Dots of the paper, in paper units.
export const DOT_SPACING = 17;
// "Find writing" leaves this much paper above and left of the writing.
export const FIND_MARGIN = 24;

const POINTER_KINDS = new Set(['mouse', 'pen', 'touch']);
// Keys that would scroll the paper under a stroke being drawn.
const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', ' ']);

// The first line of the status under the paper that applies.
export function inkStatus(state: { liftPen: boolean; paused: boolean; waiting: number; failed: boolean; strokes: number }): string {
  if (state.liftPen) return words.liftPen;
  if (state.paused) return words.writingPaused;
  if (state.waiting > 0) return state.failed ? words.inkWaiting : words.saving(state.waiting);
  return words.preserved(state.strokes);
}

type Gesture =
  | { kind: 'drawing'; pointerId: number; recorder: StrokeRecorder; start: number; screen: string; path: string }
  | { kind: 'erasing'; pointerId: number; ids: Set<string>; bytes: number }
  | { kind: 'panning'; pointerId: number; x: number; y: number; left: number; top: number }
  // A stroke that ended before the pen was lifted.
  | { kind: 'ended'; pointerId: number };

export interface InkSurfaceProps {
  notebookId: string;
  paperExtent: { width: number; height: number };
  strokes: readonly Identified[];
  activeStrokeIds: readonly string[];
  onEdit: SendInkEdit;
  onInterpret: () => void;
  recognitionRunning: boolean;
  recognitionAvailable: boolean;
  // The workspace runs the registered flush before undo, redo, restore,
  // leaving and recognition; the answer removes it.
  registerFlush: (flush: () => Promise<void>) => () => void;
  onInput: () => void;
  undo: EditAction | null;
  redo: EditAction | null;
  newId?: () => string;
}

const round = (value: number) => Math.round(value * 100) / 100;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

function displayScale(): number {
  return (window.devicePixelRatio || 1) * (window.visualViewport?.scale ?? 1);
}

// The paper's place on the screen; a change under a stroke ends it.
function screenKey(svg: SVGSVGElement): string {
  const matrix = svg.getScreenCTM?.();
  const box = matrix ? [matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f] : [svg.getBoundingClientRect().left, svg.getBoundingClientRect().top];
  return `${box.join(',')}@${displayScale()}`;
}

function coalesced(event: PointerEvent): PointerEvent[] {
  const events = typeof event.getCoalescedEvents === 'function' ? event.getCoalescedEvents() : [];
  return (events.length > 0 ? [...events] : [event]).sort((a, b) => a.timeStamp - b.timeStamp);
}

// Saved strokes never change: each path is drawn once.
const paths = new WeakMap<Stroke, string>();
function pathOf(stroke: Stroke): string {
  let path = paths.get(stroke);
  if (path === undefined) {
    path = strokePath(stroke.samples);
    paths.set(stroke, path);
  }
  return path;
}

function useQueue(queue: PendingInkQueue): void {
  useSyncExternalStore(queue.subscribe, () => queue.version);
}

export function InkSurface(props: InkSurfaceProps) {
  const { notebookId, onEdit, registerFlush, onInput } = props;
  const newId = props.newId ?? newUuid;
  const queue = pendingInkQueueFor(notebookId, onEdit);
  useQueue(queue);
  const [tool, setTool] = useState<InkTool>('pen');
  const [stop, setStop] = useState<StrokeStop>(null);
  const [viewport, setViewport] = useState({ width: 0, height: 0, left: 0, top: 0 });
  const scrollerRef = useRef<HTMLDivElement | null>(null);
  const svgRef = useRef<SVGSVGElement | null>(null);
  const liveRef = useRef<SVGPathElement | null>(null);
  const gesture = useRef<Gesture | null>(null);
  const dots = `ink-dots-${useId().replace(/:/g, '')}`;

  const shown = useMemo(
    () => overlayInk(props.strokes, props.activeStrokeIds, queue.entries),
    // The queue's entries change with its version.
    [props.strokes, props.activeStrokeIds, queue, queue.version],
  );
  const visible = shown.strokes.filter((stroke) => shown.active.has(stroke.id));
  const extent = paperExtent(props.paperExtent, shown.strokes, viewport);
  const extentRef = useRef(extent);
  extentRef.current = extent;

  const readViewport = useCallback(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    setViewport((held) => {
      const next = { width: scroller.clientWidth, height: scroller.clientHeight, left: scroller.scrollLeft, top: scroller.scrollTop };
      return held.width === next.width && held.height === next.height && held.left === next.left && held.top === next.top ? held : next;
    });
  }, []);

  // A point of the pointer on the paper, rounded, inside what is visible.
  const toPaper = (event: PointerEvent): { x: number; y: number } => {
    const svg = svgRef.current as SVGSVGElement;
    const scroller = scrollerRef.current as HTMLDivElement;
    const matrix = svg.getScreenCTM?.();
    let x: number;
    let y: number;
    if (matrix) {
      const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
      x = point.x;
      y = point.y;
    } else {
      const box = svg.getBoundingClientRect();
      x = event.clientX - box.left;
      y = event.clientY - box.top;
    }
    const { width, height } = extentRef.current;
    const right = scroller.clientWidth > 0 ? Math.min(width, scroller.scrollLeft + scroller.clientWidth) : width;
    const bottom = scroller.clientHeight > 0 ? Math.min(height, scroller.scrollTop + scroller.clientHeight) : height;
    return { x: round(clamp(x, Math.min(scroller.scrollLeft, right), right)), y: round(clamp(y, Math.min(scroller.scrollTop, bottom), bottom)) };
  };

  const sampleOf = (event: PointerEvent, start: number): Sample => {
    const { x, y } = toPaper(event);
    const pressure = Number.isFinite(event.pressure) ? clamp(event.pressure, 0, 1) : 0.5;
    return { x, y, elapsedMs: Math.max(0, Math.round(event.timeStamp - start)), pressure };
  };

  const paint = (path: string) => liveRef.current?.setAttribute('d', path);

  const queueStroke = (stroke: Stroke) => queue.enqueue({ clientEditId: newId(), addStroke: stroke });

  // Ends the gesture under way, keeping what was drawn or collected.
  const finishGesture = useCallback(() => {
    const held = gesture.current;
    gesture.current = null;
    if (held?.kind === 'drawing') queueStroke(held.recorder.stroke());
    if (held?.kind === 'erasing') {
      for (const node of svgRef.current?.querySelectorAll('.erasing-stroke') ?? []) node.classList.remove('erasing-stroke');
      if (held.ids.size > 0) queue.enqueue({ clientEditId: newId(), removeStrokeIds: [...held.ids] });
    }
    paint('');
    if (held?.kind === 'ended') setStop((current) => (current === 'strokeFull' ? null : current));
  }, [queue]);

  // A stroke that can take no more samples is queued at once; the pen must
  // be lifted before the next one.
  const endStroke = (held: Extract<Gesture, { kind: 'drawing' }>, why: StrokeStop) => {
    queueStroke(held.recorder.stroke());
    paint('');
    gesture.current = { kind: 'ended', pointerId: held.pointerId };
    if (why) setStop(why);
  };

  const erase = (held: Extract<Gesture, { kind: 'erasing' }>, event: PointerEvent) => {
    const target = document.elementFromPoint?.(event.clientX, event.clientY)?.closest('[data-stroke-id]');
    const id = target?.getAttribute('data-stroke-id');
    if (!id || held.ids.has(id) || !shown.active.has(id)) return;
    const bytes = held.bytes + jsonBytes(id) + 1;
    if (!queue.hasRoom(0, bytes)) return;
    held.ids.add(id);
    held.bytes = bytes;
    target?.classList.add('erasing-stroke');
  };

  const onPointerDown = (event: ReactPointerEvent<SVGSVGElement>) => {
    const native = event.nativeEvent;
    if (gesture.current || !event.isPrimary || event.button !== 0 || !POINTER_KINDS.has(event.pointerType)) return;
    const pointerId = event.pointerId;
    if (tool === 'move') {
      // A finger moves the paper natively.
      if (event.pointerType === 'touch') return;
      const scroller = scrollerRef.current as HTMLDivElement;
      gesture.current = { kind: 'panning', pointerId, x: event.clientX, y: event.clientY, left: scroller.scrollLeft, top: scroller.scrollTop };
    } else if (tool === 'pen') {
      const start = native.timeStamp;
      const first = sampleOf(native, start);
      const { width, height } = extentRef.current;
      const recorder = StrokeRecorder.begin(newId(), { width, height }, event.pointerType as PointerKind, first, (points, bytes) =>
        queue.hasRoom(points, bytes),
      );
      if (!recorder) {
        setStop('noRoom');
        return;
      }
      const path = strokePath(recorder.samples);
      gesture.current = { kind: 'drawing', pointerId, recorder, start, screen: screenKey(svgRef.current as SVGSVGElement), path };
      paint(path);
      onInput();
    } else {
      if (!queue.hasRoom(0, EDIT_OVERHEAD_BYTES)) {
        setStop('noRoom');
        return;
      }
      const held: Gesture = { kind: 'erasing', pointerId, ids: new Set(), bytes: EDIT_OVERHEAD_BYTES };
      gesture.current = held;
      onInput();
      erase(held, native);
    }
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(pointerId);
  };

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    const held = gesture.current;
    if (!held || held.pointerId !== event.pointerId) return;
    const native = event.nativeEvent;
    if (held.kind === 'panning') {
      const scroller = scrollerRef.current as HTMLDivElement;
      scroller.scrollLeft = held.left - (event.clientX - held.x);
      scroller.scrollTop = held.top - (event.clientY - held.y);
    } else if (held.kind === 'erasing') {
      for (const entry of coalesced(native)) erase(held, entry);
    } else if (held.kind === 'drawing') {
      if (screenKey(svgRef.current as SVGSVGElement) !== held.screen) {
        endStroke(held, null);
        return;
      }
      let path = held.path;
      for (const entry of coalesced(native)) {
        const sample = sampleOf(entry, held.start);
        const before = held.recorder.samples.length;
        if (!held.recorder.add(sample)) {
          endStroke(held, held.recorder.stop);
          return;
        }
        if (held.recorder.samples.length > before) path += `L${sample.x} ${sample.y}`;
      }
      held.path = path;
      paint(path);
    }
  };

  const onPointerUp = (event: ReactPointerEvent<SVGSVGElement>) => {
    const held = gesture.current;
    if (!held || held.pointerId !== event.pointerId) return;
    if (held.kind === 'drawing' && !held.recorder.add(sampleOf(event.nativeEvent, held.start))) {
      endStroke(held, held.recorder.stop === 'noRoom' ? 'noRoom' : null);
    }
    finishGesture();
  };

  // A cancelled pointer or a lost capture ends the gesture with what it has.
  const onPointerLost = (event: ReactPointerEvent<SVGSVGElement>) => {
    const held = gesture.current;
    if (held && held.pointerId === event.pointerId) finishGesture();
  };

  // Scrolling is held still while a stroke is drawn.
  useEffect(() => {
    const scroller = scrollerRef.current;
    const drawing = () => gesture.current?.kind === 'drawing';
    const onWheel = (event: WheelEvent) => drawing() && event.preventDefault();
    const onKey = (event: KeyboardEvent) => drawing() && SCROLL_KEYS.has(event.key) && event.preventDefault();
    scroller?.addEventListener('wheel', onWheel, { passive: false });
    window.addEventListener('keydown', onKey);
    return () => {
      scroller?.removeEventListener('wheel', onWheel);
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  useEffect(() => {
    readViewport();
    window.addEventListener('resize', readViewport);
    return () => window.removeEventListener('resize', readViewport);
  }, [readViewport]);

  // A full queue pauses writing only until it drains.
  useEffect(() => {
    if (stop === 'noRoom' && queue.size === 0) setStop(null);
  }, [stop, queue, queue.version]);

  // A surface taken away keeps what was being drawn.
  useEffect(() => finishGesture, [finishGesture]);

  useEffect(
    () =>
      registerFlush(async () => {
        finishGesture();
        try {
          await queue.flush();
        } catch {
          // What failed is shown beside "Retry save"; what leaves or undoes
          // hears only that ink waits.
          throw useNotebookWords.inkWaitingToSave;
        }
      }),
    [registerFlush, finishGesture, queue],
  );

  const findWriting = useCallback(() => {
    const scroller = scrollerRef.current;
    const first = visible[0]?.samples[0];
    if (!scroller || !first) return;
    scroller.scrollLeft = Math.max(0, first.x - FIND_MARGIN);
    scroller.scrollTop = Math.max(0, first.y - FIND_MARGIN);
  }, [visible]);

  // On first showing, the writing is brought into view when none of it is.
  const placed = useRef<string | null>(null);
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller || placed.current === notebookId || visible.length === 0) return;
    placed.current = notebookId;
    const { scrollLeft: left, scrollTop: top, clientWidth: width, clientHeight: height } = scroller;
    const seen = visible.some((stroke) =>
      stroke.samples.some((sample) => sample.x >= left && sample.x <= left + width && sample.y >= top && sample.y <= top + height),
    );
    if (!seen) findWriting();
  }, [notebookId, visible, findWriting]);

  const chooseTool = (next: InkTool) => {
    finishGesture();
    setTool(next);
    void queue.flush().catch(() => {});
  };

  const interpret = async () => {
    try {
      finishGesture();
      await queue.flush();
    } catch {
      // The status line says what waits.
      return;
    }
    props.onInterpret();
  };

  const waiting = queue.size;
  const paused = stop === 'noRoom' || !queue.hasRoom(1, EDIT_OVERHEAD_BYTES);
  const status = inkStatus({ liftPen: stop === 'strokeFull', paused, waiting, failed: queue.failed, strokes: visible.length });
  const interpretDisabled = visible.length === 0 || !props.recognitionAvailable;
  const interpreting = props.recognitionRunning || waiting > 0;

  return (
    <section className="ink-surface" aria-label={words.surface}>
      <InkTools tool={tool} onTool={chooseTool} onFind={findWriting} undo={props.undo} redo={props.redo} editsWaiting={waiting > 0} />
      {/* The paper scrolls, so the keyboard reaches it too: focused, the
          arrow keys move it. */}
      <div
        ref={scrollerRef}
        className={cn('ink-paper', `ink-paper-${tool}`)}
        role="region"
        aria-label={words.paper}
        tabIndex={0}
        onScroll={readViewport}
      >
        <svg
          ref={svgRef}
          role="img"
          aria-label={words.paper}
          width={extent.width}
          height={extent.height}
          viewBox={`0 0 ${extent.width} ${extent.height}`}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerLost}
          onLostPointerCapture={onPointerLost}
        >
          <defs>
            <pattern id={dots} width={DOT_SPACING} height={DOT_SPACING} patternUnits="userSpaceOnUse">
              <circle cx={DOT_SPACING / 2} cy={DOT_SPACING / 2} r={0.9} className="ink-dot" />
            </pattern>
          </defs>
          <rect width={extent.width} height={extent.height} fill={`url(#${dots})`} />
          {visible.map((stroke) => (
            <path
              key={stroke.id}
              data-stroke-id={stroke.id}
              className={cn('ink-stroke', shown.pending.has(stroke.id) && 'pending-stroke')}
              d={pathOf(stroke)}
            />
          ))}
          <path ref={liveRef} className="ink-stroke ink-live" />
        </svg>
        {visible.length === 0 ? <p className="ink-empty">{words.emptyPaper}</p> : null}
      </div>
      <div className="ink-status-line">
        <p className="ink-status" role="status">
          {status}
        </p>
        {queue.failed ? (
          <Button variant="outline" size="sm" onClick={() => void queue.retry().catch(() => {})}>
            {words.retrySave}
          </Button>
        ) : (
          <Button variant="outline" size="sm" busy={interpreting} disabled={interpretDisabled} onClick={() => void interpret()}>
            {props.recognitionRunning ? words.interpreting : words.interpret}
          </Button>
        )}
      </div>
    </section>
  );
}
