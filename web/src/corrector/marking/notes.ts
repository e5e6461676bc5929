// What a marked line says under it: the note, the chip naming the line it
// was compared with, and why an open line was not checked. Pure: the words,
// the slip words and the line numbers come in.
import type { TextSegment, TextSegments } from '../../math/marked';
import { typedToLatex } from '../../notation/latex';
import type { SlipTable, SlipWords } from '../../texts/slips';
import type { MarkingWords } from '../../texts/corrector/marking';
import { markKind, type Marking, type MarkedLine, type Mark } from './record';
import { holdsAt, undefinedSide, witnessPoint } from './witness';
import { statesTerms, termWitness } from './sequence-terms';

export interface NoteContext {
  marking: Marking;
  exercise: number;
  // The shown number of every line of the exercise, by index.
  numbers: readonly number[];
  words: MarkingWords;
  slips: SlipTable;
}

const t = (text: string): TextSegment => ({ text });

// A value the back end sent: a LaTeX formula when it holds a command, else a
// typed value.
export function valueSegment(value: string): TextSegment {
  return { math: value.includes('\\') ? value : typedToLatex(value) };
}

// The shown number of a line index (past the end: counted on from the last).
function numberOf(ctx: NoteContext, index: number): number {
  return ctx.numbers[index] ?? index + 1;
}

// A checking line that starts with a letter, an equals sign, a value and a
// colon ("x = 2: 3·2 + 1 = 7"): the lead ("x = 2") is set apart from the
// calculation.
const CHECK_LEAD = /^\s*([A-Za-z])\s*=\s*([^:]+?)\s*:\s*(.*)$/;

export function splitCheckLead(text: string): { lead: string; value: string; rest: string } | null {
  const found = CHECK_LEAD.exec(text);
  if (!found) return null;
  return { lead: `${found[1]} = ${found[2]}`, value: found[2], rest: found[3] };
}

export function isVerification(line: MarkedLine): boolean {
  return line.kind === 'check' || line.mark.chain !== null;
}

function hasUnclosedBracket(text: string): boolean {
  let depth = 0;
  for (const c of text) {
    if (c === '(') depth += 1;
    else if (c === ')' && depth > 0) depth -= 1;
  }
  return depth > 0;
}

// The variables a line needing a context names, as the checker's witness gave them.
function witnessNames(mark: Mark): string[] {
  const witness = mark.extra.witness as { values?: unknown } | null | undefined;
  const values = Array.isArray(witness?.values) ? witness.values : [];
  return values
    .map((v) => (typeof v === 'object' && v !== null ? (v as { symbol?: unknown }).symbol : null))
    .filter((s): s is string => typeof s === 'string' && s !== '');
}

export function neededVariables(line: MarkedLine): string[] {
  return line.mark.code === 'needs_context' ? witnessNames(line.mark) : [];
}

// The checker's counter-example, when it solves exactly one of the two lines.
function witnessNote(ctx: NoteContext, mark: Mark, against: number): TextSegments | null {
  const witness = mark.extra.witness as { solves?: unknown } | null | undefined;
  const point = witnessPoint(witness);
  if (point.length === 0 || (witness?.solves !== 'above' && witness?.solves !== 'here')) return null;
  return ctx.words.solvesOnly(valueSegment(point.join(', ')), numberOf(ctx, against), witness.solves === 'here');
}

// A line of terms that parts from the sequence the line it is checked
// against defines: the index, the sequence's term there and the line's.
function termNote(ctx: NoteContext, line: MarkedLine, against: MarkedLine | undefined): TextSegments | null {
  if (!against || !statesTerms(line.text) || !statesTerms(against.text) || line.mark.against === null) return null;
  const found = termWitness(line.mark.extra.witness);
  if (found === null) return null;
  return ctx.words.termDiffers(valueSegment(found.at), valueSegment(found.term), valueSegment(found.given), numberOf(ctx, line.mark.against));
}

// A wrong line of a system: the point, every letter of it, at which the
// system and the line part ways.
function systemWitnessNote(ctx: NoteContext, mark: Mark): TextSegments | null {
  const witness = mark.extra.witness as { above?: unknown; here?: unknown } | null | undefined;
  const point = witnessPoint(witness);
  if (point.length === 0) return null;
  const system = holdsAt(witness?.above);
  const here = holdsAt(witness?.here);
  if (system === null || here === null || system === here) return null;
  return ctx.words.systemPointOnly(point.map(valueSegment), here);
}

// A right step that brings in a value where the line it came from has no
// value (x = 5 after a division by x − 5), when the answer leaves it out.
function excludedNote(ctx: NoteContext, mark: Mark): TextSegments | null {
  const witness = mark.extra.witness as { here?: unknown } | null | undefined;
  const point = witnessPoint(witness);
  if (mark.against === null || point.length === 0) return null;
  if (undefinedSide(witness) !== 'above' || holdsAt(witness?.here) !== true) return null;
  return ctx.words.excludedRejected(valueSegment(point.join(', ')), numberOf(ctx, mark.against));
}

