// The introduction film's clock: its timeline (parts, captions, the four
// ways, the closing elements, the still poses) and the player that moves
// film time on animation frames and answers the controls. It draws nothing
// itself: the host draws each moment it is handed, and the score follows.
import type { MusicState, Score, SoundButton } from './score';

// Film time, in seconds.
export const FILM_LENGTH = 54;
export const PART_MARKS = [0, 0.8, 6.5, 19, 28.4, 30.6, 34.6, 38.6, 42.6, 46, 51] as const;
export const CAPTION_TIMES: readonly (readonly [number, number])[] = [
  [1.6, 6.3],
  [6.8, 9.6],
  [9.9, 12.6],
  [12.9, 16.3],
  [16.6, 18.9],
  [19.4, 28],
  [28.7, 30.5],
];
export const CAPTION_FADE_IN = 0.6;
export const CAPTION_FADE_OUT = 0.5;
export const WAY_TIMES: readonly (readonly [number, number])[] = [
  [30.6, 34.6],
  [34.6, 38.6],
  [38.6, 42.6],
  [42.6, 46.7],
];
// Below this the pause controls and "Skip" are offered, and a click plays.
export const CONTROLS_UNTIL = 51.4;
// The closing elements (the name, the claim, "Begin", the question) fade
// in one after the other.
export const CLOSING_STARTS = [48.3, 49, 49.7, 50.4] as const;
export const CLOSING_FADE = 0.6;
// Still poses for reduced motion: from the first time on, the moment of the
// second is drawn.
export const POSES: readonly (readonly [number, number])[] = [
  [0, 0],
  [0.8, 3.3],
  [3.4, 6.3],
  [6.5, 9.6],
  [10, 12.3],
  [12.5, 18.4],
  [19, 21.4],
  [21.8, 24.4],
  [24.9, 27.9],
  [28.4, 30.4],
  [30.6, 34.3],
  [34.6, 38.4],
  [38.6, 42.2],
  [42.6, 46.2],
  [46.6, 50.9],
  [51, 53.9],
];
export const SPEEDS = [0.75, 1, 1.25, 1.5] as const;
export type Speed = (typeof SPEEDS)[number];

// A frame that comes this long after the last (the page was hidden) adds no
// film time, so the film does not jump ahead.
const LONGEST_FRAME_MS = 2000;
// A part counts as reached this little before its mark, and seeking lands
// just after a mark so that the part's first moment is drawn.
const PART_SLACK = 0.01;
const PART_LANDING = 0.02;
// "Previous part" restarts the current part once this much of it has passed.
const PART_RESTART_AFTER = 1;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function partAt(t: number): number {
  let part = 0;
  for (let i = 0; i < PART_MARKS.length; i += 1) if (PART_MARKS[i] <= t + PART_SLACK) part = i;
  return part;
}

const landing = (part: number) => PART_MARKS[clamp(part, 0, PART_MARKS.length - 1)] + PART_LANDING;

export const nextPartTime = (t: number) => landing(partAt(t) + 1);

export function previousPartTime(t: number): number {
  const part = partAt(t);
  return t - PART_MARKS[part] > PART_RESTART_AFTER ? landing(part) : landing(part - 1);
}

// How visible a fading element is at `t`: rising over `fadeIn` after its
// start and falling over `fadeOut` before its end.
export function fadeOf(t: number, start: number, end: number, fadeIn: number, fadeOut: number): number {
  if (t < start || t > end) return 0;
  return clamp(Math.min((t - start) / fadeIn, (end - t) / fadeOut), 0, 1);
}

// The caption on show at `t` and how visible it is; none between captions.
export function captionAt(t: number): { index: number; opacity: number } | null {
  const index = CAPTION_TIMES.findIndex(([start, end]) => t >= start && t <= end);
  if (index < 0) return null;
  const [start, end] = CAPTION_TIMES[index];
  return { index, opacity: fadeOf(t, start, end, CAPTION_FADE_IN, CAPTION_FADE_OUT) };
}

// The way highlighted at `t`, or -1.
export const wayAt = (t: number) => WAY_TIMES.findIndex(([start, end]) => t >= start && t < end);

export const closingOpacity = (t: number, element: number) => clamp((t - CLOSING_STARTS[element]) / CLOSING_FADE, 0, 1);

// How many closing elements have begun to show at `t`.
export const closingShown = (t: number) => CLOSING_STARTS.filter((start) => t >= start).length;

// The moment the still pose in force at `t` draws.
export function poseAt(t: number): number {
  let pose = POSES[0][1];
  for (const [from, drawn] of POSES) if (from <= t) pose = drawn;
  return pose;
}

