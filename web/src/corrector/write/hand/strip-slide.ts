// The strip's horizontal slide: the writing grows to the right, and a short
// while after each stroke the view moves so there is room to go on.
import type { Timer } from '../typed-page';

export const SLIDE_DELAY_MS = 350;
export const SLIDE_DURATION_MS = 180;
// Fractions of the view width.
const SLIDE_AHEAD = 0.62;
const SLIDE_BACK = 0.15;
const SLIDE_KEEP = 0.3;

// The offset the view moves to, or null when it stays: the writing's right
// edge, measured from the current offset, has run past 62 % of the view or
// (once slid) fallen back under 15 %; it is then placed at 30 %.
export function slideTarget(rightEdge: number, viewWidth: number, offset: number): number | null {
  const seen = rightEdge - offset;
  const ahead = seen > SLIDE_AHEAD * viewWidth;
  const behind = offset !== 0 && seen < SLIDE_BACK * viewWidth;
  if (!ahead && !behind) return null;
  const target = Math.max(0, rightEdge - SLIDE_KEEP * viewWidth);
  return target === offset ? null : target;
}

export const easeOutCubic = (t: number) => 1 - (1 - t) ** 3;

// The offset `elapsed` ms into a slide from `from` to `to`.
export function slideOffsetAt(from: number, to: number, elapsed: number): number {
  const t = Math.min(1, Math.max(0, elapsed / SLIDE_DURATION_MS));
  return t === 1 ? to : from + (to - from) * easeOutCubic(t);
}

export interface Frames {
  request(run: (now: number) => void): unknown;
  cancel(handle: unknown): void;
}

export interface StripSlideDeps {
  timer: Timer;
  frames: Frames;
  now(): number;
  reducedMotion(): boolean;
  // Moves the view; called on every frame of a slide.
  show(offset: number): void;
}

export class StripSlide {
  offset = 0;
  private waiting: unknown = null;
  private frame: unknown = null;

  constructor(private readonly deps: StripSlideDeps) {}

  // A stroke began: a slide waiting to start would move the strip under the pen.
  strokeStarted(): void {
    this.cancelWait();
  }

  strokeEnded(rightEdge: number, viewWidth: number): void {
    this.cancelWait();
    this.waiting = this.deps.timer.set(() => {
      this.waiting = null;
      const target = slideTarget(rightEdge, viewWidth, this.offset);
      if (target !== null) this.slideTo(target);
    }, SLIDE_DELAY_MS);
  }

  // Back to the start at once, as when the strip is cleared.
  reset(): void {
    this.cancelWait();
    this.stopFrames();
    this.offset = 0;
    this.deps.show(0);
  }

  dispose(): void {
    this.cancelWait();
    this.stopFrames();
  }

  private slideTo(target: number): void {
    this.stopFrames();
    if (this.deps.reducedMotion()) {
      this.offset = target;
      this.deps.show(target);
      return;
    }
    const from = this.offset;
    const start = this.deps.now();
    const step = (now: number) => {
      this.offset = slideOffsetAt(from, target, now - start);
      this.deps.show(this.offset);
      this.frame = this.offset === target ? null : this.deps.frames.request(step);
    };
    this.frame = this.deps.frames.request(step);
  }

  private cancelWait(): void {
    if (this.waiting !== null) this.deps.timer.clear(this.waiting);
    this.waiting = null;
  }

  private stopFrames(): void {
    if (this.frame !== null) this.deps.frames.cancel(this.frame);
    this.frame = null;
  }
}
