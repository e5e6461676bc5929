// The balance that tells a step: the two sides of a line as weights for the
// solution x, the beam's tilt, and the timed phases of the telling.
import { isRecord } from '../../notebook/service-values';
import words from '../../texts/corrector-words';
import type { Broken, Move } from './sheet-model';

export const BALANCE_WIDTH = 300;
export const BALANCE_HEIGHT = 150;
export const BEAM_TILT_DEGREES = 9;
// The first phase, the second, then each one after.
export const PHASE_MS = [2_400, 3_000, 2_600] as const;

export interface WeighedLine {
  left: string;
  right: string;
  level: boolean;
}

export interface Weighing {
  lines: WeighedLine[];
  x: string;
}

export function readWeighing(answer: unknown): Weighing | null {
  if (!isRecord(answer) || !Array.isArray(answer.lines)) return null;
  const lines: WeighedLine[] = [];
  for (const line of answer.lines) {
    if (!isRecord(line)) return null;
    lines.push({ left: String(line.left ?? ''), right: String(line.right ?? ''), level: line.level === true });
  }
  return lines.length === 2 ? { lines, x: String(answer.x ?? '') } : null;
}

const valueOf = (text: string) => {
  const [top, bottom] = text.replace('−', '-').replace(',', '.').split('/');
  const value = Number(top) / (bottom === undefined ? 1 : Number(bottom));
  return Number.isFinite(value) ? value : 0;
};

// Degrees the beam turns: towards the heavier pan (negative: the left one
// goes down), level when the sides are equal.
export function beamAngle(line: WeighedLine): number {
  if (line.level) return 0;
  const left = valueOf(line.left);
  const right = valueOf(line.right);
  if (left === right) return 0;
  return left > right ? -BEAM_TILT_DEGREES : BEAM_TILT_DEGREES;
}

export const phaseMs = (at: number) => PHASE_MS[Math.min(at, PHASE_MS.length - 1)];

export interface Phase {
  text: string;
  // Which weighed line the pans show.
  line: 0 | 1;
}

const axiomText = (move: Move | null) => (move && move.axioms.length > 0 ? words.sheetWords.axiom(move.axioms[0]) : '');

// The step told in four phases: the first line weighed, the line moved,
// the same (or not) on both pans, and whether the balance stays level.
export function balancePhases(weighing: Weighing, move: Move | null, broken: Broken | null): Phase[] {
  const w = words.sheetWords;
  const second = weighing.lines[1];
  const unequal = broken !== null && broken.left !== null && broken.right !== null;
  const did = (one: Move | null) => (one ? w.sideDid[one.does](one.by) : w.sideDid.other(''));
  return [
    { text: w.phaseFirst(weighing.x), line: 0 },
    { text: w.phaseMoved, line: 1 },
    { text: unequal ? w.phaseUnequal(did(broken.left), did(broken.right)) : w.phaseSame, line: 1 },
    { text: second.level ? w.phaseLevel(axiomText(move)) : w.phaseFalls, line: 1 },
  ];
}
