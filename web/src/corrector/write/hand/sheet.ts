// The ruled sheet's geometry and bookkeeping: which row a stroke belongs to,
// the strokes a row sends for reading, the span of a set of axes, and whether
// the kept rows still say what the page's marking says.
import type { InkRecord, Referencial, WrittenLine } from '../typed-page';
import { buildInkRecord, readingStrokes, type DrawnStroke, type ReadingStroke } from './ink-record';
import { afterReading, lastLineOf, type ReadRow, type RowOutcome } from './reading-pass';
import type { HandFailure } from './hand-errors';

export const ROW_HEIGHT = 88;

// A stroke belongs to the row holding the middle of its height, so a tall
// bracket or a descender that crosses a rule stays with its line.
export function rowOfStroke(stroke: DrawnStroke): number {
  let top = Infinity;
  let bottom = -Infinity;
  for (const { y } of stroke.points) {
    if (!Number.isFinite(y)) continue;
    top = Math.min(top, y);
    bottom = Math.max(bottom, y);
  }
  if (top === Infinity) return 0;
  return Math.max(0, Math.floor((top + bottom) / 2 / ROW_HEIGHT));
}

// A row's strokes for `read_hand`: measured from the row's top and moved down
// one row height, so ink reaching into the row above keeps positive values.
export function rowReadingStrokes(strokes: readonly DrawnStroke[], row: number): ReadingStroke[] {
  return readingStrokes(strokes, 0, ROW_HEIGHT - row * ROW_HEIGHT);
}

export const AXES_ROWS = { min: 2, max: 6 } as const;
export const AXES_MIN_UNIT = 40;

// How many rows a set of axes spans on a sheet `width` pixels wide: the fewest
// whose grid unit reaches 40 pixels, else six rows at whatever unit they give.
export function axesSpan(referencial: Referencial, width: number): { rows: number; unit: number } {
  const columns = Math.max(1, (referencial.x[1] - referencial.x[0]) / referencial.step);
  const lines = Math.max(1, (referencial.y[1] - referencial.y[0]) / referencial.step);
  const unitOf = (rows: number) => Math.min(width / columns, (rows * ROW_HEIGHT) / lines);
  for (let rows = AXES_ROWS.min; rows < AXES_ROWS.max; rows++) {
    if (unitOf(rows) >= AXES_MIN_UNIT) return { rows, unit: unitOf(rows) };
  }
  return { rows: AXES_ROWS.max, unit: unitOf(AXES_ROWS.max) };
}

const sameList = <T>(a: readonly T[] | undefined, b: readonly T[] | undefined) =>
  a === b || (a !== undefined && b !== undefined && a.length === b.length && a.every((item, i) => item === b[i]));

function sameInk(a: InkRecord, b: InkRecord): boolean {
  return (
    a.width === b.width &&
    a.height === b.height &&
    a.x === b.x &&
    a.y === b.y &&
    sameList(a.strokes, b.strokes) &&
    sameList(a.styles, b.styles)
  );
}

function sameLine(a: WrittenLine, b: WrittenLine): boolean {
  if (typeof a === 'string' || typeof b === 'string') return a === b;
  if ('read' in a && 'read' in b) {
    return a.read === b.read && a.confidence === b.confidence && a.corrected === b.corrected && sameInk(a.ink, b.ink);
  }
  if ('drawing' in a && 'drawing' in b) {
    const [p, q] = [a.drawing.referencial, b.drawing.referencial];
    return sameList(p.x, q.x) && sameList(p.y, q.y) && p.step === q.step && sameInk(a.drawing.ink, b.drawing.ink);
  }
  return false;
}

// Whether the kept rows must be sent with `write_page`: they differ from the
// lines the current marking was made from.
export function keptRowsDiffer(kept: readonly WrittenLine[], marked: readonly WrittenLine[]): boolean {
  return kept.length !== marked.length || kept.some((line, i) => !sameLine(line, marked[i]));
}

export interface KeptReading {
  read: string;
  ink: InkRecord;
  confidence: number | null;
  corrected: boolean;
}

// One ruled row: what is drawn or typed on it and what it keeps.
export interface SheetRow extends ReadRow {
  typed: string | null;
  drawing: { referencial: Referencial; ink: InkRecord } | null;
  kept: KeptReading | null;
  // The lines the kept reading produced.
  lines: string[] | null;
  // The text of an unfinished reading.
  partial: string | null;
  problem: HandFailure | { kind: 'notKept' } | null;
}

export const emptyRow = (): SheetRow => ({
  strokes: [],
  lastRead: null,
  failed: null,
  lastLine: null,
  typed: null,
  drawing: null,
  kept: null,
  lines: null,
  partial: null,
  problem: null,
});

// A row after `read_hand` answered for `sent`: a finished reading keeps the
// row with its ink placed on the sheet; ink that cannot be kept is a problem
// of its own, and those strokes are not sent again.
export function rowAfterReading(row: SheetRow, sent: readonly DrawnStroke[], outcome: RowOutcome): SheetRow {
  if (outcome.kind === 'failed') return { ...afterReading(row, sent, outcome), partial: null, problem: outcome.failure };
  if (outcome.kind === 'unfinished') return { ...afterReading(row, sent, outcome), partial: outcome.reading.text, problem: null };
  const ink = buildInkRecord(sent, { withPosition: true });
  if (ink === null) return { ...row, lastRead: sent, partial: null, problem: { kind: 'notKept' } };
  const { reading } = outcome;
  return {
    ...row,
    lastRead: sent,
    lastLine: lastLineOf(reading),
    typed: null,
    kept: { read: reading.latex, ink, confidence: reading.confidence, corrected: false },
    lines: reading.lines,
    partial: null,
    problem: null,
  };
}

// The page's lines as the kept rows give them, top to bottom.
export function keptLines(rows: readonly SheetRow[]): WrittenLine[] {
  return rows.flatMap((row): WrittenLine[] => {
    if (row.typed !== null) return [row.typed];
    if (row.drawing !== null) return [{ drawing: row.drawing }];
    return row.kept === null ? [] : [{ ...row.kept }];
  });
}

// Each notebook's rows for this session: kept rows come back in their places,
// and rows left unread when the sheet was left are read when it shows again.
const sheetMemory = new Map<string, readonly SheetRow[]>();

export const rememberSheet = (notebookId: string, rows: readonly SheetRow[]) => void sheetMemory.set(notebookId, rows);
export const recallSheet = (notebookId: string): readonly SheetRow[] | null => sheetMemory.get(notebookId) ?? null;
export const forgetSheet = (notebookId: string) => void sheetMemory.delete(notebookId);
