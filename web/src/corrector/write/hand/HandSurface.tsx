// The surface strokes are drawn on: kept strokes are drawn from props, and
// the stroke under the pen is painted straight into its own path element, so
// a pointer move never renders React again.
import { memo, useRef, type ReactNode, type PointerEvent as ReactPointerEvent } from 'react';
import type { DrawnStroke, InkPoint } from './ink-record';
import { penPaint } from './pen';
import { pointerAction, type PointerAction } from './input';
import { markNow } from '../../timing';

// Performance entries the timing runs read: one measure per handled pointer
// move, one mark at the end of each stroke.
export const INK_MOVE = 'kelvra-ink-move';
export const INK_STROKE_END = 'kelvra-ink-stroke-end';

// How near the eraser must pass to take a stroke, in surface pixels.
const ERASER_REACH = 10;

export function strokePath(points: readonly InkPoint[]): string {
  if (points.length === 0) return '';
  let d = `M${points[0].x} ${points[0].y}`;
  // A dot is a segment of no length, drawn by the round cap.
  if (points.length === 1) return `${d}L${points[0].x} ${points[0].y}`;
  for (let i = 1; i < points.length; i++) d += `L${points[i].x} ${points[i].y}`;
  return d;
}

export function touchesStroke(stroke: DrawnStroke, at: InkPoint, reach = ERASER_REACH): boolean {
  const limit = reach * reach;
  return stroke.points.some((p) => (p.x - at.x) ** 2 + (p.y - at.y) ** 2 <= limit);
}

const KeptStrokes = memo(function KeptStrokes({ strokes }: { strokes: readonly DrawnStroke[] }) {
  return (
    <g className="cx-ink-kept">
      {strokes.map((stroke, i) => {
        const paint = penPaint(stroke.style);
        return <path key={i} d={strokePath(stroke.points)} stroke={paint.colour} strokeWidth={paint.width} />;
      })}
    </g>
  );
});

export interface HandSurfaceProps {
  width: number;
  height: number;
  strokes: readonly DrawnStroke[];
  pen: string;
  tool: 'pen' | 'eraser';
  penSeen: boolean;
  label: string;
  onPenSeen(): void;
  onStrokeStart(): void;
  onStrokeEnd(stroke: DrawnStroke): void;
  onErase(strokes: readonly DrawnStroke[]): void;
  // Drawn under the ink: rules, axes.
  children?: ReactNode;
}

// The nearest box around the surface that scrolls along an axis.
function scrollerOf(from: Element, axis: 'x' | 'y'): Element | null {
  for (let node = from.parentElement; node !== null; node = node.parentElement) {
    const overflow = getComputedStyle(node)[axis === 'x' ? 'overflowX' : 'overflowY'];
    const room = axis === 'x' ? node.scrollWidth > node.clientWidth : node.scrollHeight > node.clientHeight;
    if (room && (overflow === 'auto' || overflow === 'scroll')) return node;
  }
  return document.scrollingElement;
}

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

function measureMove(start: number): void {
  try {
    performance.measure(INK_MOVE, { start, end: now() });
  } catch {
    // a browser without user timing measures nothing
  }
}

export function HandSurface(props: HandSurfaceProps) {
  const live = useRef<SVGPathElement>(null);
  const gesture = useRef<{
    id: number;
    action: PointerAction;
    left: number;
    top: number;
    // Surface pixels per screen pixel, should the surface be drawn scaled.
    scale: number;
    points: InkPoint[];
    d: string;
    lastX: number;
    lastY: number;
  } | null>(null);
  const latest = useRef(props);
  latest.current = props;

  const pointOf = (event: { clientX: number; clientY: number }, g: { left: number; top: number; scale: number }): InkPoint => ({
    x: Math.round((event.clientX - g.left) * g.scale * 10) / 10,
    y: Math.round((event.clientY - g.top) * g.scale * 10) / 10,
  });

  const erase = (at: InkPoint) => {
    const hit = latest.current.strokes.filter((stroke) => touchesStroke(stroke, at));
    if (hit.length > 0) latest.current.onErase(hit);
  };

  const onPointerDown = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (gesture.current !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
    const p = latest.current;
    if (event.pointerType === 'pen' && !p.penSeen) p.onPenSeen();
    const action = pointerAction(event, p.tool, p.penSeen || event.pointerType === 'pen');
    const rect = event.currentTarget.getBoundingClientRect();
    const scale = rect.width > 0 ? p.width / rect.width : 1;
    const g = { id: event.pointerId, action, left: rect.left, top: rect.top, scale, points: [] as InkPoint[], d: '', lastX: event.clientX, lastY: event.clientY };
    gesture.current = g;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    if (action === 'pan') return;
    event.preventDefault();
    const at = pointOf(event, g);
    if (action === 'erase') {
      erase(at);
      return;
    }
    p.onStrokeStart();
    g.points.push(at);
    g.d = `M${at.x} ${at.y}L${at.x} ${at.y}`;
    const path = live.current;
    if (path) {
      const paint = penPaint(p.pen);
      path.setAttribute('stroke', paint.colour);
      path.setAttribute('stroke-width', String(paint.width));
      path.setAttribute('d', g.d);
    }
  };

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    const g = gesture.current;
    if (g === null || g.id !== event.pointerId) return;
    const start = now();
    if (g.action === 'pan') {
      scrollerOf(event.currentTarget, 'x')?.scrollBy?.(g.lastX - event.clientX, 0);
      scrollerOf(event.currentTarget, 'y')?.scrollBy?.(0, g.lastY - event.clientY);
      g.lastX = event.clientX;
      g.lastY = event.clientY;
      return;
    }
    const native = event.nativeEvent as PointerEvent;
    const samples = typeof native.getCoalescedEvents === 'function' ? native.getCoalescedEvents() : [];
    const events = samples.length > 0 ? samples : [event];
    if (g.action === 'erase') {
      erase(pointOf(events[events.length - 1], g));
      return;
    }
    for (const sample of events) {
      const at = pointOf(sample, g);
      g.points.push(at);
      g.d += `L${at.x} ${at.y}`;
    }
    live.current?.setAttribute('d', g.d);
    measureMove(start);
  };

  const finish = (event: ReactPointerEvent<SVGSVGElement>) => {
    const g = gesture.current;
    if (g === null || g.id !== event.pointerId) return;
    gesture.current = null;
    if (g.action !== 'draw') return;
    live.current?.setAttribute('d', '');
    latest.current.onStrokeEnd({ points: g.points, style: latest.current.pen });
    markNow(INK_STROKE_END);
  };

  return (
    <svg
      className={`cx-hand-surface cx-tool-${props.tool}`}
      width={props.width}
      height={props.height}
      viewBox={`0 0 ${props.width} ${props.height}`}
      role="img"
      aria-label={props.label}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={finish}
      onPointerCancel={finish}
    >
      {props.children}
      <KeptStrokes strokes={props.strokes} />
      <path ref={live} className="cx-ink-live" d="" />
    </svg>
  );
}
