// The values an interactive figure shares between its panels: the values on
// show, the values they move towards, and each panel's current step.
import type { FigureVariable, PanelModel } from '../language';
import { figureVariables, startValues } from '../language';

export type Values = Record<string, number>;

// Decimals kept by snapping, so that 0.1 + 0.2 lands on 0.3.
const SNAP_DECIMALS = 10;

// A value clamped to its range, moved to the nearest grid value and rounded.
export function snapValue(variable: FigureVariable, value: number): number {
  const clamp = (v: number) => Math.min(variable.ate, Math.max(variable.de, v));
  const k = Math.round((clamp(value) - variable.de) / variable.passo);
  return Number(clamp(variable.de + k * variable.passo).toFixed(SNAP_DECIMALS));
}

// The ease-in-out curve of a motion, t the elapsed share of its duration.
export function ease(t: number): number {
  return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) ** 2 / 2;
}

export function reducedMotion(): boolean {
  return typeof window !== 'undefined' && window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
}

type Frame = (callback: (now: number) => void) => () => void;

function animation_frame(callback: (now: number) => void): () => void {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(callback);
    return () => cancelAnimationFrame(id);
  }
  const id = setTimeout(() => callback(performance.now()), 16);
  return () => clearTimeout(id);
}

export class SharedFigureValues {
  readonly variables: FigureVariable[];
  // For each panel, the names whose controls it shows.
  readonly owners: string[][];
  readonly steps: number[];
  shown: Values;
  target: Values;
  version = 0;
  private listeners = new Set<() => void>();
  private cancel: (() => void) | null = null;

  constructor(
    models: readonly PanelModel[],
    private readonly reduced: () => boolean = reducedMotion,
    private readonly frame: Frame = animation_frame,
  ) {
    this.variables = figureVariables(models);
    const taken = new Set<string>();
    this.owners = models.map((m) => {
      if (!m.interactive) return [];
      const own = m.variables.map((v) => v.nome).filter((n) => !taken.has(n));
      own.forEach((n) => taken.add(n));
      return own;
    });
    this.steps = models.map(() => 0);
    this.shown = startValues(this.variables);
    this.target = { ...this.shown };
  }

  variable(name: string): FigureVariable | undefined {
    return this.variables.find((v) => v.nome === name);
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  snapshot = (): number => this.version;

  private changed(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }

  // Merges values into the targets and moves the shown values there: at
  // once with a duration of 0 or under reduced motion, else frame by frame.
  set(values: Values, duration: number): void {
    const known = Object.entries(values).filter(([name, v]) => this.variable(name) !== undefined && Number.isFinite(v));
    if (known.length === 0) return;
    this.stop_motion();
    Object.assign(this.target, Object.fromEntries(known));
    if (duration <= 0 || this.reduced()) {
      this.shown = { ...this.target };
      this.changed();
      return;
    }
    const from = { ...this.shown };
    const goal = { ...this.target };
    let start: number | null = null;
    const choice = (name: string) => this.variable(name)?.opcoes !== null;
    // Choices jump at once; numbers move.
    this.shown = { ...from, ...Object.fromEntries(Object.keys(goal).filter(choice).map((n) => [n, goal[n]])) };
    this.changed();
    const tick = (now: number) => {
      start ??= now;
      const t = Math.min(1, (now - start) / duration);
      const e = ease(t);
      const next: Values = { ...this.shown };
      for (const [name, v] of Object.entries(goal)) next[name] = choice(name) ? v : from[name] + (v - from[name]) * e;
      this.shown = t >= 1 ? { ...goal } : next;
      this.cancel = t >= 1 ? null : this.frame(tick);
      this.changed();
    };
    this.cancel = this.frame(tick);
  }

  set_step(panel: number, index: number): void {
    if (this.steps[panel] === index) return;
    this.steps[panel] = index;
    this.changed();
  }

  stop_motion(): void {
    this.cancel?.();
    this.cancel = null;
  }

  // The figure is no longer shown: its motion ends.
  dispose(): void {
    this.stop_motion();
  }
}