export interface PlayerHost {
  now(): number;
  requestFrame(callback: () => void): number;
  cancelFrame(handle: number): void;
  // Draws the moment `t`; answers true while it wants another frame even
  // with the film paused (a cross-fade between poses).
  draw(t: number): boolean;
}

// What the controls show; a new object only when something in it changed.
export interface PlayerView {
  playing: boolean;
  speed: Speed;
  cardOpen: boolean;
  gone: boolean;
  part: number;
  seconds: number;
  controls: boolean;
  closing: number;
  sound: SoundButton;
}

export class Player {
  private time = 0;
  private playingNow = false;
  private speedNow: Speed = 1;
  private card = false;
  private playingBeforeCard = false;
  private goneNow = false;
  private frame: number | null = null;
  private lastFrame = 0;
  private shown: PlayerView;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly host: PlayerHost,
    private readonly score: Score,
  ) {
    this.shown = this.viewNow();
    score.onChange(() => this.publish());
  }

  get t(): number {
    return this.time;
  }

  get cardOpen(): boolean {
    return this.card;
  }

  get music(): MusicState {
    return this.score.state;
  }

  get view(): PlayerView {
    return this.shown;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  play(): void {
    if (this.goneNow) return;
    if (this.time >= FILM_LENGTH) this.time = 0;
    if (!this.playingNow) {
      this.playingNow = true;
      this.lastFrame = this.host.now();
    }
    this.score.follow(this.filmNow(), true);
    this.schedule();
    this.publish();
  }

  hold(): void {
    if (this.goneNow) return;
    this.playingNow = false;
    this.score.follow(this.filmNow(), false);
    this.publish();
  }

  // A click on the stage or the space key: play is offered only while the
  // pause controls are.
  toggle(): void {
    if (this.playingNow) this.hold();
    else if (this.time < CONTROLS_UNTIL) this.play();
  }

  seek(time: number): void {
    if (this.goneNow) return;
    this.time = clamp(time, 0, FILM_LENGTH);
    this.score.follow(this.filmNow(), true);
    this.schedule();
    this.publish();
  }

  next(): void {
    this.seek(nextPartTime(this.time));
  }

  previous(): void {
    this.seek(previousPartTime(this.time));
  }

  setSpeed(speed: Speed): void {
    this.speedNow = speed;
    this.score.follow(this.filmNow(), false);
    this.publish();
  }

  open(): void {
    if (this.goneNow || this.card) return;
    this.playingBeforeCard = this.playingNow;
    this.hold();
    this.card = true;
    this.publish();
  }

  close(): void {
    if (!this.card) return;
    this.card = false;
    if (this.playingBeforeCard) this.play();
    else this.publish();
  }

  toggleSound(): void {
    this.score.toggle(this.filmNow());
  }

  destroy(): void {
    if (this.goneNow) return;
    this.goneNow = true;
    this.playingNow = false;
    if (this.frame !== null) this.host.cancelFrame(this.frame);
    this.frame = null;
    this.score.destroy();
    this.publish();
    this.listeners.clear();
  }

  private filmNow() {
    return { t: this.time, speed: this.speedNow, playing: this.playingNow, gone: this.goneNow };
  }

  private schedule(): void {
    if (this.frame === null && !this.goneNow) this.frame = this.host.requestFrame(this.tick);
  }

  private readonly tick = () => {
    this.frame = null;
    if (this.goneNow) return;
    if (this.playingNow) {
      const now = this.host.now();
      const elapsed = now - this.lastFrame;
      this.lastFrame = now;
      if (elapsed > 0 && elapsed <= LONGEST_FRAME_MS) this.time = Math.min(FILM_LENGTH, this.time + (elapsed / 1000) * this.speedNow);
      if (this.time >= FILM_LENGTH) this.playingNow = false;
    }
    const more = this.host.draw(this.time);
    this.score.follow(this.filmNow(), false);
    this.publish();
    if (this.playingNow || more) this.schedule();
  };

  private viewNow(): PlayerView {
    return {
      playing: this.playingNow,
      speed: this.speedNow,
      cardOpen: this.card,
      gone: this.goneNow,
      part: partAt(this.time),
      seconds: Math.floor(this.time),
      controls: this.time < CONTROLS_UNTIL,
      closing: closingShown(this.time),
      sound: this.score.button,
    };
  }

  private publish(): void {
    const next = this.viewNow();
    const old = this.shown;
    const same = (Object.keys(next) as (keyof PlayerView)[]).every((key) => next[key] === old[key]);
    if (same) return;
    this.shown = next;
    for (const listener of [...this.listeners]) listener();
  }
}
