// The explanation of a wrong line, built from the marking alone: what was
// compared, the parts in order ("Now you" last) and, when the mark has them,
// the small steps with the one that failed. The first builder that applies
// makes it.
import type { TextSegment, TextSegments } from '../../math/marked';
import type { LinesWords } from '../../texts/corrector/lines';
import type { SlipTable, SlipWords } from '../../texts/slips';
import { angleValueNote, drawnShape, isVerification, valueSegment } from '../marking/notes';
import { lineNumbers } from '../marking/numbering';
import { holdsAt, relationSign, undefinedSide, valueText, witnessPoint } from '../marking/witness';
import { statesTerms, termWitness } from '../marking/sequence-terms';
import type { Marking, MarkedLine } from '../marking/record';
import { ruleCardOf, smallStepsOf, type SmallSteps } from './small-steps';

export type PartRole = 'checked' | 'experiment' | 'shows' | 'rule' | 'result' | 'now';

export interface Member {
  label: string;
  left: string;
  sign: string;
  right: string;
  holds: boolean;
}

export interface ExplanationPart {
  part: PartRole;
  parts: TextSegments;
  title?: string;
  slip?: { title: string; fact: TextSegments; rule: TextSegments };
  members?: Member[];
}

export type AgainstKind = 'derivative' | 'problem' | 'triangle' | 'system';

export interface Explanation {
  head: string;
  title: string;
  // Displayed numbers of the wrong line and of the line it was compared with.
  line: number;
  against: number | null;
  againstAt: number | null;
  // What the line was compared with when it was not a line.
  againstKind: AgainstKind | null;
  steps: ExplanationPart[];
  slip: string | null;
  right: string | null;
  how: SmallSteps | null;
}