function putInNote(ctx: NoteContext, mark: Mark): TextSegments | null {
  if (mark.putIn.length === 0) return null;
  const known = mark.putIn.filter((p) => p.value !== null);
  if (known.length === 0) return ctx.words.noValueFor(mark.putIn.map((p) => valueSegment(p.symbol)));
  return ctx.words.putIn(
    known.map((p) => ({
      value: valueSegment(`${p.symbol} = ${p.value}`),
      from: p.fromLine === null ? null : numberOf(ctx, p.fromLine),
    })),
  );
}

// What the exact arithmetic could not weigh, and on which line, when the
// checker named it: the note says it is Kelvra's limit, and that the line
// may be right or wrong.
function unweighedNote(ctx: NoteContext, index: number): TextSegments | null {
  const found = ctx.marking.exercises[ctx.exercise].lines[index].mark.extra.unweighed as
    | { line?: unknown; what?: unknown }
    | null
    | undefined;
  if (!found || typeof found.what !== 'string' || !Object.hasOwn(ctx.words.unweighedParts, found.what)) return null;
  const part = ctx.words.unweighedParts[found.what];
  const at = typeof found.line === 'number' && Number.isInteger(found.line) ? found.line : index;
  return [t(ctx.words.unweighed(part, at === index ? null : numberOf(ctx, at)))];
}

// A wrong angle told by the value it gives ("cos(π/4) = √2/2, not 1/2"),
// when the checker sent it.
export function angleValueNote(words: Pick<MarkingWords, 'angleValue'>, mark: Mark): TextSegments | null {
  const angle = mark.extra.angle as { call?: unknown; value?: unknown; wanted?: unknown } | null | undefined;
  if (!angle || typeof angle.call !== 'string' || typeof angle.value !== 'string' || typeof angle.wanted !== 'string') {
    return null;
  }
  return words.angleValue(valueSegment(`${angle.call} = ${angle.value}`), valueSegment(angle.wanted));
}

// Why an open line was not checked.
export function openReason(ctx: NoteContext, index: number): TextSegments {
  const line = ctx.marking.exercises[ctx.exercise].lines[index];
  const { mark } = line;
  const { words } = ctx;
  if (mark.restsOn !== null) return [t(words.restsOnUnchecked(numberOf(ctx, mark.restsOn)))];
  if (mark.unsought) {
    const line = numberOf(ctx, mark.against ?? 0);
    const put = mark.extra.approximate === true ? words.putIntoLineApproximately(line) : words.putIntoLine(line);
    return [t(`${put} ${words.othersUnsought}`)];
  }
  const code = mark.code ?? 'general';
  if (code === 'value_put_in' || code === 'value_stated') {
    const values = putInNote(ctx, mark);
    if (values) return values;
  }
  if (code === 'premise_unchecked' && mark.differsFrom !== null) {
    return [t(words.differsFromUnchecked(mark.differsFrom + 1))];
  }
  if (code === 'needs_context') {
    const names = witnessNames(mark);
    return [t(names.length >= 2 ? words.needsContextNamed(names) : words.reasons.needs_context)];
  }
  const unweighed = unweighedNote(ctx, index);
  if (unweighed) return unweighed;
  if (code !== 'general' && Object.hasOwn(words.reasons, code)) return [t(words.reasons[code])];
  if (hasUnclosedBracket(line.text)) return [t(words.unclosedBracket)];
  return [t(words.reasons.general)];
}

function slipFact(ctx: NoteContext, line: MarkedLine): TextSegments | null {
  const slip = line.mark.slip;
  if (!slip) return null;
  const entry = (ctx.slips as Partial<Record<string, SlipWords>>)[slip.kind];
  if (!entry) return null;
  return entry.fact({ ...slip.values, wrong: line.text, right: slip.right ?? undefined });
}

// The later proof line that disagrees with the line, if any.
export function disprovingLine(lines: readonly MarkedLine[], index: number): number | null {
  for (let k = index + 1; k < lines.length; k += 1) {
    const proof = lines[k].mark.proof;
    if (proof && proof.of === index && !proof.confirms) return k;
  }
  return null;
}

// The mistake a later line comes from or leaves behind: the last wrong step
// above it (a wrong verification is no step of the working).
function lastWrongBefore(lines: readonly MarkedLine[], index: number): number | null {
  for (let k = index - 1; k >= 0; k -= 1) if (lines[k].mark.verdict === 'wrong' && !isVerification(lines[k])) return k;
  return null;
}

function joined(...parts: Array<TextSegments | null>): TextSegments | null {
  const present = parts.filter((p): p is TextSegments => p !== null && p.length > 0);
  if (present.length === 0) return null;
  return present.flatMap((p, i) => (i === 0 ? p : [t(' '), ...p]));
}

