// Where a drag or a key takes a handle's variable.
import type { FigureVariable, Point } from '../language';
import { snapValue } from './values';

export const MIN_SAMPLES = 60;
export const MAX_SAMPLES = 600;
export const SEARCH_ROUNDS = 30;
const SEARCH_PRECISION = 1e-3;
// A step by keys or buttons goes on this many more steps while the handle
// has no position.
export const EXTRA_STEPS = 4;
export const KEY_MOTION_MS = 200;

export type Position = (value: number) => Point | null;

// The value whose handle lies nearest to the pointer: evenly spaced
// samples, a ternary search within one spacing of the best, then snapping.
// Bounded: at most MAX_SAMPLES + 1 samples and SEARCH_ROUNDS rounds.
export function nearestValue(variable: FigureVariable, position: Position, pointer: Point): number | null {
  const { de, ate, passo } = variable;
  const n = Math.min(MAX_SAMPLES, Math.max(MIN_SAMPLES, Math.round((ate - de) / passo)));
  const distance = (v: number) => {
    const p = position(v);
    return p === null ? Infinity : Math.hypot(p.x - pointer.x, p.y - pointer.y);
  };
  let best = -1;
  let bestDistance = Infinity;
  const spacing = (ate - de) / n;
  for (let i = 0; i <= n; i += 1) {
    const d = distance(de + spacing * i);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (best < 0) return null;
  let lo = Math.max(de, de + spacing * (best - 1));
  let hi = Math.min(ate, de + spacing * (best + 1));
  // Rounds end early once the interval is far below a step: snapping
  // decides the rest.
  for (let round = 0; round < SEARCH_ROUNDS && hi - lo > passo * SEARCH_PRECISION; round += 1) {
    const a = lo + (hi - lo) / 3;
    const b = hi - (hi - lo) / 3;
    if (distance(a) <= distance(b)) hi = b;
    else lo = a;
  }
  const found = (lo + hi) / 2;
  const snapped = snapValue(variable, distance(found) <= bestDistance ? found : de + spacing * best);
  if (position(snapped) !== null) return snapped;
  // The nearer grid neighbour that has a position.
  const neighbours = [snapValue(variable, snapped - passo), snapValue(variable, snapped + passo)].filter((v) => position(v) !== null);
  if (neighbours.length === 0) return null;
  return neighbours.reduce((a, b) => (distance(b) < distance(a) ? b : a));
}

// A value some steps away from where it is going (or at an end of its
// range); with a position function it steps on, up to EXTRA_STEPS more
// times, while the handle would have no position there.
export function steppedValue(variable: FigureVariable, from: number, steps: number | 'inicio' | 'fim', position?: Position): number {
  if (steps === 'inicio') return variable.de;
  if (steps === 'fim') return variable.ate;
  let v = snapValue(variable, from + steps * variable.passo);
  const direction = Math.sign(steps);
  for (let more = 0; more < EXTRA_STEPS && position !== undefined && position(v) === null; more += 1) {
    const next = snapValue(variable, v + direction * variable.passo);
    if (next === v) break;
    v = next;
  }
  return v;
}
