// Random walks of the probability figures. Every walk comes from one seeded
// generator, so a seed gives the same walk in every panel and figure.

export const MAX_WALK_STEPS = 1_000_000;
export const MAX_SPACE_WALK_STEPS = 100_000;
export const MAX_GAMES = 200_000;
export const MAX_GAME_STEPS = 1_000;
// Walk results kept before the cache is emptied.
export const MAX_WALK_RESULTS = 200;

// mulberry32, its 32-bit state started from the seed.
export function walkGenerator(seed: number): () => number {
  const start = (BigInt(Math.trunc(seed)) * 2654435761n + 2654435769n) & 0xffffffffn;
  let state = Number(start) | 0;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

type WalkResult = number | string | null;
const results = new Map<string, WalkResult>();

function cached(key: string, compute: () => WalkResult): WalkResult {
  if (results.has(key)) return results.get(key)!;
  const value = compute();
  if (results.size > MAX_WALK_RESULTS) results.clear();
  results.set(key, value);
  return value;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const finite = (...vs: number[]) => vs.every((v) => Number.isFinite(v));

interface LineWalk {
  positions: Int32Array;
}

function line_walk(seed: number, steps: number): LineWalk {
  const draw = walkGenerator(seed);
  const positions = new Int32Array(steps + 1);
  for (let i = 1; i <= steps; i += 1) positions[i] = positions[i - 1] + (draw() < 0.5 ? 1 : -1);
  return { positions };
}

function space_walk(seed: number, steps: number, d: number): Int32Array[] {
  const draw = walkGenerator(seed * 104729 + d);
  const coords: Int32Array[] = [];
  let now = new Int32Array(d);
  coords.push(now);
  for (let i = 1; i <= steps; i += 1) {
    const k = Math.floor(draw() * 2 * d);
    now = now.slice();
    now[Math.floor(k / 2)] += k % 2 === 1 ? 1 : -1;
    coords.push(now);
  }
  return coords;
}

// Steps after which the walk is ahead: above 0, or at 0 coming from above.
function steps_ahead(positions: ArrayLike<number>): number {
  let ahead = 0;
  for (let i = 1; i < positions.length; i += 1) {
    if (positions[i] > 0 || (positions[i] === 0 && positions[i - 1] > 0)) ahead += 1;
  }
  return ahead;
}

const lineSteps = (n: number) => clamp(Math.round(n), 0, MAX_WALK_STEPS);

function line_summary(kind: string, s: number, n: number): WalkResult {
  if (!finite(s, n)) return null;
  const steps = lineSteps(n);
  return cached(`${kind}|${s}|${steps}`, () => {
    const { positions } = line_walk(s, steps);
    switch (kind) {
      case 'final':
        return positions[steps];
      case 'minimo':
        return positions.reduce((a, b) => Math.min(a, b), 0);
      case 'maximo':
        return positions.reduce((a, b) => Math.max(a, b), 0);
      case 'vezesafrente':
        return steps_ahead(positions);
      case 'regressos':
        return positions.slice(1).filter((p) => p === 0).length;
      default:
        return positions.reduce((a, b) => Math.max(a, Math.abs(b)), 0);
    }
  });
}

function space_summary(kind: 'regressos' | 'amplitude', s: number, n: number, dimension: number): WalkResult {
  if (!finite(s, n, dimension)) return null;
  const d = clamp(Math.round(dimension), 1, 3);
  if (d === 1) return line_summary(kind, s, n);
  const steps = clamp(Math.round(n), 0, MAX_SPACE_WALK_STEPS);
  return cached(`${kind}|${s}|${steps}|${d}`, () => {
    const coords = space_walk(s, steps, d);
    if (kind === 'regressos') return coords.slice(1).filter((c) => c.every((v) => v === 0)).length;
    return coords.reduce((a, c) => Math.max(a, ...Array.from(c, Math.abs)), 0);
  });
}

const coordinate = (v: number) => {
  const text = v.toFixed(4).replace(/0+$/, '').replace(/\.$/, '');
  return text === '-0' ? '0' : text;
};

function walk_points(s: number, n: number, every: number): string {
  const steps = lineSteps(n);
  const k = Math.max(1, Math.round(every));
  return cached(`passeio|${s}|${steps}|${k}`, () => {
    const { positions } = line_walk(s, steps);
    const shown: string[] = [];
    for (let i = 0; i <= steps; i += k) shown.push(`(${i}, ${positions[i]})`);
    if (steps % k !== 0) shown.push(`(${steps}, ${positions[steps]})`);
    return shown.join(' ');
  }) as string;
}

function space_points(s: number, n: number, d: 2 | 3): string {
  const steps = clamp(Math.round(n), 0, MAX_SPACE_WALK_STEPS);
  return cached(`passeio${d}|${s}|${steps}`, () =>
    space_walk(s, steps, d)
      .map((c) => (d === 2 ? `(${coordinate(c[0])}, ${coordinate(c[1])})` : `(${coordinate(c[0] + 0.55 * c[2])}, ${coordinate(c[1] + 0.4 * c[2])})`))
      .join(' '),
  ) as string;
}

function games(s: number, count: number, n: number): { games: number; steps: number; walks: (visit: (positions: Int32Array) => void) => void } {
  const g = clamp(Math.round(count), 1, MAX_GAMES);
  const steps = clamp(Math.round(n), 1, MAX_GAME_STEPS);
  return {
    games: g,
    steps,
    walks: (visit) => {
      const draw = walkGenerator(s * 7919 + 17);
      const positions = new Int32Array(steps + 1);
      for (let game = 0; game < g; game += 1) {
        for (let i = 1; i <= steps; i += 1) positions[i] = positions[i - 1] + (draw() < 0.5 ? 1 : -1);
        visit(positions);
      }
    },
  };
}

function frequencies(values: number[], counts: Map<number, number>, total: number): string {
  return values.map((v) => `${v} ${coordinate((counts.get(v) ?? 0) / total)}`).join('; ');
}

function final_positions(s: number, count: number, n: number, limit?: number): string {
  const run = games(s, count, n);
  const m = clamp(Math.round(limit ?? run.steps), 1, run.steps);
  return cached(`finais|${s}|${run.games}|${run.steps}|${m}`, () => {
    const counts = new Map<number, number>();
    run.walks((p) => counts.set(p[run.steps], (counts.get(p[run.steps]) ?? 0) + 1));
    const from = (run.steps - m) % 2 === 0 ? -m : -m + 1;
    const values: number[] = [];
    for (let v = from; v <= -from; v += 2) values.push(v);
    return frequencies(values, counts, run.games);
  }) as string;
}

function ahead_counts(s: number, count: number, n: number): string {
  const run = games(s, count, n);
  return cached(`afrente|${s}|${run.games}|${run.steps}`, () => {
    const counts = new Map<number, number>();
    run.walks((p) => {
      const ahead = steps_ahead(p);
      counts.set(ahead, (counts.get(ahead) ?? 0) + 1);
    });
    const by = run.steps % 2 === 1 ? 1 : 2;
    const values: number[] = [];
    for (let v = 0; v <= run.steps; v += by) values.push(v);
    return frequencies(values, counts, run.games);
  }) as string;
}

export const WALK_NUMBER_CALLS = ['final', 'minimo', 'maximo', 'vezesafrente', 'regressos', 'amplitude'] as const;
export const WALK_LIST_CALLS = ['passeio', 'passeio2', 'passeio3', 'finais', 'afrente'] as const;
const LIST_CALLS: ReadonlySet<string> = new Set(WALK_LIST_CALLS);

export const isWalkListCall = (name: string): boolean => LIST_CALLS.has(name);

// A walk call of numbers: a number, a text for the lists, or nothing.
export function walkCall(name: string, args: number[]): number | string | null {
  if (!finite(...args)) return null;
  const [s, n, third, fourth] = args;
  if (s === undefined || n === undefined) return null;
  switch (name) {
    case 'final':
      if (Math.round(n) < 0 || Math.round(n) > MAX_WALK_STEPS) return null;
      return line_summary('final', s, n);
    case 'minimo':
    case 'maximo':
    case 'vezesafrente':
      return line_summary(name, s, n);
    case 'regressos':
    case 'amplitude':
      return third === undefined ? line_summary(name, s, n) : space_summary(name, s, n, third);
    case 'passeio':
      return walk_points(s, n, third ?? 1);
    case 'passeio2':
      return space_points(s, n, 2);
    case 'passeio3':
      return space_points(s, n, 3);
    case 'finais':
      if (third === undefined) return null;
      return final_positions(s, n, third, fourth);
    case 'afrente':
      if (third === undefined) return null;
      return ahead_counts(s, n, third);
    default:
      return null;
  }
}

export function forgetWalksForTests(): void {
  results.clear();
}
