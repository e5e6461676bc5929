// What the Solutions view, the Compare dialog and the Working view send and
// show about working steps: the solution set the student keeps, the
// statements an item can be compared with, the rule of a typed step, and the
// stored checks read back as text.
import { workingWords } from '../../texts/notebook-words';
import { isRational, parseRational, rationalText } from '../rational';
import { nameOf as symbolLetter } from '../../workspace-parts/expressions';
import { exactRootLatex } from './solutions';
import { isItemRef, type ItemRef, type ItemSummary } from './types';
import { canonicalKey, isRecord } from '../service-values';

// The solve answer's solution set with the values the student left out of
// the answer removed; null when the answer holds no solution values.
export function keepCheckedSolutions(solved: unknown, leftOut: readonly unknown[]): Record<string, unknown> | null {
  if (!isRecord(solved) || !Array.isArray(solved.values)) return null;
  const omitted = new Set(leftOut.map(canonicalKey));
  return { ...solved, values: solved.values.filter((entry) => !(isRecord(entry) && omitted.has(canonicalKey(entry.exact)))) };
}

// The other items kept in the same recorded context as the selected one.
export function compareCandidates(items: readonly ItemSummary[], selected: ItemSummary): ItemSummary[] {
  if (!selected.contextVersionId) return [];
  return items.filter((item) => item.itemId !== selected.itemId && item.contextVersionId === selected.contextVersionId);
}

// ---- The Working view ------------------------------------------------------

export type WorkingRelation = 'equivalent' | 'implies' | 'comment';
export const WORKING_RELATIONS: readonly WorkingRelation[] = ['equivalent', 'implies', 'comment'];
export type WorkingRule = '' | 'add_both_sides' | 'multiply_both_sides';
export const WORKING_RULES: readonly WorkingRule[] = ['', 'add_both_sides', 'multiply_both_sides'];
// A typed statement and a rule argument hold at most this many characters.
export const WORKING_LINE_MAX = 1024;
// Items are named in "Starting from" by their first characters.
export const PREMISE_LABEL_CHARACTERS = 60;

// The rule sent with a step: none, a term to add, or a multiplier read
// exactly; a multiplier that is not a number is refused before anything is
// sent.
export function workingRulePayload(rule: WorkingRule, argument: string): { ok: true; rule: unknown } | { ok: false; error: string } {
  if (rule === 'add_both_sides') return { ok: true, rule: { id: rule, version: 1, arguments: { term: argument } } };
  if (rule === 'multiply_both_sides') {
    const value = parseRational(argument);
    if (!value.ok) return value;
    return { ok: true, rule: { id: rule, version: 1, arguments: { value: value.value } } };
  }
  return { ok: true, rule: null };
}

// One entry of `list_working_steps`.
export interface WorkingStep {
  id: string;
  relation: string;
  premisesCurrent: boolean;
  premises?: ItemRef[];
  conclusion: { authoredText?: string; notation?: string; ref?: ItemRef; value?: unknown };
}

export function readWorkingSteps(answer: unknown): { steps: WorkingStep[]; nextCursor: number | null } {
  const record = isRecord(answer) ? answer : {};
  const steps = (Array.isArray(record.items) ? record.items : []).filter(isRecord).map((entry) => {
    const conclusion = isRecord(entry.conclusion) ? entry.conclusion : {};
    return {
      id: String(entry.id ?? ''),
      relation: typeof entry.relation === 'string' ? entry.relation : '',
      premisesCurrent: entry.premisesCurrent === true,
      premises: (Array.isArray(entry.premises) ? entry.premises : []).filter(isItemRef),
      conclusion: {
        authoredText: typeof conclusion.authoredText === 'string' ? conclusion.authoredText : undefined,
        notation: typeof conclusion.notation === 'string' ? conclusion.notation : undefined,
        ref: isItemRef(conclusion.ref) ? conclusion.ref : undefined,
        // A conclusion kept as a result is the result value itself.
        value: conclusion.authoredText === undefined && conclusion.ref === undefined ? conclusion : undefined,
      },
    };
  });
  return { steps, nextCursor: typeof record.nextCursor === 'number' ? record.nextCursor : null };
}

// A solution set as the solver writes it, typeset: its values, or the empty
// set, or the whole number domain.
export function solutionSetLatex(solutions: unknown): string | null {
  if (!isRecord(solutions)) return null;
  if (solutions.set === 'empty') return '\\varnothing';
  if (solutions.set === 'all') return solutions.domain === 'complex' ? '\\mathbb{C}' : '\\mathbb{R}';
  if (!Array.isArray(solutions.values)) return null;
  const values = solutions.values.map((entry) => (isRecord(entry) ? exactRootLatex(entry.exact) : '')).filter((text) => text !== '');
  return `\\left\\{${values.join(', ')}\\right\\}`;
}

