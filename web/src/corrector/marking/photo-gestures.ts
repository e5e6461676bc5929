// The arithmetic of the whole-photograph viewer: what counts as a tap and a
// double tap, zooming about a point, and keeping the photograph in view.
// Positions are in pixels of the view; a `View` places the fitted photograph,
// scaled by `scale`, with its top left corner at (`x`, `y`).

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface View {
  scale: number;
  x: number;
  y: number;
}

export interface Touch extends Point {
  // Milliseconds, from any one clock.
  t: number;
}

export const MIN_SCALE = 1;
export const MAX_SCALE = 4;
export const DOUBLE_TAP_SCALE = 2.5;
const TAP_TRAVEL = 10;
const TAP_HOLD_MS = 350;
const DOUBLE_TAP_MS = 300;
const DOUBLE_TAP_TRAVEL = 32;

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);

// A press and its release make a tap when the pointer barely moved and was
// lifted quickly.
export function isTap(down: Touch, up: Touch): boolean {
  return distance(down, up) <= TAP_TRAVEL && up.t - down.t <= TAP_HOLD_MS;
}

// A tap that closely follows the previous one, in time and place.
export function isDoubleTap(previous: Touch | null, tap: Touch): boolean {
  return previous !== null && tap.t - previous.t <= DOUBLE_TAP_MS && distance(previous, tap) <= DOUBLE_TAP_TRAVEL;
}

// The photograph's size at scale 1: as large as fits in the frame.
export function fittedSize(image: Size, frame: Size): Size {
  if (image.width <= 0 || image.height <= 0) return { width: 0, height: 0 };
  const ratio = Math.min(frame.width / image.width, frame.height / image.height);
  return { width: image.width * ratio, height: image.height * ratio };
}

// Along each axis, a photograph larger than the frame always covers it; a
// smaller one sits in the middle.
export function clampView(view: View, fitted: Size, frame: Size): View {
  const scale = Math.min(MAX_SCALE, Math.max(MIN_SCALE, view.scale));
  const axis = (at: number, size: number, room: number) =>
    size >= room ? Math.min(0, Math.max(room - size, at)) : (room - size) / 2;
  return {
    scale,
    x: axis(view.x, fitted.width * scale, frame.width),
    y: axis(view.y, fitted.height * scale, frame.height),
  };
}

export function fitView(fitted: Size, frame: Size): View {
  return clampView({ scale: MIN_SCALE, x: 0, y: 0 }, fitted, frame);
}

// The point of the photograph under `at` stays under it while the scale
// changes to `scale` (kept within bounds).
function scaledAbout(view: View, scale: number, at: Point): View {
  const next = Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
  const factor = next / view.scale;
  return { scale: next, x: at.x - (at.x - view.x) * factor, y: at.y - (at.y - view.y) * factor };
}

export function zoomAbout(view: View, scale: number, at: Point, fitted: Size, frame: Size): View {
  return clampView(scaledAbout(view, scale, at), fitted, frame);
}

// A double tap looks closer around the point, or goes back to the fit.
export function doubleTapView(view: View, at: Point, fitted: Size, frame: Size): View {
  if (view.scale > MIN_SCALE) return fitView(fitted, frame);
  return zoomAbout(view, DOUBLE_TAP_SCALE, at, fitted, frame);
}

// Two fingers: the scale follows the spread and the photograph follows their
// middle, both measured from where the pinch began.
export function pinchView(start: View, from: [Point, Point], to: [Point, Point], fitted: Size, frame: Size): View {
  const middle = (pair: [Point, Point]) => ({ x: (pair[0].x + pair[1].x) / 2, y: (pair[0].y + pair[1].y) / 2 });
  const spread = distance(from[0], from[1]);
  const scale = spread > 0 ? (start.scale * distance(to[0], to[1])) / spread : start.scale;
  const a = middle(from);
  const b = middle(to);
  const zoomed = scaledAbout(start, scale, a);
  return clampView({ ...zoomed, x: zoomed.x + b.x - a.x, y: zoomed.y + b.y - a.y }, fitted, frame);
}
