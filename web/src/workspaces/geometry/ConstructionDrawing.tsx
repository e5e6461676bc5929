// The drawing of a construction: only what the service's rendering holds
// (points, vectors, lines, segments, circles) and the function curves it
// sampled, gaps never joined. A free point is dragged on the window's grid;
// every change of its grid position is one frame, and the release gives
// the position it stays at.
import { useRef, useState, type PointerEvent } from 'react';
import { geometryWords as words } from '../../texts/geometry-words';
import { isRecord, listOf } from '../../notebook/service-values';
import { gridStep, snapToGrid, stepValue, type ConstructionCurve, type RenderedObject } from './model';

export interface ConstructionDrawingProps {
  rendering: readonly RenderedObject[];
  curves: readonly ConstructionCurve[];
  bounds: readonly number[];
  // The objects that can be dragged (free points).
  draggable: ReadonlySet<string>;
  selected: string | null;
  // The generation of the preview shown, if the drawing shows one.
  previewGeneration?: number | null;
  onSelect: (objectId: string) => void;
  // Positions as exact decimal text on the grid.
  onDrag: (objectId: string, x: string, y: string) => void;
  onRelease: (objectId: string, x: string, y: string) => void;
}

const WIDTH = 600;
const HEIGHT = 400;
const POINT_RADIUS = 5;

type Pair = [number, number];

const numberOr = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

function pairOf(value: unknown): Pair | null {
  if (!isRecord(value)) return null;
  const x = numberOr(value.x);
  const y = numberOr(value.y);
  return x === null || y === null ? null : [x, y];
}

// World to screen and back for a window [xMin, xMax, yMin, yMax].
export function screenMap(bounds: readonly number[]) {
  const [xMin, xMax, yMin, yMax] = bounds;
  const sx = WIDTH / (xMax - xMin);
  const sy = HEIGHT / (yMax - yMin);
  return {
    toScreen: ([x, y]: Pair): Pair => [(x - xMin) * sx, (yMax - y) * sy],
    toWorld: (px: number, py: number): Pair => [xMin + px / sx, yMax - py / sy],
    scale: sx,
  };
}

function Figure({ object, map, span, selected }: { object: RenderedObject; map: ReturnType<typeof screenMap>; span: number; selected: boolean }) {
  const value = object.value;
  if (!value) return null;
  const className = selected ? 'geometry-figure geometry-selected' : 'geometry-figure';
  const line = (a: Pair, b: Pair, extra?: string) => {
    const [x1, y1] = map.toScreen(a);
    const [x2, y2] = map.toScreen(b);
    return <line className={extra ? `${className} ${extra}` : className} x1={x1} y1={y1} x2={x2} y2={y2} data-object-id={object.id} />;
  };
  switch (value.kind) {
    case 'segment': {
      const a = pairOf(value.start);
      const b = pairOf(value.end);
      return a && b ? line(a, b) : null;
    }
    case 'vector': {
      const a = pairOf(value.origin);
      const b = pairOf(value.end);
      return a && b ? line(a, b, 'geometry-vector') : null;
    }
    case 'line': {
      const origin = pairOf(value.origin);
      const direction = pairOf(value.direction);
      if (!origin || !direction) return null;
      const length = Math.hypot(direction[0], direction[1]);
      if (length === 0) return null;
      const t = (2 * span) / length;
      return line([origin[0] - t * direction[0], origin[1] - t * direction[1]], [origin[0] + t * direction[0], origin[1] + t * direction[1]]);
    }
    case 'circle': {
      const centre = pairOf(value.centre);
      const radius = numberOr(value.radius);
      if (!centre || radius === null) return null;
      const [cx, cy] = map.toScreen(centre);
      return <circle className={className} cx={cx} cy={cy} r={Math.abs(radius) * map.scale} fill="none" data-object-id={object.id} />;
    }
    default:
      return null;
  }
}

// The polylines of a sampled curve: each run of finite points is one line.
export function curveRuns(plot: unknown): Pair[][] {
  const runs: Pair[][] = [];
  for (const segment of listOf<unknown>(isRecord(plot) ? plot.segments : null)) {
    let run: Pair[] = [];
    for (const point of listOf<unknown>(segment)) {
      const x = Array.isArray(point) ? numberOr(point[0]) : null;
      const y = Array.isArray(point) ? numberOr(point[1]) : null;
      if (x === null || y === null) {
        if (run.length > 1) runs.push(run);
        run = [];
      } else run.push([x, y]);
    }
    if (run.length > 1) runs.push(run);
  }
  return runs;
}