// A part of an evidence line: words, or mathematics to typeset.
export type EvidencePart = string | { tex: string };

const holds = (residual: unknown) => isRational(residual) && residual.numerator === '0';

// What a stored check came to; any outcome but the three a check names is
// a check that could not run.
export type StepOutcome = 'established' | 'refuted' | 'prerequisiteMissing' | 'unavailable';

export function outcomeOf(evidence: unknown): StepOutcome {
  const outcome = isRecord(evidence) ? evidence.outcome : undefined;
  return outcome === 'established' || outcome === 'refuted' || outcome === 'prerequisiteMissing' ? outcome : 'unavailable';
}

// A saved step's outcome as its list shows it: that of its check (the
// first of its evidence), a step with none unavailable.
export function stepOutcome(evidence: readonly unknown[]): StepOutcome {
  return outcomeOf(evidence[0]);
}

export function outcomeWord(outcome: StepOutcome): string {
  return outcome === 'unavailable' ? workingWords.checkUnavailable : workingWords.outcomes[outcome];
}

// The codes of a check that could not weigh the lines exactly (a logarithm,
// a root of a letter, a power, a degree beyond reach): Kelvra's limit, which
// leaves the step unchecked, right or wrong.
const WEIGHING_LIMITS = new Set([
  'real_value',
  'root_unavailable',
  'degree_unavailable',
  'absolute_unavailable',
  'variable_denominator',
]);

// What a stored check shows: its outcome, its claim and diagnostic, and what
// its witness found. `nameOf` names a symbol of the context the check is
// shown in; a symbol it does not know (a step of another item, opened from
// this one's Working) is named by the letter its id ends with, never by the
// id, which means nothing to a student.
export function evidenceLines(
  evidence: unknown,
  nameOf: (symbolId: string) => string | null | undefined,
): { outcome: string; lines: EvidencePart[][] } {
  const record = isRecord(evidence) ? evidence : {};
  const words = workingWords;
  const outcome = outcomeWord(outcomeOf(evidence));
  const lines: EvidencePart[][] = [];
  // A record starts with its operation's id as the claim, and keeps it when
  // no check could run; that id names the operation, it states nothing.
  const operationId = isRecord(record.operation) ? record.operation.id : undefined;
  if (typeof record.claim === 'string' && record.claim !== '' && record.claim !== operationId) lines.push([record.claim]);
  const diagnostic = isRecord(record.diagnostic) ? record.diagnostic.message : null;
  if (typeof diagnostic === 'string' && diagnostic !== '') lines.push([diagnostic]);
  const code = isRecord(record.diagnostic) ? record.diagnostic.code : null;
  if (outcomeOf(evidence) === 'unavailable' && typeof code === 'string' && WEIGHING_LIMITS.has(code)) {
    lines.push([words.weighingLimit]);
  }
  const witness = isRecord(record.witness) ? record.witness : null;
  if (witness) {
    if (isRational(witness.value) && typeof witness.targetSymbolId === 'string') {
      const sides: string[] = [];
      if (witness.premiseResidual !== undefined) sides.push(holds(witness.premiseResidual) ? words.premiseHolds : words.premiseFails);
      if (witness.conclusionResidual !== undefined) sides.push(holds(witness.conclusionResidual) ? words.conclusionHolds : words.conclusionFails);
      const target = nameOf(witness.targetSymbolId) || symbolLetter(witness.targetSymbolId);
      lines.push([`${words.witnessAt(target, rationalText(witness.value))}${sides.join(` ${words.and} `)}`]);
    }
    const missing = isRecord(witness.missingSolution) ? exactRootLatex(witness.missingSolution.exact) : '';
    if (missing !== '') lines.push([words.answerOmits, { tex: missing }, words.fullStop]);
    const substitution = isRecord(witness.substitution) ? witness.substitution : null;
    if (substitution && isRational(substitution.left) && isRational(substitution.right)) {
      lines.push([words.substitutionGives(rationalText(substitution.left), rationalText(substitution.right))]);
    }
    const complete = solutionSetLatex(witness.completeSolutionSet);
    if (complete !== null) lines.push([{ tex: complete }]);
  }
  return { outcome, lines };
}

// The premise a step starts from: the stored one while the document still
// holds its item (at the item's current version), else the item itself.
export function currentPremise(stored: unknown, documentItems: readonly ItemRef[], item: ItemRef): ItemRef {
  if (isItemRef(stored)) {
    const current = documentItems.find((entry) => entry.itemId === stored.itemId);
    if (current) return current;
  }
  return item;
}