// The note of one line, before neighbouring open rows are merged.
export function lineNote(ctx: NoteContext, index: number): TextSegments | null {
  const { words } = ctx;
  const lines = ctx.marking.exercises[ctx.exercise].lines;
  const line = lines[index];
  const { mark } = line;
  const kind = markKind(line);

  if (isVerification(line)) {
    const failed = mark.chain?.find((c) => !c.right);
    if (failed) return words.calculationWrong(valueSegment(failed.member), valueSegment(failed.expected));
    const lead = splitCheckLead(line.text);
    if (lead) {
      const solves = typeof mark.extra.solves === 'boolean' ? mark.extra.solves : kind === 'right';
      return words.solvesEquation(valueSegment(lead.value), solves);
    }
  }
  if (mark.proof) {
    const gives = valueSegment(mark.proof.gives ?? '');
    if (kind === 'wrong') return words.proofWrongNote(gives);
    if (mark.proof.confirms) return [t(words.proofAgrees)];
    return words.proofDisagreesNote(gives, valueSegment(mark.proof.expected ?? ''));
  }
  if (kind === 'wrong') {
    const disproof = disprovingLine(lines, index);
    if (disproof !== null) return slipFact(ctx, line) ?? [t(words.disprovedBy(numberOf(ctx, disproof)))];
    if (mark.remainder?.large) {
      return words.remainderLarge(valueSegment(mark.remainder.remainder), valueSegment(mark.remainder.divisor));
    }
    let comparison = slipFact(ctx, line) ?? angleValueNote(words, mark);
    if (!comparison && mark.problem !== null) {
      comparison = [t(mark.triangle ? words.differsFromTriangle : words.differsFromProblem)];
    } else if (!comparison && mark.against !== null) {
      comparison = termNote(ctx, line, lines[mark.against]) ?? joined([t(words.differsFromLine(numberOf(ctx, mark.against)))], witnessNote(ctx, mark, mark.against));
    } else if (!comparison && mark.system) {
      comparison = systemWitnessNote(ctx, mark);
    }
    return joined(putInNote(ctx, mark), comparison);
  }
  if (mark.problem === true) return [t(mark.triangle ? words.sameAsTriangle : words.sameAsProblem)];
  if (mark.verdict === 'given' && mark.system) return [t(words.systemEquation)];
  if (mark.returns) {
    const wrong = lastWrongBefore(lines, index);
    if (wrong !== null) {
      if (mark.system) return [t(words.returnsSystemNote(numberOf(ctx, wrong)))];
      const reference = mark.against ?? Math.max(0, wrong - 1);
      return [t(words.returnsNote(numberOf(ctx, reference), numberOf(ctx, wrong)))];
    }
  }
  if (kind === 'carried') {
    const next = lines[index + 1];
    if (next && markKind(next) === 'carried') return null;
    let first = index;
    while (first > 0 && markKind(lines[first - 1]) === 'carried') first -= 1;
    const wrong = lastWrongBefore(lines, first);
    if (wrong === null) return putInNote(ctx, mark);
    const source = lines[wrong];
    if (line.kind === 'drawn' && source.kind === 'drawn' && drawnShape(source) === 'point' && first === index) {
      return [t(words.carriedThroughPoint(source.name ?? source.text))];
    }
    if (first === index) return [t(words.carriedOne(numberOf(ctx, wrong)))];
    return [t(words.carriedRun(numberOf(ctx, first), numberOf(ctx, index), numberOf(ctx, wrong)))];
  }
  if (kind === 'right' && mark.extra.substituted === true && mark.against !== null) {
    const line = numberOf(ctx, mark.against);
    return [t(mark.extra.approximate === true ? words.putIntoLineApproximately(line) : words.putIntoLine(line))];
  }
  if (kind === 'right') return joined(putInNote(ctx, mark), excludedNote(ctx, mark));
  if (kind === 'open') return openReason(ctx, index);
  return null;
}

// What a drawn line shows: a point "A(2, 3)", a straight line, or a curve.
export function drawnShape(line: MarkedLine): 'point' | 'line' | 'curve' {
  if (/^\s*[A-Za-z]?[A-Za-z0-9']*\s*\(\s*[^()]*\)\s*$/.test(line.text)) return 'point';
  if (/^\s*(y\s*=\s*-?[\d.,/]*\s*x?\s*([+-]\s*[\d.,/]+)?|x\s*=\s*-?[\d.,/]+)\s*$/.test(line.text)) return 'line';
  return 'curve';
}

// The chip naming what the line was compared with, first that applies.
export function lineChip(ctx: NoteContext, index: number): string | null {
  const { words } = ctx;
  const line = ctx.marking.exercises[ctx.exercise].lines[index];
  const { mark } = line;
  if (mark.system) return null;
  if (mark.problem !== null) return mark.triangle ? words.chips.triangle : words.chips.problem;
  if (mark.case !== null) return words.chips.caseOf(mark.case + 1);
  if (mark.verdict !== 'wrong' && !mark.returns && mark.against !== null && mark.against !== index - 1) {
    return words.chips.withLine(numberOf(ctx, mark.against));
  }
  return null;
}
