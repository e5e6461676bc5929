// The marking record the back end answers for a page (mark_page, write_page,
// read_page_marking): read defensively, since a reading of a photograph is
// outside input and older markings may lack newer keys. Only the keys the
// screens use are typed; the rest of a mark stays reachable as `extra`.
import { readRootLost, type MarkKind, type RootLost } from '../home/summaries';

export type { MarkKind, RootLost };

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Mark {
  verdict: 'ok' | 'wrong' | 'unjudged' | 'given';
  carried: boolean;
  code: string | null;
  against: number | null;
  thread: number | null;
  case: number | null;
  formula: boolean;
  // Verifications of a checking line; null when the line checks nothing.
  chain: Array<{ member: string; value: string; right: boolean; expected: string }> | null;
  proof: { of: number | null; confirms: boolean; gives: string | null; expected: string | null } | null;
  problem: boolean | null;
  triangle: boolean;
  system: boolean;
  returns: boolean;
  slip: { kind: string; values: Record<string, string>; right: string | null } | null;
  remainder: { large: boolean; remainder: string; divisor: string } | null;
  // Values put into the line, each with where it came from (`fromLine`: the
  // index of the line that stated it, when one did).
  putIn: Array<{ symbol: string; value: string | null; from: string; fromLine: number | null; sound: boolean }>;
  rule: string | null;
  steps: { links: unknown[]; failed: boolean } | null;
  reading: string | null;
  differsFrom: number | null;
  // A right answer's road from the problem passes this line, left unchecked:
  // the answer rests on it and is not shown right.
  restsOn: number | null;
  // Its values solve the first line, but no other solution was looked for:
  // not shown right either.
  unsought: boolean;
  // Every key of the mark as sent, for the rarer notes.
  extra: Record<string, unknown>;
}

export interface MarkedLine {
  text: string;
  kind: 'check' | 'drawn' | null;
  source: 'reading' | 'hand' | 'typed' | 'correction' | null;
  confidence: number | null;
  box: Box | null;
  row: number | null;
  // The point or line a drawn or point line names ("A"), when it names one.
  name: string | null;
  mark: Mark;
}

export interface ExerciseVerdict {
  right: number;
  wrong: number;
  unchecked: number;
  code: string;
  // The root the exercise lost, on a "root_lost" verdict only.
  lost: RootLost | null;
  extra: Record<string, unknown>;
}

export interface MarkedExercise {
  label: string;
  statement: { solvable: boolean } | null;
  verdict: ExerciseVerdict;
  steps: Array<{ at: number; label: string }>;
  lines: MarkedLine[];
}

export interface PageVerdict {
  code: string;
  exercise: number;
  line: number | null;
  checked: number;
  unchecked: number;
  firstUnchecked: { line: number; code: string } | null;
  returnsAt: number | null;
  wrong: number;
  // The root the exercise lost, on a "root_lost" verdict only.
  lost: RootLost | null;
}

export interface WrittenRow {
  text: string;
  ink: unknown;
  drawing: unknown;
  confidence: number | null;
  corrected: boolean;
}

export interface Marking {
  id: string;
  pageVersionId: string | null;
  image: { assetId: string; width: number; height: number } | null;
  notation: string;
  createdAt: string;
  practice: Record<string, unknown> | null;
  lesson: Record<string, unknown> | null;
  rows: WrittenRow[];
  verdict: PageVerdict;
  exercises: MarkedExercise[];
}

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown, fallback = ''): string => (typeof v === 'string' ? v : fallback);
const textOrNull = (v: unknown): string | null => (typeof v === 'string' ? v : null);
const count = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const index = (v: unknown): number | null => (typeof v === 'number' && Number.isInteger(v) && v >= 0 ? v : null);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const VERDICTS = new Set(['ok', 'wrong', 'unjudged', 'given']);

function readBox(v: unknown): Box | null {
  if (!isObject(v)) return null;
  const { x, y, w, h } = v;
  if (![x, y, w, h].every((n) => typeof n === 'number' && Number.isFinite(n))) return null;
  return { x: x as number, y: y as number, w: w as number, h: h as number };
}

