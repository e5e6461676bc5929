// Small marking records for the marking screens' tests, written the way the
// back end answers them.
import { readMarking, type Marking } from './record';

export interface LineSpec {
  text?: string;
  kind?: string;
  source?: string;
  confidence?: number;
  row?: number;
  name?: string;
  box?: { x: number; y: number; w: number; h: number };
  mark?: Record<string, unknown>;
}

export interface ExerciseSpec {
  label?: string;
  statement?: { solvable: boolean };
  code?: string;
  // The root lost, on a "root_lost" exercise.
  lost?: Record<string, unknown>;
  steps?: Array<{ at: number; label: string }>;
  lines: LineSpec[];
}

// A line with a verdict ("ok", "wrong", "unjudged", "given") and more of its mark.
export function ln(text: string, verdict: string, mark: Record<string, unknown> = {}, line: LineSpec = {}): LineSpec {
  return { text, source: 'typed', ...line, mark: { verdict, carried: false, thread: null, against: null, ...mark } };
}

export function marking(
  exercises: ExerciseSpec[],
  verdict: Record<string, unknown> = {},
  more: Record<string, unknown> = {},
): Marking {
  const read = readMarking({
    id: 'm-1',
    pageVersionId: null,
    image: null,
    notation: 'en',
    createdAt: '2026-12-19T10:00:00Z',
    rows: [],
    ...more,
    verdict: { code: exercises[0]?.code ?? 'empty', exercise: 0, line: null, checked: 0, unchecked: 0, ...verdict },
    exercises: exercises.map((e) => ({
      label: e.label ?? '',
      ...(e.statement ? { statement: e.statement } : {}),
      verdict: { code: e.code ?? 'clean', right: 0, wrong: 0, unchecked: 0, ...(e.lost ? { lost: e.lost } : {}) },
      steps: e.steps ?? [],
      lines: e.lines,
    })),
  });
  if (!read) throw new Error('not a marking');
  return read;
}
