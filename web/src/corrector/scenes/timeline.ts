// The scene's clock: moments laid end to end, each as long as its voice
// needs, the state at any time, and the scene's length as cards show it.
import type { Anchor, Easing, SceneClip, SceneDef, SceneLayout, SceneMoment, SceneState, SceneVoiceSet } from './model';

// Before the voice of a moment starts, and after it ends unless the moment
// sets its own tail.
export const VOICE_LEAD = 0.25;
export const VOICE_TAIL = 0.7;
// The layout the scene's length is measured in.
export const LENGTH_LAYOUT: SceneLayout = layoutOf(390, 300);

export function layoutOf(width: number, height: number, full = false): SceneLayout {
  return { width, height, wide: width > height * 1.2, tall: height > width, film: width >= height * 1.6, full };
}

export interface TimedMoment {
  moment: SceneMoment;
  index: number;
  start: number;
  dur: number;
  clip: SceneClip | null;
}

export function momentLength(moment: SceneMoment, clip: SceneClip | null): number {
  if (!clip) return moment.dur;
  return Math.max(moment.dur, VOICE_LEAD + clip.dur + (moment.tail ?? VOICE_TAIL));
}

export function layOut(moments: readonly SceneMoment[], clips: SceneVoiceSet): TimedMoment[] {
  let start = 0;
  return moments.map((moment, index) => {
    const clip = moment.voice ? (clips[moment.voice] ?? null) : null;
    const dur = momentLength(moment, clip);
    const timed = { moment, index, start, dur, clip };
    start += dur;
    return timed;
  });
}

export const totalLength = (timeline: readonly TimedMoment[]) =>
  timeline.length === 0 ? 0 : timeline[timeline.length - 1].start + timeline[timeline.length - 1].dur;

const plain = (word: string) => word.toLocaleLowerCase().replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, '');

// An anchor as a fraction of its moment: a word's start ("at") or end
// ("after") in the clip, counting repeated words, shifted by the lead;
// without the clip or the word, the authored fallback.
export function anchorFraction(anchor: Anchor | undefined, timed: Pick<TimedMoment, 'clip' | 'dur'>, otherwise: number): number {
  if (anchor === undefined) return otherwise;
  if (typeof anchor === 'number') return anchor;
  const word = 'at' in anchor ? anchor.at : anchor.after;
  if (!timed.clip || timed.dur <= 0) return anchor.fallback;
  let seen = 0;
  for (const [spoken, start, end] of timed.clip.words) {
    if (plain(spoken) !== plain(word)) continue;
    seen += 1;
    if (seen < (anchor.nth ?? 1)) continue;
    const at = VOICE_LEAD + ('at' in anchor ? start : end);
    return Math.min(1, Math.max(0, at / timed.dur));
  }
  return anchor.fallback;
}

export function ease(kind: Easing | undefined, u: number): number {
  const t = Math.min(1, Math.max(0, u));
  switch (kind ?? 'in-out') {
    case 'linear':
      return t;
    case 'in':
      return t * t;
    case 'out':
      return 1 - (1 - t) * (1 - t);
    case 'soft':
      return t * t * (3 - 2 * t);
    case 'sweep':
      return 0.5 - Math.cos(Math.PI * t) / 2;
    case 'step':
      return t >= 1 ? 1 : 0;
    default:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
}

// The state of a moment at a fraction of it, from the state it starts in.
// Changes apply in order: one that has not started leaves the value as the
// earlier ones made it, and each starts from the value at its own start.
export function momentState(start: SceneState, timed: Pick<TimedMoment, 'moment' | 'clip' | 'dur'>, fraction: number): SceneState {
  const changes = timed.moment.changes;
  const apply = (count: number, at: number): SceneState => {
    const state = { ...start };
    for (const change of changes.slice(0, count)) {
      const a = anchorFraction(change.start, timed, 0);
      if (at < a) continue;
      const b = anchorFraction(change.end, timed, 1);
      const from = change.from ?? (count === 0 ? start[change.name] : apply(changes.indexOf(change), a)[change.name]) ?? 0;
      const u = at >= b || b <= a ? 1 : (at - a) / (b - a);
      state[change.name] = from + (change.to - from) * ease(change.ease, u);
    }
    return state;
  };
  return apply(changes.length, fraction);
}

// The state where each moment starts: every moment's changes run to their end.
export function momentStarts(initial: SceneState, timeline: readonly TimedMoment[]): SceneState[] {
  const starts: SceneState[] = [];
  let state = { ...initial };
  for (const timed of timeline) {
    starts.push(state);
    state = momentState(state, timed, 1);
  }
  starts.push(state);
  return starts;
}

// Which moment plays at a time, and how far into it.
export function momentAt(timeline: readonly TimedMoment[], time: number): { index: number; fraction: number } {
  if (timeline.length === 0) return { index: 0, fraction: 0 };
  for (const timed of timeline) {
    if (time < timed.start + timed.dur) return { index: timed.index, fraction: timed.dur > 0 ? Math.max(0, time - timed.start) / timed.dur : 1 };
  }
  return { index: timeline.length - 1, fraction: 1 };
}

export function stateAt(initial: SceneState, timeline: readonly TimedMoment[], time: number, starts = momentStarts(initial, timeline)): SceneState {
  if (timeline.length === 0) return { ...initial };
  const { index, fraction } = momentAt(timeline, time);
  return momentState(starts[index], timeline[index], fraction);
}

// The scene's length in seconds, as cards show it: laid out at 390 × 300.
export function sceneSeconds(def: Pick<SceneDef, 'moments'>, clips: SceneVoiceSet): number {
  return Math.round(totalLength(layOut(def.moments(LENGTH_LAYOUT), clips)));
}

export function lengthText(seconds: number, words: { s: string; min: string }): string {
  const whole = Math.max(1, Math.round(seconds));
  if (whole < 60) return `${whole}${words.s}`;
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return rest === 0 ? `${minutes}${words.min}` : `${minutes}${words.min} ${rest}${words.s}`;
}

// m:ss
export function clockText(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export type LayoutMode = 'beside' | 'roomy' | 'phone';

// From the width of the scene's host; a mode already taken holds a little
// below its threshold, so a border width does not flicker.
export function layoutMode(width: number, current: LayoutMode | null): LayoutMode {
  if (width >= (current === 'beside' ? 920 : 940)) return 'beside';
  if (width >= (current === 'roomy' || current === 'beside' ? 680 : 700)) return 'roomy';
  return 'phone';
}