export function readMark(v: unknown): Mark {
  const m = isObject(v) ? v : {};
  const proof = isObject(m.proof) ? m.proof : null;
  const slip = isObject(m.slip) ? m.slip : null;
  const remainder = isObject(m.remainder) ? m.remainder : null;
  const steps = isObject(m.steps) ? m.steps : null;
  const values: Record<string, string> = {};
  if (slip && isObject(slip.values)) {
    for (const [key, value] of Object.entries(slip.values)) {
      if (typeof value === 'string' || typeof value === 'number') values[key] = String(value);
    }
  }
  return {
    verdict: VERDICTS.has(m.verdict as string) ? (m.verdict as Mark['verdict']) : 'unjudged',
    carried: m.carried === true,
    code: textOrNull(m.code),
    against: index(m.against),
    thread: index(m.thread),
    case: index(m.case),
    // The back end sends the formula's record (an object) when a line uses one.
    formula: m.formula === true || (typeof m.formula === 'string' && m.formula !== '') || isObject(m.formula),
    chain:
      Array.isArray(m.chain) && m.chain.length > 0
        ? m.chain
            .filter(isObject)
            .map((c) => ({ member: text(c.member), value: text(c.value), right: c.right === true, expected: text(c.expected) }))
        : null,
    proof: proof
      ? { of: index(proof.of), confirms: proof.confirms === true, gives: textOrNull(proof.gives), expected: textOrNull(proof.expected) }
      : null,
    problem: typeof m.problem === 'boolean' ? m.problem : null,
    triangle: m.triangle === true,
    system: m.system === true,
    returns: m.returns === true,
    slip: slip ? { kind: text(slip.kind), values, right: textOrNull(slip.right) } : null,
    remainder: remainder
      ? { large: remainder.large === true, remainder: String(remainder.remainder ?? ''), divisor: String(remainder.divisor ?? '') }
      : null,
    putIn: list(m.putIn)
      .filter(isObject)
      .map((p) => ({
        symbol: text(p.symbol),
        value: textOrNull(p.value),
        from: text(p.from),
        fromLine: isObject(p.from) ? index(p.from.line) : null,
        sound: p.sound === true,
      })),
    rule: textOrNull(m.rule),
    steps: steps ? { links: list(steps.links), failed: steps.failed === true } : null,
    reading: textOrNull(m.reading),
    differsFrom: index(m.differsFrom),
    restsOn: index(m.restsOn),
    unsought: m.unsought === true,
    extra: m,
  };
}

const SOURCES = new Set(['reading', 'hand', 'typed', 'correction']);

function readLine(v: unknown): MarkedLine {
  const l = isObject(v) ? v : {};
  return {
    text: text(l.text),
    kind: l.kind === 'check' || l.kind === 'drawn' ? l.kind : null,
    source: SOURCES.has(l.source as string) ? (l.source as MarkedLine['source']) : null,
    confidence: typeof l.confidence === 'number' ? l.confidence : null,
    box: readBox(l.box),
    row: index(l.row),
    name: textOrNull(l.name),
    mark: readMark(l.mark),
  };
}

function readExercise(v: unknown): MarkedExercise {
  const e = isObject(v) ? v : {};
  const verdict = isObject(e.verdict) ? e.verdict : {};
  return {
    label: text(e.label),
    statement: isObject(e.statement) ? { solvable: e.statement.solvable === true } : null,
    verdict: {
      right: count(verdict.right),
      wrong: count(verdict.wrong),
      unchecked: count(verdict.unchecked),
      code: text(verdict.code),
      lost: readRootLost(verdict.lost),
      extra: verdict,
    },
    steps: list(e.steps)
      .filter(isObject)
      .map((s) => ({ at: count(s.at), label: text(s.label) })),
    lines: list(e.lines).map(readLine),
  };
}