export interface ExplanationContext {
  marking: Marking;
  exercise: number;
  index: number;
  words: LinesWords;
  slips: SlipTable;
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const t = (text: string): TextSegment => ({ text });
const bare = (text: string) => text.replace(/\s+/g, '');
const RELATION = /[=<>≤≥≠]/;

// The letters a line uses, in order of first use (function names are not letters).
function lettersOf(...texts: string[]): string[] {
  const seen: string[] = [];
  for (const text of texts) {
    for (const m of text.matchAll(/(?<![A-Za-z])[A-Za-z](?![A-Za-z])/g)) if (!seen.includes(m[0])) seen.push(m[0]);
  }
  return seen;
}

// Sides of an equation written with exactly one "=".
function sides(text: string): [string, string] | null {
  const parts = text.split('=');
  return parts.length === 2 && !/[<>≤≥≠]/.test(text) ? [bare(parts[0]), bare(parts[1])] : null;
}

function slipPart(ctx: ExplanationContext, line: MarkedLine): ExplanationPart['slip'] | null {
  const slip = line.mark.slip;
  if (!slip || !Object.hasOwn(ctx.slips, slip.kind)) return null;
  const words: SlipWords = ctx.slips[slip.kind as keyof SlipTable];
  const values = { ...slip.values, ...(slip.right ? { right: slip.right } : {}), wrong: slip.values.wrong ?? line.text };
  return { title: words.title, fact: words.fact(values), rule: words.rule(values) };
}

// Small steps with a failing one and a rule card: the "How to do it" tab.
function howOf(ctx: ExplanationContext, line: MarkedLine): SmallSteps | null {
  const steps = smallStepsOf(line.mark);
  return steps && steps.failed !== null && ruleCardOf(steps, ctx.words) ? steps : null;
}

interface Base {
  ctx: ExplanationContext;
  line: MarkedLine;
  numbers: number[];
  number: number;
}

function finish(base: Base, fields: Omit<Explanation, 'title' | 'line' | 'slip' | 'right' | 'how'> & { title?: string }): Explanation {
  const { ctx, line, number } = base;
  // A drawn point or line is named by what it is; a curve by its number.
  const shape = line.kind === 'drawn' ? drawnShape(line) : line.name ? 'point' : null;
  const title =
    fields.title ??
    (shape === 'point'
      ? ctx.words.whyPointWrong(line.name ?? line.text)
      : shape === 'line'
        ? ctx.words.whyLineWrong(line.name ?? line.text)
        : ctx.words.whyWrong(number));
  return {
    ...fields,
    title,
    line: number,
    slip: line.mark.slip?.kind ?? null,
    right: line.mark.slip?.right ?? valueText(line.mark.extra.right),
    how: howOf(ctx, line),
  };
}

// 1. A later check (proof line) that disproves the line.
function byProof(base: Base): Explanation | null {
  const { ctx, numbers, number } = base;
  const lines = ctx.marking.exercises[ctx.exercise].lines;
  const at = lines.findIndex((l, i) => i > ctx.index && l.mark.proof?.of === ctx.index && !l.mark.proof.confirms);
  if (at < 0) return null;
  const proof = lines[at].mark.proof!;
  const check = numbers[at] ?? at + 1;
  const w = ctx.words;
  const seg = (v: string | null) => (v ? valueSegment(v) : null);
  return finish(base, {
    head: w.headWithCheck(number, check),
    against: check,
    againstAt: at,
    againstKind: null,
    steps: [
      { part: 'checked', title: w.parts.checked, parts: [t(w.proofChecked(number, check))] },
      { part: 'experiment', title: w.parts.experiment, parts: w.proofGives(check, seg(proof.gives), seg(proof.expected)) },
      { part: 'shows', title: w.parts.shows, parts: [t(w.proofShows(number))] },
      { part: 'now', title: w.parts.now, parts: [t(w.proofNow(number))] },
    ],
  });
}

function againstKindOf(line: MarkedLine): AgainstKind | null {
  const { mark } = line;
  if (mark.extra.derivative === true) return 'derivative';
  if (mark.triangle) return 'triangle';
  if (mark.system) return 'system';
  // The marker names a line it compared with the problem's statement rather
  // than with a line above: `problem` tells whether it says the same.
  if (mark.problem === true || (mark.problem === false && mark.against === null)) return 'problem';
  return null;
}

function rulePart(ctx: ExplanationContext, line: MarkedLine, reference: MarkedLine | null): { part: ExplanationPart; found: boolean } {
  const w = ctx.words;
  const slip = slipPart(ctx, line);
  if (slip) return { part: { part: 'rule', title: w.parts.rule, parts: [], slip }, found: true };
  const angle = angleValueNote(w, line.mark);
  if (angle) return { part: { part: 'rule', title: w.parts.rule, parts: angle }, found: true };
  const mine = sides(line.text);
  const theirs = reference ? sides(reference.text) : null;
  if (mine && theirs) {
    const same = [mine[0] === theirs[0], mine[1] === theirs[1]];
    if (same[0] !== same[1]) return { part: { part: 'rule', title: w.parts.rule, parts: w.sameSide(same[0] ? 1 : 2) }, found: true };
  }
  return { part: { part: 'rule', title: w.parts.rule, parts: [t(w.noRule)] }, found: false };
}

// 5. A derivative, the problem's statement, a triangle or a system.
function byStatement(base: Base): Explanation | null {
  const kind = againstKindOf(base.line);
  if (kind === null) return null;
  const { ctx, line, number } = base;
  const w = ctx.words;
  return finish(base, {
    head: w.headAgainst[kind](number),
    against: null,
    againstAt: null,
    againstKind: kind,
    steps: [
      { part: 'checked', title: w.parts.checked, parts: [t(w.againstChecked[kind])] },
      ...(slipPart(ctx, line) ? [rulePart(ctx, line, null).part] : []),
      { part: 'now', title: w.parts.now, parts: [t(w.againstNow[kind](number))] },
    ],
  });
}

// 2. A line holding a formula, compared with the formula worked out from the
// numbers of the question or of the lines it names.
function byFormula(base: Base): Explanation | null {
  const record = base.line.mark.extra.formula;
  if (!isObject(record)) return null;
  const { ctx, line, numbers, number } = base;
  const w = ctx.words;
  const from = (Array.isArray(record.lines) ? record.lines : [])
    .filter((i): i is number => typeof i === 'number' && Number.isInteger(i) && i >= 0)
    .map((i) => numbers[i] ?? i + 1);
  const at = line.mark.against;
  const experiment = at !== null ? experimentPart(ctx, line, number, numbers[at] ?? at + 1, RELATION.test(line.text)) : null;
  return finish(base, {
    head: w.headFormula(number),
    against: at !== null ? (numbers[at] ?? at + 1) : null,
    againstAt: at,
    againstKind: null,
    steps: [
      { part: 'checked', title: w.parts.checked, parts: [t(w.formulaChecked(typeof record.kind === 'string' ? record.kind : '', from))] },
      ...(experiment ? [experiment] : []),
      ...(slipPart(ctx, line) ? [rulePart(ctx, line, null).part] : []),
      { part: 'now', title: w.parts.now, parts: [t(w.formulaNow(number))] },
    ],
  });
}

function relationMembers(check: unknown, label: string): Member[] {
  if (!isObject(check)) return [];
  const relations = Array.isArray(check.relations) ? check.relations.filter(isObject) : [];
  const rows = relations.length > 0 ? relations : [check];
  return rows.flatMap((r) => {
    const left = valueText(r.left);
    const right = valueText(r.right);
    const sign = relationSign(r.operator);
    if (left === null || right === null || sign === null) return [];
    return [{ label, left, sign, right, holds: holdsAt(r) === true }];
  });
}

// The condition written with the equation, when the mark's slip is a value
// that condition leaves out and the line keeps: the condition as the
// checker read it, and with the value put in for its letter (a negative
// value in brackets after anything but a relation, a product sign before
// it after a number, a letter or a bracket).
function conditionExperiment(line: MarkedLine): { written: string; at: string } | null {
  const slip = line.mark.slip;
  if (slip?.kind !== 'excluded-kept' || slip.values.why !== 'condition') return null;
  const { condition, letter, excluded } = slip.values;
  if (!condition || !letter || !excluded || !/^[A-Za-z]$/.test(letter)) return null;
  const place = new RegExp(`(?<![A-Za-z\\\\])${letter}(?![A-Za-z])`, 'g');
  if (!place.test(condition)) return null;
  const negative = /^[-−]/.test(excluded.trim());
  const at = condition.replace(place, (_, offset: number, whole: string) => {
    const before = whole.slice(0, offset).trimEnd();
    if (/[0-9A-Za-z)]$/.test(before)) return `·(${excluded})`;
    return negative && before !== '' && !/[=<>≤≥≠∈∧∨(,;]$/.test(before) ? `(${excluded})` : excluded;
  });
  return { written: condition, at };
}

// "The experiment": what the witness the checker found shows.
function experimentPart(
  ctx: ExplanationContext,
  line: MarkedLine,
  number: number,
  against: number,
  equation: boolean,
): ExplanationPart | null {
  const w = ctx.words;
  const witness = line.mark.extra.witness;
  if (!isObject(witness)) return null;
  const title = w.parts.experiment;
  const point = witnessPoint(witness);
  const tried = point.length > 0 ? point.join(', ') : null;
  if (tried === null) {
    const aboveResidual = isObject(witness.above) ? valueText(witness.above.residual) : null;
    const hereResidual = isObject(witness.here) ? valueText(witness.here.residual) : null;
    return aboveResidual && hereResidual
      ? { part: 'experiment', title, parts: w.workedOut(valueSegment(aboveResidual), valueSegment(hereResidual)) }
      : null;
  }
  const lead = w.tried(valueSegment(tried));
  const condition = conditionExperiment(line);
  if (condition) {
    const fails = w.conditionFails(number, valueSegment(condition.written), valueSegment(condition.at));
    return { part: 'experiment', title, parts: [...lead, ...fails] };
  }
  const above = holdsAt(witness.above);
  const here = holdsAt(witness.here);
  const solves =
    witness.solves === 'above' || witness.solves === 'here'
      ? witness.solves
      : equation && above !== null && here !== null && above !== here
        ? above
          ? 'above'
          : 'here'
        : null;
  if (solves !== null) {
    const [yes, no] = solves === 'above' ? [against, number] : [number, against];
    return { part: 'experiment', title, parts: [...lead, ...w.solutionOf(yes), ...w.notSolutionOf(no)] };
  }
  if (typeof witness.outside === 'string') {
    return { part: 'experiment', title, parts: [...lead, ...w.outside(witness.outside === 'above' ? against : number)] };
  }
  const undefinedAt = undefinedSide(witness);
  if (undefinedAt !== null) {
    return { part: 'experiment', title, parts: [...lead, ...w.excluded(undefinedAt === 'above' ? against : number)] };
  }
  const members = [...relationMembers(witness.above, w.lineLabel(against)), ...relationMembers(witness.here, w.lineLabel(number))];
  if (members.length > 0) return { part: 'experiment', title, parts: [...lead, ...w.membersCompared()], members };
  return { part: 'experiment', title, parts: [...lead, t('.')] };
}

// What the wrong line gives when solved or worked out, as the checker sent
// it with the mark; null when it sent nothing that can be said.
function worthOf(ctx: ExplanationContext, line: MarkedLine): TextSegments | null {
  const worth = line.mark.extra.worth;
  if (!isObject(worth)) return null;
  const w = ctx.words;
  if (worth.kind === 'expression' && typeof worth.latex === 'string') return [{ math: worth.latex }];
  if (worth.kind !== 'solutions') return null;
  if (worth.set === 'empty') return [t(w.noSolution)];
  if (worth.set === 'domain' || worth.set === 'all') return [t(w.everyValue)];
  const symbol = typeof worth.symbol === 'string' && worth.symbol !== '' ? `${worth.symbol} = ` : '';
  const values = (Array.isArray(worth.values) ? worth.values : []).map(valueText);
  if (worth.set !== 'finite' || values.length === 0 || values.some((v) => v === null)) return null;
  return values.flatMap((v, i) => (i === 0 ? [valueSegment(symbol + v)] : [t(` ${w.or} `), valueSegment(symbol + v)]));
}

// The values a result line states ("x = 2", "x = 1 ∨ x = 3"); null when it
// states something else.
function statedValues(ctx: ExplanationContext, text: string): TextSegments | null {
  const pieces = text.split(/∨|\bor\b|\bou\b/).map((p) => p.trim());
  if (!pieces.every((p) => /^[A-Za-z]\s*=\s*[^=<>≤≥]+$/.test(p))) return null;
  return pieces.flatMap((p, i) => (i === 0 ? [valueSegment(p)] : [t(` ${ctx.words.or} `), valueSegment(p)]));
}

// "Where your result comes from": on the verdict line of a page whose
// mistake was carried to the end, what the wrong line gives is the result
// the working reached.
function resultPart(ctx: ExplanationContext, line: MarkedLine, number: number): ExplanationPart | null {
  const { verdict } = ctx.marking;
  if (verdict.code !== 'fault_carried' || verdict.exercise !== ctx.exercise || verdict.line !== ctx.index) return null;
  const lines = ctx.marking.exercises[ctx.exercise].lines;
  const last = [...lines.slice(ctx.index + 1)].reverse().find((l) => l.mark.carried);
  const result = worthOf(ctx, line) ?? (last ? statedValues(ctx, last.text) : null);
  if (!result) return null;
  return { part: 'result', title: ctx.words.parts.result, parts: ctx.words.resultGives(number, result) };
}

// 5b. A line of terms, compared with the sequence a line above defines:
// the index where they part, the sequence's term there and the line's.
function bySequence(base: Base): Explanation | null {
  const { ctx, line, numbers, number } = base;
  const lines = ctx.marking.exercises[ctx.exercise].lines;
  const at = line.mark.against;
  if (at === null || at >= lines.length || at === ctx.index) return null;
  const reference = lines[at];
  if (!statesTerms(line.text) || !statesTerms(reference.text)) return null;
  const against = numbers[at] ?? at + 1;
  const w = ctx.words;
  const steps: ExplanationPart[] = [{ part: 'checked', title: w.parts.checked, parts: w.checkedTerms(number, against) }];
  const found = termWitness(line.mark.extra.witness);
  if (found) {
    steps.push({
      part: 'experiment',
      title: w.parts.experiment,
      parts: w.termTried(valueSegment(found.at), valueSegment(found.term), valueSegment(found.given), number),
    });
  }
  steps.push({ part: 'shows', title: w.parts.shows, parts: w.showsTerms(number, against) });
  // A slip found says which rule failed; without one there is no rule to
  // name, as the terms are worked out and not transformed.
  const slip = slipPart(ctx, line);
  if (slip) steps.push({ part: 'rule', title: w.parts.rule, parts: [], slip });
  steps.push({ part: 'now', title: w.parts.now, parts: [t(w.termsNow(number, against))] });
  return finish(base, { head: w.head(number, against), against, againstAt: at, againstKind: null, steps });
}

// 6. The general explanation: the two lines compared through a value.
function general(base: Base): Explanation | null {
  const { ctx, line, numbers, number } = base;
  const lines = ctx.marking.exercises[ctx.exercise].lines;
  const at = line.mark.against ?? (ctx.index > 0 ? ctx.index - 1 : null);
  if (at === null || at >= lines.length || at === ctx.index) return null;
  const reference = lines[at];
  const against = numbers[at] ?? at + 1;
  const w = ctx.words;
  const equation = RELATION.test(line.text) && RELATION.test(reference.text);
  const letters = lettersOf(reference.text, line.text);
  const steps: ExplanationPart[] = [
    {
      part: 'checked',
      title: w.parts.checked,
      parts: equation
        ? w.checkedEquation(number, against)
        : w.checkedValue(number, against, letters.length > 0 ? letters.join(', ') : null),
    },
  ];
  const experiment = experimentPart(ctx, line, number, against, equation);
  if (experiment) steps.push(experiment);
  steps.push({
    part: 'shows',
    title: w.parts.shows,
    parts: equation ? w.showsEquation(number, against) : w.showsValue(number, against),
  });
  const rule = rulePart(ctx, line, reference);
  steps.push(rule.part);
  const result = resultPart(ctx, line, number);
  if (result) steps.push(result);

  const place = line.mark.slip?.values.place;
  let now: TextSegments;
  if (place && !bare(reference.text).includes(bare(place))) now = w.lookAt(valueSegment(place), against, number);
  else if (rule.found) now = [t(w.startingFrom(number, against))];
  else if (lines.slice(at + 1, ctx.index).some((l) => l.mark.carried)) now = [t(w.redo(against, number))];
  else now = [t(w.compare(number, against))];
  steps.push({ part: 'now', title: w.parts.now, parts: now });

  return finish(base, { head: w.head(number, against), against, againstAt: at, againstKind: null, steps });
}

// Whether a line may have an explanation at all: wrong, and neither a
// verification nor a proof line.
export function mayExplain(line: MarkedLine): boolean {
  return line.mark.verdict === 'wrong' && !isVerification(line) && line.mark.proof === null;
}

export function buildExplanation(ctx: ExplanationContext): Explanation | null {
  const line = ctx.marking.exercises[ctx.exercise]?.lines[ctx.index];
  if (!line || !mayExplain(line)) return null;
  const numbers = lineNumbers(ctx.marking)[ctx.exercise] ?? [];
  const base: Base = { ctx, line, numbers, number: numbers[ctx.index] ?? ctx.index + 1 };
  return byProof(base) ?? byFormula(base) ?? byStatement(base) ?? bySequence(base) ?? general(base);
}
