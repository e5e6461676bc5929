// Steps and tasks of a panel: reading a typed answer and the timings of
// playing.
import type { FigureStep } from '../language';

export const SPEEDS = [0.5, 1, 1.5, 2] as const;
export const SET_MOTION_MS = 700;
export const ANIMATE_MS = 2400;
export const NEXT_AFTER_ANSWER_MS = 1400;
export const STEP_PAUSE_MS = 2600;
export const ANIMATED_STEP_PAUSE_MS = 3000;
export const PAUSE_PER_CHARACTER_MS = 18;
export const MAX_STEP_TICKS = 12;
export const ANSWER_TOLERANCE = 1e-9;

// A typed number: blanks removed, its first "−" and first "," read as minus
// and decimal point.
export function readTypedNumber(typed: string): number | null {
  const text = typed.replace(/\s+/g, '').replace('−', '-').replace(',', '.');
  if (!/^[+-]?(?:\d+\.?\d*|\.\d+)$/.test(text)) return null;
  return Number(text);
}

export function answerMatches(typed: string, expected: number | null): boolean {
  const v = readTypedNumber(typed);
  if (v === null || expected === null) return false;
  return Math.abs(v - expected) <= ANSWER_TOLERANCE * Math.max(1, Math.abs(expected));
}

// How long a playing panel stays on a step before the next one.
export function stepPause(step: FigureStep, speed: number): number {
  const animated = step.acoes.some((a) => a.kind === 'anima');
  return ((animated ? ANIMATED_STEP_PAUSE_MS : STEP_PAUSE_MS) + PAUSE_PER_CHARACTER_MS * step.frase.length) / speed;
}

export function taskOf(step: FigureStep | undefined) {
  return step?.acoes.find((a) => a.kind === 'espera' || a.kind === 'pede') as
    | { kind: 'espera'; condicao: string; feito: string }
    | { kind: 'pede'; expressao: string; feito: string }
    | undefined;
}

export type PlayLabel = 'stop' | 'seeAgain' | 'play' | 'continue';

export function playLabel(playing: boolean, step: number, count: number): PlayLabel {
  if (playing) return 'stop';
  if (step === count - 1) return 'seeAgain';
  return step === 0 ? 'play' : 'continue';
}
