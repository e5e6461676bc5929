// The proposition's triangle: B and C stay put, A is dragged. Its angles
// are shown in whole degrees that always add up to 180, rounded by largest
// remainder so that rounding never shows 179 or 181.
export interface Point {
  x: number;
  y: number;
}

export const START_ANGLES = { A: 67, B: 62, C: 51 } as const;
export const HALF_TURN = 180;

// The drawing's frame: B and C on the base line, y growing downwards.
export const FRAME = { width: 400, height: 280 } as const;
export const B: Point = { x: 60, y: 240 };
export const C: Point = { x: 340, y: 240 };
// A stays this far above the base and inside the frame, so the triangle
// never flattens.
export const A_MIN_HEIGHT = 24;
export const A_MARGIN = 12;

const RADIANS = Math.PI / 180;

// A from the angles at B and C, above the base.
export function apexFromAngles(b: number, c: number): Point {
  const base = C.x - B.x;
  const tb = Math.tan(b * RADIANS);
  const tc = Math.tan(c * RADIANS);
  const along = (base * tc) / (tb + tc);
  return { x: B.x + along, y: B.y - along * tb };
}

export const START_A = apexFromAngles(START_ANGLES.B, START_ANGLES.C);

export function clampApex(point: Point): Point {
  return {
    x: Math.min(FRAME.width - A_MARGIN, Math.max(A_MARGIN, point.x)),
    y: Math.min(B.y - A_MIN_HEIGHT, Math.max(A_MARGIN, point.y)),
  };
}

function angleAt(vertex: Point, p: Point, q: Point): number {
  const ux = p.x - vertex.x;
  const uy = p.y - vertex.y;
  const vx = q.x - vertex.x;
  const vy = q.y - vertex.y;
  const cos = (ux * vx + uy * vy) / (Math.hypot(ux, uy) * Math.hypot(vx, vy));
  return Math.acos(Math.min(1, Math.max(-1, cos))) / RADIANS;
}

// The exact angles, in degrees.
export function triangleAngles(a: Point): [number, number, number] {
  return [angleAt(a, B, C), angleAt(B, a, C), angleAt(C, a, B)];
}

// Whole degrees adding up to 180: each angle rounded down, the degrees left
// over given to the largest remainders.
export function wholeDegrees(angles: readonly [number, number, number]): [number, number, number] {
  const total = angles[0] + angles[1] + angles[2];
  const scaled = angles.map((angle) => (angle * HALF_TURN) / total);
  const whole = scaled.map(Math.floor);
  let left = HALF_TURN - whole.reduce((sum, n) => sum + n, 0);
  const order = [0, 1, 2].sort((i, j) => scaled[j] - whole[j] - (scaled[i] - whole[i]));
  for (const i of order) {
    if (left <= 0) break;
    whole[i] += 1;
    left -= 1;
  }
  return whole as [number, number, number];
}
