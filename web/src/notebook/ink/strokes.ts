// Strokes as the service keeps them, the one being drawn, and the strokes
// the surface shows: the notebook's overlaid with the edits still waiting.
import type { Identified } from '../controller/view';
import { EDIT_OVERHEAD_BYTES, inkLimits, jsonBytes } from './ink-limits';

export type PointerKind = 'mouse' | 'pen' | 'touch';

export interface Sample {
  x: number;
  y: number;
  elapsedMs: number;
  pressure: number;
}

export interface Stroke {
  id: string;
  surface: { width: number; height: number };
  pointerType: PointerKind;
  samples: Sample[];
}

// One edit of the ink as it is sent, and as it waits to be saved.
export type InkPatch = { clientEditId: string } & ({ addStroke: Stroke } | { removeStrokeIds: string[] });

export interface InkEntry {
  patch: InkPatch;
  points: number;
  bytes: number;
}

export function readStroke(value: Identified): Stroke | null {
  const stroke = value as unknown as Partial<Stroke>;
  if (!Array.isArray(stroke.samples) || typeof stroke.surface !== 'object' || stroke.surface === null) return null;
  return stroke as Stroke;
}

// Why a stroke stopped taking samples before the pen was lifted.
export type StrokeStop = 'strokeFull' | 'noRoom' | null;

export type Room = (points: number, bytes: number) => boolean;

const sampleBytes = (sample: Sample) => jsonBytes(sample) + 1;

// The stroke under the pen. Each sample must fit beside the waiting edits;
// the first that does not ends the stroke there.
export class StrokeRecorder {
  readonly samples: Sample[] = [];
  private bytes = EDIT_OVERHEAD_BYTES;
  stop: StrokeStop = null;

  private constructor(
    readonly id: string,
    readonly surface: { width: number; height: number },
    readonly pointerType: PointerKind,
    private readonly room: Room,
  ) {}

  // A stroke needs room for its first point and its edit; null without.
  static begin(id: string, surface: Stroke['surface'], pointerType: PointerKind, first: Sample, room: Room): StrokeRecorder | null {
    if (!room(1, jsonBytes(first) + EDIT_OVERHEAD_BYTES)) return null;
    const recorder = new StrokeRecorder(id, surface, pointerType, room);
    recorder.samples.push(first);
    recorder.bytes += sampleBytes(first);
    return recorder;
  }

  // Adds a sample; false once the stroke has stopped. A sample earlier than
  // the last one is dropped.
  add(sample: Sample): boolean {
    if (this.stop) return false;
    const last = this.samples[this.samples.length - 1];
    if (last && sample.elapsedMs < last.elapsedMs) return true;
    const points = this.samples.length + 1;
    const bytes = this.bytes + sampleBytes(sample);
    if (!this.room(points, bytes)) {
      this.stop = points >= inkLimits.strokePoints ? 'strokeFull' : 'noRoom';
      return false;
    }
    this.samples.push(sample);
    this.bytes = bytes;
    return true;
  }

  stroke(): Stroke {
    return { id: this.id, surface: this.surface, pointerType: this.pointerType, samples: [...this.samples] };
  }
}

export interface ShownInk {
  strokes: Stroke[];
  active: Set<string>;
  pending: Set<string>;
}

// The notebook's strokes with the waiting edits laid over them, in order:
// an added stroke is shown and active, removed ones are not.
export function overlayInk(strokes: readonly Identified[], activeIds: readonly string[], waiting: readonly InkEntry[]): ShownInk {
  const byId = new Map<string, Stroke>();
  for (const value of strokes) {
    const stroke = readStroke(value);
    if (stroke) byId.set(stroke.id, stroke);
  }
  const active = new Set(activeIds);
  const pending = new Set<string>();
  for (const { patch } of waiting) {
    if ('addStroke' in patch) {
      byId.set(patch.addStroke.id, patch.addStroke);
      active.add(patch.addStroke.id);
      pending.add(patch.addStroke.id);
    } else {
      for (const id of patch.removeStrokeIds) active.delete(id);
    }
  }
  return { strokes: [...byId.values()], active, pending };
}

// Paper sides are never larger than this.
export const MAX_PAPER_SIDE = 10_000;
export const MIN_PAPER = { width: 300, height: 280 };

const side = (value: number) => Math.min(MAX_PAPER_SIDE, Math.max(1, Math.ceil(Number.isFinite(value) ? value : 1)));

// The paper: large enough for the notebook's extent, every stroke's surface
// and what the student can see of it.
export function paperExtent(
  notebookExtent: { width: number; height: number },
  strokes: readonly Stroke[],
  viewport: { width: number; height: number; left: number; top: number },
): { width: number; height: number } {
  let width = MIN_PAPER.width;
  let height = MIN_PAPER.height;
  for (const surface of [notebookExtent, ...strokes.map((stroke) => stroke.surface)]) {
    width = Math.max(width, side(surface.width));
    height = Math.max(height, side(surface.height));
  }
  width = Math.max(width, side(viewport.width + viewport.left));
  height = Math.max(height, side(viewport.height + viewport.top));
  return { width: Math.min(width, MAX_PAPER_SIDE), height: Math.min(height, MAX_PAPER_SIDE) };
}

// An SVG path through the samples; a single sample is a dot.
export function strokePath(samples: readonly Sample[]): string {
  if (samples.length === 0) return '';
  const [first, ...rest] = samples;
  if (rest.length === 0) return `M${first.x} ${first.y}l0.01 0`;
  return `M${first.x} ${first.y}` + rest.map((sample) => `L${sample.x} ${sample.y}`).join('');
}