// Null when the value is not a marking at all (no verdict, no exercises).
export function readMarking(value: unknown): Marking | null {
  if (!isObject(value) || !isObject(value.verdict) || !Array.isArray(value.exercises)) return null;
  const v = value.verdict;
  const image = isObject(value.image) && typeof value.image.assetId === 'string' ? value.image : null;
  const first = isObject(v.firstUnchecked) ? v.firstUnchecked : null;
  return {
    id: text(value.id),
    pageVersionId: textOrNull(value.pageVersionId),
    image: image ? { assetId: image.assetId as string, width: count(image.width), height: count(image.height) } : null,
    notation: text(value.notation),
    createdAt: text(value.createdAt),
    practice: isObject(value.practice) ? value.practice : null,
    lesson: isObject(value.lesson) ? value.lesson : null,
    rows: list(value.rows)
      .filter(isObject)
      .map((r) => ({
        text: text(r.text),
        ink: r.ink ?? null,
        drawing: r.drawing ?? null,
        confidence: typeof r.confidence === 'number' ? r.confidence : null,
        corrected: r.corrected === true,
      })),
    verdict: {
      code: text(v.code),
      exercise: index(v.exercise) ?? 0,
      line: index(v.line),
      checked: count(v.checked),
      unchecked: count(v.unchecked),
      firstUnchecked: first && index(first.line) !== null ? { line: index(first.line)!, code: text(first.code) } : null,
      returnsAt: index(v.returnsAt),
      wrong: count(v.wrong),
      lost: readRootLost(v.lost),
    },
    exercises: value.exercises.map(readExercise),
  };
}

// A page of typed lines with the marks `mark_lines` answered for them, so that
// a line checked before it is kept is noted as the marked page notes it.
export function markingOfCheckedLines(lines: ReadonlyArray<{ text: string; mark: unknown }>): Marking {
  const exercise = { lines: lines.map(({ text, mark }, row) => ({ text, source: 'typed', row, mark })) };
  return readMarking({ verdict: {}, exercises: [exercise] })!;
}

// The statement an exercise's lines start from: the `given` of its practice
// record, else of its lesson record.
export function statementOfRecords(practice: unknown, lesson: unknown): string | undefined {
  const givenOf = (record: unknown) => (isObject(record) && typeof record.given === 'string' && record.given.trim() !== '' ? record.given : undefined);
  return givenOf(practice) ?? givenOf(lesson);
}

// The statement a written page's lines start from, in the page's notation;
// a photographed page is marked without one.
export function statementOfMarking(marking: Pick<Marking, 'practice' | 'lesson' | 'rows'> | null): string | undefined {
  if (!marking || marking.rows.length === 0) return undefined;
  return statementOfRecords(marking.practice, marking.lesson);
}

// A line that came from reading (a photograph, handwriting, or a correction
// of either), not from typing.
export const isReadLine = (line: Pick<MarkedLine, 'source'>): boolean =>
  line.source === 'reading' || line.source === 'hand' || line.source === 'correction';

// Below this confidence the reader was not sure of what it read: the one
// threshold of every reading shown, photographed or handwritten.
export const SURE_CONFIDENCE = 0.999;

// A reading's confidence, when known, below the threshold.
export const unsureConfidence = (confidence: number | null): boolean => confidence !== null && confidence < SURE_CONFIDENCE;

// A handwritten or photographed line whose reader was not sure of it; a typed
// or corrected line has no confidence.
export const readUnsure = (line: Pick<MarkedLine, 'source' | 'confidence'>): boolean =>
  (line.source === 'reading' || line.source === 'hand') && unsureConfidence(line.confidence);

// The five kinds a line's mark is shown as.
export function markKind(line: Pick<MarkedLine, 'mark'>): MarkKind {
  const { mark } = line;
  if (mark.verdict === 'wrong') return 'wrong';
  if (mark.verdict === 'unjudged') return 'open';
  if (mark.verdict === 'given' || (mark.proof && !mark.proof.confirms)) return 'given';
  if (mark.carried) return 'carried';
  if (mark.restsOn !== null || mark.unsought) return 'open';
  return 'right';
}

// Graver kinds first: where marks are merged, the gravest shows.
export const MARK_GRAVITY: readonly MarkKind[] = ['wrong', 'open', 'carried', 'right', 'given'];

export function gravest(kinds: Iterable<MarkKind>): MarkKind | null {
  let best: MarkKind | null = null;
  for (const kind of kinds) if (best === null || MARK_GRAVITY.indexOf(kind) < MARK_GRAVITY.indexOf(best)) best = kind;
  return best;
}

// Every line of the page in order, with its exercise.
export function allLines(marking: Marking): Array<{ exercise: number; index: number; line: MarkedLine }> {
  return marking.exercises.flatMap((exercise, e) => exercise.lines.map((line, i) => ({ exercise: e, index: i, line })));
}
