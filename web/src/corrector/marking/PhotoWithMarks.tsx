// A photographed page with one pin per group of lines and a ring around each
// wrong line; also the whole-photograph viewer of the `photo` place.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import { usePageImage } from '../pages/images';
import { photoMarks, type PinLine, type PinState, type Ring } from './pins';
import {
  clampView,
  doubleTapView,
  fittedSize,
  isDoubleTap,
  isTap,
  pinchView,
  type Point,
  type Size,
  type Touch,
  type View,
} from './photo-gestures';
import type { Box } from './record';
import './photo.css';

export interface PageImageRef {
  notebookId: string;
  assetId: string;
  // Known from the page's preview; sniffed from the bytes otherwise.
  mime?: string;
  width: number;
  height: number;
  // The image was left out of the copy the page came from.
  leftOut?: boolean;
}

export interface PhotoWithMarksProps {
  image: PageImageRef | null;
  lines: readonly PinLine[];
  // While revealing: the index (into `lines`) of the line being revealed;
  // lines before it are shown, lines after it wait. Null shows everything.
  revealing: number | null;
  compact?: boolean;
  onOpen?: () => void;
}

// A photograph of unknown size is framed as an upright 4:3 page.
const UPRIGHT: Size = { width: 3, height: 4 };

const known = (size: Size) => size.width > 0 && size.height > 0;

// The image's size from its reference, else from the picture once loaded.
function useImageSize(image: PageImageRef | null): [Size, (img: HTMLImageElement) => void] {
  const [natural, setNatural] = useState<{ assetId: string; size: Size } | null>(null);
  const assetId = image?.assetId ?? '';
  const given = image ? { width: image.width, height: image.height } : UPRIGHT;
  const measured = natural?.assetId === assetId && known(natural.size) ? natural.size : null;
  const size = known(given) ? given : (measured ?? UPRIGHT);
  const loaded = useCallback(
    (img: HTMLImageElement) => setNatural({ assetId, size: { width: img.naturalWidth, height: img.naturalHeight } }),
    [assetId],
  );
  return [size, loaded];
}

const percent = (fraction: number) => `${fraction * 100}%`;
const boxStyle = (box: Box): CSSProperties => ({
  left: percent(box.x),
  top: percent(box.y),
  width: percent(box.w),
  height: percent(box.h),
});

// A ring stands a little way outside the box it circles.
const RING_GAP = 5;
const ringStyle = (box: Box): CSSProperties => ({
  left: `calc(${percent(box.x)} - ${RING_GAP}px)`,
  top: `calc(${percent(box.y)} - ${RING_GAP}px)`,
  width: `calc(${percent(box.w)} + ${2 * RING_GAP}px)`,
  height: `calc(${percent(box.h)} + ${2 * RING_GAP}px)`,
});

// The rings and their numbers are drawn on the picture, as the margin's pins
// are: the marks they stand for are read out in the lines' list, so they are
// no text of the frame's own, and its name need not begin with them.
function Rings({ rings }: { rings: readonly Ring[] }) {
  return rings.map((ring) => (
    <span key={ring.line} className="cx-photo-ring" style={ringStyle(ring.box)} aria-hidden="true">
      <span className="cx-photo-ring-number">{ring.number}</span>
    </span>
  ));
}

const PIN_SIGNS: Partial<Record<PinState, string>> = { wrong: '✕', right: '✓', carried: '✓', open: '?' };

function PinSign({ state }: { state: PinState }) {
  if (state === 'now') return <span className="cx-pin-spinner" />;
  return <span className="cx-pin-sign">{PIN_SIGNS[state] ?? ''}</span>;
}

// The frame's name starts with its visible text, the ring numbers, then
// names the picture and what pressing it does.
function frameName(rings: readonly Ring[]): string {
  const w = words.pageWords.images;
  const shown = rings.length === 0 ? w.photograph : w.ringed(rings.map((ring) => ring.number));
  return `${shown}. ${w.openViewer}`;
}

export function PhotoWithMarks({ image, lines, revealing, compact = false, onOpen }: PhotoWithMarksProps) {
  const picture = usePageImage(image?.notebookId ?? '', image?.assetId ?? null, image?.mime, image?.leftOut);
  const [size, loaded] = useImageSize(image);
  const { pins, rings } = useMemo(() => photoMarks(lines, revealing), [lines, revealing]);
  if (!image) return null;
  const ratio = size.width / size.height;
  const inside = (
    <>
      {picture.url ? (
        <img className="cx-photo-image" src={picture.url} alt={words.pageWords.images.photograph} onLoad={(e) => loaded(e.currentTarget)} />
      ) : picture.leftOut ? (
        <span className="cx-photo-left-out">{words.pageWords.images.leftOut}</span>
      ) : null}
      {picture.url &&
        pins.map((pin) => <span key={pin.lines[0]} className={`cx-photo-box cx-photo-box-${pin.state}`} style={boxStyle(pin.box)} />)}
      {picture.url && <Rings rings={rings} />}
    </>
  );
  const frameStyle = { aspectRatio: `${size.width} / ${size.height}`, '--cx-photo-ratio': ratio } as CSSProperties;
  return (
    <figure className={compact ? 'cx-photo cx-photo-compact' : 'cx-photo'}>
      <div className="cx-photo-body">
        {onOpen && picture.url ? (
          <button type="button" className="cx-photo-frame" style={frameStyle} onClick={onOpen} aria-label={frameName(rings)}>
            {inside}
          </button>
        ) : (
          <div className="cx-photo-frame" style={frameStyle}>
            {inside}
          </div>
        )}
        {pins.length > 0 && (
          <div className="cx-photo-margin" aria-hidden="true">
            {pins.map((pin) => (
              <span key={pin.lines[0]} className={`cx-pin cx-pin-${pin.state}`} style={{ top: percent(pin.y) }}>
                <PinSign state={pin.state} />
              </span>
            ))}
          </div>
        )}
      </div>
    </figure>
  );
}

