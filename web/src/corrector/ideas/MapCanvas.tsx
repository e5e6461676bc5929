// The wide map: a canvas in map coordinates that loads the tiles it
// touches, draws each course as a cloud, the threads and the ideas, pans by
// dragging and zooms by the wheel or its buttons; and a minimap of it all.
import { useRef, useState, type PointerEvent, type WheelEvent } from 'react';
import words from '../../texts/corrector-words';
import { Pressable } from './MapLevels';
import { tilesOfView, useTiles, type View } from './map';
import { LOOKALIKE, courseColour, type Idea, type MapPoint, type MapSummary } from './model';

export const INITIAL_VIEW: View = { x: -700, y: -1300, w: 1400, h: 900 };
export const CLOUD_RADIUS = 320;
export const IDEA_RADIUS = 7;
export const CHOSEN_RADIUS = 11;
// The wheel zooms out by the first and in by the second; the buttons by these.
export const WHEEL_OUT = 1.12;
export const WHEEL_IN = 0.89;
export const BUTTON_OUT = 1.25;
export const BUTTON_IN = 0.8;
// Names are 13 pixels at a view 900 units wide.
const NAME_SIZE = 13;
const NAME_WIDTH_UNIT = 900;
export const MINIMAP_EXTENT = 1300;

export function zoomed(view: View, factor: number): View {
  const w = view.w * factor;
  const h = view.h * factor;
  return { x: view.x + (view.w - w) / 2, y: view.y + (view.h - h) / 2, w, h };
}

export const centredOn = (view: View, point: MapPoint): View => ({ ...view, x: point.x - view.w / 2, y: point.y - view.h / 2 });

export interface MapCanvasProps {
  summary: MapSummary;
  view: View;
  onView(view: View): void;
  hidden: ReadonlySet<string>;
  chosen: Idea | null;
  onChoose(id: string): void;
}

export function MapCanvas({ summary, view, onView, hidden, chosen, onChoose }: MapCanvasProps) {
  const w = words.ideaMapWords;
  const tiles = useTiles(tilesOfView(view));
  const drag = useRef<{ pointer: number; x: number; y: number; view: View; moved: boolean } | null>(null);
  const svg = useRef<SVGSVGElement>(null);
  const [, setDragging] = useState(false);
  const near = new Set(chosen ? [chosen.id, ...chosen.ligacoes.map((link) => link.outra.id)] : []);
  const nameSize = (NAME_SIZE * view.w) / NAME_WIDTH_UNIT;

  const unitsPerPixel = () => view.w / Math.max(1, svg.current?.getBoundingClientRect().width ?? view.w);
  const onPointerDown = (event: PointerEvent<SVGSVGElement>) => {
    drag.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, view, moved: false };
    setDragging(true);
  };
  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    const current = drag.current;
    if (!current || current.pointer !== event.pointerId) return;
    const scale = unitsPerPixel();
    const dx = (event.clientX - current.x) * scale;
    const dy = (event.clientY - current.y) * scale;
    if (Math.abs(dx) + Math.abs(dy) > 0) current.moved = true;
    onView({ ...current.view, x: current.view.x - dx, y: current.view.y - dy });
  };
  const onPointerUp = () => {
    drag.current = null;
    setDragging(false);
  };
  const onWheel = (event: WheelEvent<SVGSVGElement>) => onView(zoomed(view, event.deltaY > 0 ? WHEEL_OUT : WHEEL_IN));

  const threads = new Map(tiles.flatMap((tile) => tile.fios).map((thread) => [`${thread.de} ${thread.para}`, thread]));
  const points = new Map(tiles.flatMap((tile) => tile.pontos).map((point) => [point.id, point]));
  const courses = summary.cursos.filter((course) => course.n > 0 && Object.hasOwn(summary.centros, course.id));

  return (
    <div className="id-canvas-frame">
      <svg
        ref={svg}
        className="id-canvas"
        viewBox={`${view.x} ${view.y} ${view.w} ${view.h}`}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onWheel={onWheel}
        role="group"
        aria-label={w.yourMap}
      >
        {courses.map((course) => {
          const { x, y } = summary.centros[course.id];
          return (
            <g key={course.id} className="id-cloud" opacity={hidden.has(course.id) ? 0.25 : 1}>
              <circle cx={x} cy={y} r={CLOUD_RADIUS} fill={courseColour(course.id)} />
              <text x={x} y={y - CLOUD_RADIUS - 12} fontSize={nameSize * 1.2}>
                {`${course.titulo.toUpperCase()} · ${course.n}`}
              </text>
            </g>
          );
        })}
        {[...threads.values()].map((thread) => (
          <line
            key={`${thread.de} ${thread.para}`}
            x1={thread.x1}
            y1={thread.y1}
            x2={thread.x2}
            y2={thread.y2}
            className={thread.tipo === LOOKALIKE ? 'id-thread-line id-thread-lookalike' : 'id-thread-line'}
            strokeWidth={view.w / 600}
          />
        ))}
        {[...points.values()]
          .filter((point) => !hidden.has(point.curso))
          .map((point) => (
            <Pressable key={point.id} className="id-point" label={point.nome} onPress={() => onChoose(point.id)}>
              <circle cx={point.x} cy={point.y} r={chosen?.id === point.id ? CHOSEN_RADIUS : IDEA_RADIUS} fill={courseColour(point.curso)} />
              {near.has(point.id) ? (
                <text x={point.x} y={point.y - 16} fontSize={nameSize}>
                  {point.nome}
                </text>
              ) : null}
            </Pressable>
          ))}
      </svg>
      <div className="id-zoom">
        <button type="button" aria-label={w.zoomInBy} onClick={() => onView(zoomed(view, BUTTON_IN))}>
          +
        </button>
        <button type="button" aria-label={w.zoomOutBy} onClick={() => onView(zoomed(view, BUTTON_OUT))}>
          −
        </button>
      </div>
      <svg
        className="id-minimap"
        viewBox={`${-MINIMAP_EXTENT} ${-MINIMAP_EXTENT} ${2 * MINIMAP_EXTENT} ${2 * MINIMAP_EXTENT}`}
        role="img"
        aria-label={w.minimap}
      >
        {courses.map((course) => (
          <circle key={course.id} cx={summary.centros[course.id].x} cy={summary.centros[course.id].y} r={CLOUD_RADIUS / 2} fill={courseColour(course.id)} />
        ))}
        <rect x={view.x} y={view.y} width={view.w} height={view.h} className="id-minimap-view" />
      </svg>
    </div>
  );
}