export function ConstructionDrawing({
  rendering,
  curves,
  bounds,
  draggable,
  selected,
  previewGeneration = null,
  onSelect,
  onDrag,
  onRelease,
}: ConstructionDrawingProps) {
  const map = screenMap(bounds);
  const step = gridStep(bounds);
  const span = Math.max(bounds[1] - bounds[0], bounds[3] - bounds[2]);
  const svg = useRef<SVGSVGElement | null>(null);
  const [dragging, setDragging] = useState<{ objectId: string; x: string; y: string; moved: boolean } | null>(null);

  const gridPosition = (event: PointerEvent): [string, string] | null => {
    const element = svg.current;
    if (!element) return null;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return null;
    const [x, y] = map.toWorld(((event.clientX - box.left) * WIDTH) / box.width, ((event.clientY - box.top) * HEIGHT) / box.height);
    return [snapToGrid(x, step), snapToGrid(y, step)];
  };

  const onMove = (event: PointerEvent) => {
    if (!dragging) return;
    const position = gridPosition(event);
    if (!position || (position[0] === dragging.x && position[1] === dragging.y)) return;
    setDragging({ objectId: dragging.objectId, x: position[0], y: position[1], moved: true });
    onDrag(dragging.objectId, position[0], position[1]);
  };

  const onUp = (event: PointerEvent) => {
    if (!dragging) return;
    setDragging(null);
    // A press without a move selects; it does not move the point.
    if (!dragging.moved) return;
    const position = gridPosition(event) ?? [dragging.x, dragging.y];
    onRelease(dragging.objectId, position[0], position[1]);
  };

  // Grid lines every step, thinned to at most 48 across.
  const gridLines: JSX.Element[] = [];
  const unit = stepValue(step);
  const every = Math.max(1, Math.ceil((bounds[1] - bounds[0]) / unit / 48));
  for (let k = Math.ceil(bounds[0] / unit); k * unit <= bounds[1]; k += every) {
    const [x] = map.toScreen([k * unit, 0]);
    gridLines.push(<line key={`x${k}`} className={k === 0 ? 'geometry-axis' : 'geometry-grid'} x1={x} y1={0} x2={x} y2={HEIGHT} />);
  }
  for (let k = Math.ceil(bounds[2] / unit); k * unit <= bounds[3]; k += every) {
    const [, y] = map.toScreen([0, k * unit]);
    gridLines.push(<line key={`y${k}`} className={k === 0 ? 'geometry-axis' : 'geometry-grid'} x1={0} y1={y} x2={WIDTH} y2={y} />);
  }

  const points = rendering.filter((object) => object.value?.kind === 'point' && pairOf(object.value.point));

  return (
    <svg
      ref={svg}
      className="geometry-drawing"
      viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
      role="img"
      aria-label={words.drawing}
      data-preview-generation={previewGeneration ?? undefined}
      onPointerMove={onMove}
      onPointerUp={onUp}
      onPointerCancel={onUp}
    >
      <g>{gridLines}</g>
      {curves.map((curve) =>
        curveRuns(curve.plot).map((run, index) => (
          <polyline
            key={`${curve.objectId}:${index}`}
            className="geometry-curve"
            fill="none"
            data-object-id={curve.objectId}
            points={run.map((point) => map.toScreen(point).join(',')).join(' ')}
          />
        )),
      )}
      {rendering.map((object) => (
        <Figure key={object.id} object={object} map={map} span={span} selected={object.id === selected} />
      ))}
      {points.map((object) => {
        const [cx, cy] = map.toScreen(pairOf((object.value as Record<string, unknown>).point) as Pair);
        const free = draggable.has(object.id);
        return (
          <g
            key={object.id}
            className={object.id === selected ? 'geometry-point geometry-selected' : 'geometry-point'}
            data-object-id={object.id}
            data-label={object.label}
            data-draggable={free}
            onPointerDown={(event) => {
              onSelect(object.id);
              if (!free) return;
              event.preventDefault();
              (event.currentTarget.ownerSVGElement ?? event.currentTarget).setPointerCapture?.(event.pointerId);
              const position = gridPosition(event);
              if (position) setDragging({ objectId: object.id, x: position[0], y: position[1], moved: false });
            }}
          >
            <circle cx={cx} cy={cy} r={POINT_RADIUS * (free ? 1.4 : 1)} />
            <text x={cx + 8} y={cy - 8}>
              {object.label}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