export interface PhotoViewerProps {
  image: PageImageRef;
  lines: readonly PinLine[];
  onClose: () => void;
}

// The size of an element, kept up to date.
function useElementSize(): [(element: HTMLElement | null) => void, Size] {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  useLayoutEffect(() => {
    if (!element) return;
    const measure = () =>
      setSize((old) =>
        old.width === element.clientWidth && old.height === element.clientHeight
          ? old
          : { width: element.clientWidth, height: element.clientHeight },
      );
    measure();
    if (typeof ResizeObserver === 'undefined') {
      window.addEventListener('resize', measure);
      return () => window.removeEventListener('resize', measure);
    }
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return [setElement, size];
}

// What the pointers on the photograph are doing.
interface Gesture {
  pointers: Map<number, Point>;
  down: Touch | null;
  // The view and pointers where the current drag or pinch began.
  start: View;
  from: Point[];
  lastTap: Touch | null;
}

export function PhotoViewer({ image, lines, onClose }: PhotoViewerProps) {
  const { phone } = useShell();
  const picture = usePageImage(image.notebookId, image.assetId, image.mime, image.leftOut);
  const [size, loaded] = useImageSize(image);
  const [stageRef, frame] = useElementSize();
  const fitted = useMemo(() => fittedSize(size, frame), [size.width, size.height, frame]);
  const [view, setView] = useState<View>({ scale: 1, x: 0, y: 0 });
  const { rings } = useMemo(() => photoMarks(lines, null), [lines]);
  const gesture = useRef<Gesture>({ pointers: new Map(), down: null, start: view, from: [], lastTap: null });
  // Drawn within bounds: a new frame or photograph size moves the view back.
  const shown = clampView(view, fitted, frame);
  const viewRef = useRef(shown);
  viewRef.current = shown;
  const closeRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    closeRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        onClose();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const pointOf = (event: PointerEvent<HTMLElement>): Point => {
    const rect = event.currentTarget.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };

  // Every change in the number of pointers starts the drag or pinch afresh.
  const restart = () => {
    const g = gesture.current;
    g.start = viewRef.current;
    g.from = [...g.pointers.values()];
  };

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    const g = gesture.current;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const at = pointOf(event);
    g.pointers.set(event.pointerId, at);
    g.down = g.pointers.size === 1 ? { ...at, t: event.timeStamp } : null;
    restart();
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const g = gesture.current;
    if (!g.pointers.has(event.pointerId)) return;
    g.pointers.set(event.pointerId, pointOf(event));
    const now = [...g.pointers.values()];
    if (now.length >= 2 && g.from.length >= 2) {
      setView(pinchView(g.start, [g.from[0], g.from[1]], [now[0], now[1]], fitted, frame));
    } else if (now.length === 1 && g.from.length === 1) {
      const [from] = g.from;
      setView(clampView({ ...g.start, x: g.start.x + now[0].x - from.x, y: g.start.y + now[0].y - from.y }, fitted, frame));
    }
  };

  const onPointerUp = (event: PointerEvent<HTMLElement>) => {
    const g = gesture.current;
    if (!g.pointers.delete(event.pointerId)) return;
    const up: Touch = { ...pointOf(event), t: event.timeStamp };
    if (g.pointers.size === 0 && g.down && isTap(g.down, up)) {
      if (isDoubleTap(g.lastTap, up)) {
        setView(doubleTapView(viewRef.current, up, fitted, frame));
        g.lastTap = null;
      } else {
        g.lastTap = up;
      }
    }
    if (g.pointers.size > 0) g.down = null;
    restart();
  };

  const onPointerCancel = (event: PointerEvent<HTMLElement>) => {
    gesture.current.pointers.delete(event.pointerId);
    gesture.current.down = null;
    restart();
  };

  const hint = words.pageWords.images.viewerHint(phone);
  return (
    <div className="cx-photo-viewer" role="dialog" aria-modal="true" aria-label={words.pageWords.images.photograph}>
      <div
        ref={stageRef}
        className="cx-photo-viewer-stage"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerCancel}
      >
        {picture.leftOut ? (
          <p className="cx-photo-left-out">{words.pageWords.images.leftOut}</p>
        ) : (
          picture.url &&
          fitted.width > 0 && (
            <div
              className="cx-photo-viewer-image"
              style={{ left: shown.x, top: shown.y, width: fitted.width * shown.scale, height: fitted.height * shown.scale }}
            >
              <img src={picture.url} alt={words.pageWords.images.photograph} draggable={false} onLoad={(e) => loaded(e.currentTarget)} />
              <Rings rings={rings} />
            </div>
          )
        )}
      </div>
      {!picture.leftOut && <p className="cx-photo-viewer-hint">{hint}</p>}
      <button ref={closeRef} type="button" className="cx-photo-viewer-close" onClick={onClose} aria-label={words.pageWords.images.closeViewer}>
        ✕
      </button>
    </div>
  );
}
