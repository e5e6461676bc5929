// Reading handwritten rows: when the pen has rested, every row whose strokes
// changed since it was last read goes to `read_hand`, top to bottom. The strip
// is a sheet of one row. Any new stroke makes a pending or running pass void.
import type { Timer } from '../typed-page';
import { withinReadingLimits, type DrawnStroke, type ReadingStroke } from './ink-record';
import { failureStopsPass, handFailureOf, type HandFailure } from './hand-errors';

export const READ_DELAY_MS = 1_200;

// The arguments of `read_hand`; `above` only when there is a line above.
export function readHandArgs(strokes: ReadingStroke[], above: string | null): { strokes: ReadingStroke[]; above?: string } {
  return above === null || above.trim() === '' ? { strokes } : { strokes, above };
}

// A `read_hand` answer; `request` is not read while no account links readings.
export interface HandReading {
  finished: boolean;
  // What was read so far, shown while the line is not finished.
  text: string;
  latex: string;
  confidence: number | null;
  lines: string[] | null;
}

export function readHandAnswer(value: unknown): HandReading | null {
  if (typeof value !== 'object' || value === null) return null;
  const { finished, text, latex, confidence, lines } = value as Record<string, unknown>;
  if (typeof finished !== 'boolean') return null;
  const read = typeof latex === 'string' ? latex : '';
  const shown = typeof text === 'string' ? text : read;
  if (finished ? read === '' : shown === '') return null;
  return {
    finished,
    text: shown,
    latex: read,
    confidence: typeof confidence === 'number' && Number.isFinite(confidence) ? confidence : null,
    lines: Array.isArray(lines) ? lines.filter((line): line is string => typeof line === 'string') : null,
  };
}

// The line a kept reading leaves for the rows below it.
export function lastLineOf(reading: HandReading): string {
  const lines = reading.lines ?? [];
  return lines.length > 0 ? lines[lines.length - 1] : reading.latex;
}

export interface ReadRow {
  strokes: readonly DrawnStroke[];
  // The strokes as last sent (answered), and as last sent when that failed.
  lastRead: readonly DrawnStroke[] | null;
  failed: readonly DrawnStroke[] | null;
  // The last line this row keeps (read or typed); null when it keeps none.
  lastLine: string | null;
}

// Strokes are kept as they were drawn, so the same list holds the same objects.
export function sameStrokes(a: readonly DrawnStroke[] | null, b: readonly DrawnStroke[]): boolean {
  return a !== null && a.length === b.length && a.every((stroke, i) => stroke === b[i]);
}

export function needsReading(row: ReadRow): boolean {
  return row.strokes.length > 0 && !sameStrokes(row.lastRead, row.strokes) && !sameStrokes(row.failed, row.strokes);
}

export type RowOutcome =
  | { kind: 'finished'; reading: HandReading }
  | { kind: 'unfinished'; reading: HandReading }
  | { kind: 'failed'; failure: HandFailure };

// A row after an answer for `sent`. A failure leaves `lastRead` alone, and
// `failed` keeps those strokes from being sent again, even after an undo
// brings them back.
export function afterReading<T extends ReadRow>(row: T, sent: readonly DrawnStroke[], outcome: RowOutcome): T {
  if (outcome.kind === 'failed') return { ...row, failed: sent };
  return { ...row, lastRead: sent, lastLine: outcome.kind === 'finished' ? lastLineOf(outcome.reading) : row.lastLine };
}

export interface PassProblem {
  row: number;
  failure: HandFailure;
}

export interface ReadingPassDeps {
  timer: Timer;
  rows(): readonly ReadRow[];
  // The line above the first row (on the strip: the page's last line).
  lineBefore?(): string | null;
  read(row: number, strokes: readonly DrawnStroke[], above: string | null): Promise<unknown>;
  // Called while the pass is current; the screen updates the row before the
  // next one is read, so a row kept now is the line above the next.
  onOutcome(row: number, sent: readonly DrawnStroke[], outcome: RowOutcome): void;
  // A pass ran to its end (or stopped on a failure); not called when voided.
  onPassEnd(problem: PassProblem | null): void;
  onReading?(reading: boolean): void;
}

export class ReadingPass {
  private generation = 0;
  private waiting: unknown = null;
  private keeping = false;
  private heldBack = false;
  private running = false;

  constructor(private readonly deps: ReadingPassDeps) {}

  // A stroke began: whatever was about to be read, or is being read, is stale.
  strokeStarted(): void {
    this.voidPass();
  }

  // The strokes changed (a stroke ended, was undone or erased): read after a rest.
  strokesChanged(): void {
    this.voidPass();
    this.waiting = this.deps.timer.set(() => {
      this.waiting = null;
      if (this.keeping) this.heldBack = true;
      else void this.run(this.generation);
    }, READ_DELAY_MS);
  }

  // While a line is being kept nothing is read; a pass that came due meanwhile
  // waits a full rest after the keeping ends.
  setKeeping(keeping: boolean): void {
    this.keeping = keeping;
    if (keeping || !this.heldBack) return;
    this.heldBack = false;
    this.strokesChanged();
  }

  dispose(): void {
    this.voidPass();
  }

  private voidPass(): void {
    this.generation++;
    this.heldBack = false;
    if (this.waiting !== null) this.deps.timer.clear(this.waiting);
    this.waiting = null;
    this.setRunning(false);
  }

  private setRunning(running: boolean): void {
    if (this.running === running) return;
    this.running = running;
    this.deps.onReading?.(running);
  }

  private lineAbove(index: number): string | null {
    const rows = this.deps.rows();
    for (let i = index - 1; i >= 0; i--) if (rows[i].lastLine !== null) return rows[i].lastLine;
    return this.deps.lineBefore?.() ?? null;
  }

  private async run(generation: number): Promise<void> {
    let problem: PassProblem | null = null;
    const count = this.deps.rows().length;
    for (let index = 0; index < count; index++) {
      const row = this.deps.rows()[index];
      if (row === undefined || !needsReading(row)) continue;
      this.setRunning(true);
      const sent = row.strokes;
      const above = this.lineAbove(index);
      // More than the reader takes would only come back refused.
      const outcome: RowOutcome = withinReadingLimits(sent)
        ? await this.outcomeOf(() => this.deps.read(index, sent, above))
        : { kind: 'failed', failure: { kind: 'unreadable' } };
      if (generation !== this.generation) return;
      this.deps.onOutcome(index, sent, outcome);
      if (outcome.kind !== 'failed') continue;
      problem ??= { row: index, failure: outcome.failure };
      if (failureStopsPass(outcome.failure)) break;
    }
    this.setRunning(false);
    this.deps.onPassEnd(problem);
  }

  private async outcomeOf(ask: () => Promise<unknown>): Promise<RowOutcome> {
    try {
      const reading = readHandAnswer(await ask());
      if (reading === null) return { kind: 'failed', failure: { kind: 'unreadable' } };
      return reading.finished ? { kind: 'finished', reading } : { kind: 'unfinished', reading };
    } catch (failure) {
      return { kind: 'failed', failure: handFailureOf(failure) };
    }
  }
}
