// The sequence workspace's readers and request builders: the editor's
// draft and the review request it sends, the item as `read_math_item`
// answers it, the window of terms, the sequences compared beside it, the
// formula checks and the selections a question can be about.
import { isItemRef, type ItemRef, type ItemSource } from '../../notebook/document/types';
import { SEQUENCE_PROFILE as PROFILE } from '../../notebook/document/domains';
import { isRecord, listOf, textOr, textOrNull } from '../../notebook/service-values';
import { shownSequenceLatex } from './shown-latex';
import { sequencesWords as words } from '../../texts/sequences-words';

export { PROFILE };
export const KIND = 'sequence';
export const PARAMETERS_MAX = 16;
export const FIELD_MAX = 1024;
// Other sequences shown beside this one.
export const COMPARED_MAX = 3;
export const DEFAULT_ROWS = '8';

export const FORMS = ['recurrence', 'explicit', 'terms'] as const;
export type DefinitionForm = (typeof FORMS)[number];

export interface ParameterRow {
  name: string;
  value: string;
  scalarSymbolId?: string;
}

// The editor's fields as typed, kept as the sequence view's review draft.
export interface SequenceDraft {
  name: string;
  index: string;
  first: string;
  last: string;
  unbounded: boolean;
  mode: DefinitionForm;
  text: string;
  parameters: ParameterRow[];
  scopeId: string;
  replaceItem: ItemRef | null;
  sourceDraftId: string | null;
  // A real function item whose formula becomes the rule, in place of the
  // typed definition; its domain is checked on every declared index.
  sourceFunction: ItemRef | null;
}

export function newSequenceDraft(start: Partial<SequenceDraft> = {}): SequenceDraft {
  return {
    name: start.name ?? 'a',
    index: start.index ?? 'n',
    first: start.first ?? '0',
    last: start.last ?? '',
    unbounded: start.unbounded ?? true,
    mode: start.mode ?? 'recurrence',
    text: start.text ?? '',
    parameters: start.parameters ?? [],
    scopeId: start.scopeId ?? '',
    replaceItem: start.replaceItem ?? null,
    sourceDraftId: start.sourceDraftId ?? null,
    sourceFunction: start.sourceFunction ?? null,
  };
}

export function storedSequenceDraft(value: unknown): SequenceDraft | null {
  if (!isRecord(value) || typeof value.text !== 'string' || typeof value.index !== 'string') return null;
  return newSequenceDraft({
    name: textOr(value.name, 'a'),
    index: value.index,
    first: textOr(value.first, '0'),
    last: textOr(value.last),
    unbounded: value.unbounded !== false,
    mode: FORMS.find((form) => form === value.mode) ?? 'recurrence',
    text: value.text,
    parameters: listOf<unknown>(value.parameters)
      .filter(isRecord)
      .map((row) => {
        const read: ParameterRow = { name: textOr(row.name), value: textOr(row.value) };
        if (typeof row.scalarSymbolId === 'string') read.scalarSymbolId = row.scalarSymbolId;
        return read;
      }),
    scopeId: textOr(value.scopeId),
    replaceItem: isItemRef(value.replaceItem) ? value.replaceItem : null,
    sourceDraftId: textOrNull(value.sourceDraftId),
    sourceFunction: isItemRef(value.sourceFunction) ? value.sourceFunction : null,
  });
}

export type Built<T> = { ok: true; value: T } | { ok: false; error: string };

const INTEGER = /^[+-]?[0-9]+$/;

// An index typed as a whole number that JavaScript keeps exactly.
function readIndex(text: string): number | null {
  const trimmed = text.trim();
  if (!INTEGER.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isSafeInteger(value) ? value : null;
}

// The review request of a draft: the indices as numbers, the typed
// definition in its form, and each named parameter's value or link.
export function sequenceReviewRequest(draft: SequenceDraft, scopeRef: { scopeId: string; versionId: string } | null): Built<Record<string, unknown>> {
  const first = readIndex(draft.first);
  if (first === null) return { ok: false, error: words.firstIndexNeeded };
  let last: number | null = null;
  if (!draft.unbounded) {
    last = readIndex(draft.last);
    if (last === null) return { ok: false, error: words.lastIndexNeeded };
  }
  const request: Record<string, unknown> = { name: draft.name.trim(), index: draft.index.trim(), first, last, text: draft.text };
  if (draft.sourceFunction) request.sourceFunction = draft.sourceFunction;
  else request.mode = draft.mode;
  const parameters = draft.parameters
    .filter((row) => row.name.trim() !== '')
    .map((row) => (row.scalarSymbolId ? { name: row.name.trim(), scalarSymbolId: row.scalarSymbolId } : { name: row.name.trim(), value: row.value.trim() === '' ? null : row.value.trim() }));
  if (parameters.length > 0) request.parameters = parameters;
  if (scopeRef) request.scopeRef = scopeRef;
  if (draft.replaceItem) request.replaceItem = draft.replaceItem;
  return { ok: true, value: request };
}

// ---- The item ----------------------------------------------------------------

export interface SequenceParameterEntry {
  symbolId: string;
  name: string;
  kind: 'local' | 'scalar' | 'none';
  value: unknown;
}

export interface Verdict {
  outcome: string;
  detail: string;
  index: number | null;
}

export interface SequenceItem {
  itemRef: ItemRef;
  contextId: string | null;
  name: string;
  index: string;
  first: number;
  last: number | null;
  notation: string;
  parameters: SequenceParameterEntry[];
  scalarScope: { scopeId: string; versionId: string } | null;
  totality: Verdict | null;
  ready: boolean;
  readable: boolean;
  diagnostic: string | null;
  dependenciesCurrent: boolean;
  // Where the definition was read from (typed text, handwriting, a page).
  sources: ItemSource[];
}

const messageOf = (value: unknown): string | null => (isRecord(value) && typeof value.message === 'string' ? value.message : null);

export function readVerdict(value: unknown): Verdict | null {
  if (!isRecord(value) || typeof value.outcome !== 'string') return null;
  return { outcome: value.outcome, detail: textOr(value.detail), index: typeof value.index === 'number' ? value.index : null };
}

// The answer of `read_math_item` for a sequence item; null when it names no item.
export function readSequenceItem(value: unknown): SequenceItem | null {
  if (!isRecord(value) || !isRecord(value.item) || typeof value.item.id !== 'string' || typeof value.item.itemId !== 'string') return null;
  const capability = isRecord(value.capability) ? value.capability : {};
  const context = isRecord(value.context) ? value.context : null;
  const specification = isRecord(value.specification) ? value.specification : null;
  const scope = isRecord(context?.scalarScope) ? context.scalarScope : null;
  return {
    itemRef: { itemId: value.item.itemId, versionId: value.item.id },
    contextId: textOrNull(context?.id),
    name: textOr(specification?.name, 'a'),
    index: textOr(specification?.index, 'n'),
    first: typeof specification?.first === 'number' ? specification.first : 0,
    last: typeof specification?.last === 'number' ? specification.last : null,
    notation: shownSequenceLatex(textOr(value.notation)),
    parameters: listOf<unknown>(context?.parameters)
      .filter(isRecord)
      .map((entry) => {
        const binding = isRecord(entry.binding) ? entry.binding : null;
        return {
          symbolId: textOr(entry.symbolId),
          name: textOr(entry.name),
          kind: binding?.kind === 'scalar' ? 'scalar' : binding?.kind === 'local' ? 'local' : 'none',
          value: binding?.value ?? null,
        };
      }),
    scalarScope: scope && typeof scope.scopeId === 'string' && typeof scope.versionId === 'string' ? { scopeId: scope.scopeId, versionId: scope.versionId } : null,
    totality: readVerdict(value.totality),
    ready: capability.status === 'ready',
    readable: specification !== null && context !== null,
    diagnostic: messageOf(capability.diagnostic),
    dependenciesCurrent: value.dependenciesCurrent === true,
    sources: listOf<ItemSource>(value.item.sources),
  };
}

// ---- The view state ------------------------------------------------------------

export const LENSES = ['sequence', 'terms', 'plot', 'sums', 'working', 'connections'] as const;
export type SequenceLens = (typeof LENSES)[number];

export interface TermWindow {
  from: string;
  count: string;
}

export interface FormulaDraft {
  claim: 'term' | 'prefixSum';
  candidate: string;
  scope: 'declaredDomain' | 'finiteRange';
  from: string;
  count: string;
}

export interface SequenceView {
  lens: SequenceLens;
  window: TermWindow;
  selection: Record<string, unknown> | null;
  comparisonItems: string[];
  formulaDraft: FormulaDraft;
  sumDraft: TermWindow;
}

const text = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);

export function readSequenceView(value: unknown, first: number): SequenceView {
  const view = isRecord(value) ? value : {};
  const window = isRecord(view.window) ? view.window : {};
  const formula = isRecord(view.formulaDraft) ? view.formulaDraft : {};
  const sum = isRecord(view.sumDraft) ? view.sumDraft : {};
  return {
    lens: LENSES.find((lens) => lens === view.lens) ?? 'sequence',
    window: { from: text(window.from, String(first)), count: text(window.count, DEFAULT_ROWS) },
    selection: isRecord(view.selection) ? view.selection : null,
    comparisonItems: listOf<unknown>(view.comparisonItems).filter((id): id is string => typeof id === 'string'),
    formulaDraft: {
      claim: formula.claim === 'prefixSum' ? 'prefixSum' : 'term',
      candidate: text(formula.candidate, ''),
      scope: formula.scope === 'finiteRange' ? 'finiteRange' : 'declaredDomain',
      from: text(formula.from, String(first)),
      count: text(formula.count, DEFAULT_ROWS),
    },
    sumDraft: { from: text(sum.from, String(first)), count: text(sum.count, '4') },
  };
}

// The terms read for a window: from its first index, as many rows as asked.
export function termsRequest(window: TermWindow): Built<Record<string, unknown>> {
  const from = readIndex(window.from);
  const count = readIndex(window.count);
  if (window.from.trim() === '' || window.count.trim() === '' || from === null || count === null || count < 0) return { ok: false, error: words.windowNeeded };
  return { ok: true, value: { operation: 'sequence_terms', fromIndex: from, count } };
}

export function sumRequest(window: TermWindow): Built<Record<string, unknown>> {
  const from = readIndex(window.from);
  const count = readIndex(window.count);
  if (from === null || count === null || count < 0) return { ok: false, error: words.windowNeeded };
  return { ok: true, value: { operation: 'sequence_sum', from, count } };
}

// The other sequences compared with this one: the chosen ones still in the
// document, at most three.
export function comparedSequences(chosen: readonly string[], candidates: readonly { itemId: string }[], self: string): string[] {
  const present = new Set(candidates.map((candidate) => candidate.itemId));
  return chosen.filter((id) => id !== self && present.has(id)).slice(0, COMPARED_MAX);
}

// A formula check: a term formula in the index or a sum formula in m,
// over the declared domain or a finite range.
export function formulaRequest(draft: FormulaDraft): Built<Record<string, unknown>> {
  const request: Record<string, unknown> = { operation: 'check_sequence_formula', claim: draft.claim, candidate: draft.candidate.trim(), scope: draft.scope };
  if (draft.scope === 'finiteRange') {
    const from = readIndex(draft.from);
    const count = readIndex(draft.count);
    if (from === null || count === null || count < 0) return { ok: false, error: words.windowNeeded };
    request.range = draft.claim === 'term' ? { fromIndex: from, count } : { fromCount: from, count };
  }
  return { ok: true, value: request };
}

export const termSelection = (index: number) => ({ kind: 'term', index });
export const rangeSelection = (from: number, count: number) => ({ kind: 'range', from, count });
export const prefixSelection = (count: number) => ({ kind: 'prefix', count });

// ---- Results ------------------------------------------------------------------

export interface TermValue {
  status: string;
  latex: string | null;
  approximation: number | null;
  diagnostic: string | null;
}

function shownOrNull(latex: unknown): string | null {
  const text = textOrNull(latex);
  return text === null ? null : shownSequenceLatex(text);
}

export function readTermValue(value: unknown): TermValue {
  const entry = isRecord(value) ? value : {};
  return {
    status: textOr(entry.status, 'unavailable'),
    latex: shownOrNull(entry.latex),
    approximation: typeof entry.approximation === 'number' && Number.isFinite(entry.approximation) ? entry.approximation : null,
    diagnostic: messageOf(entry.diagnostic),
  };
}

export interface TermRow {
  n: number;
  term: TermValue;
  difference: TermValue | null;
  prefixSum: TermValue;
}

export function readTermRows(result: unknown): TermRow[] {
  if (!isRecord(result)) return [];
  return listOf<unknown>(result.rows)
    .filter(isRecord)
    .map((row) => ({
      n: typeof row.n === 'number' ? row.n : 0,
      term: readTermValue(row.term),
      difference: isRecord(row.difference) ? readTermValue(row.difference) : null,
      prefixSum: readTermValue(row.prefixSum),
    }));
}

function plainIdentityOrNull(identity: unknown, first: number | null): string | null {
  const text = textOrNull(identity);
  return text === null ? null : plainIdentityLatex(text, first);
}

export interface FormulaOutcome {
  outcome: string;
  // The candidate as the check read it.
  candidate: string;
  candidateLatex: string | null;
  step: string | null;
  counterexampleIndex: number | null;
  diagnostic: string | null;
}

// A certificate's plain identity ("P(m+1)-P(m)=a_(first+m)", "q^(m+1)=q*q^m")
// as LaTeX: bracketed subscripts and powers become groups, "*" a dot, and
// "first" the sequence's first index (n₀ when the caller does not know it).
export function plainIdentityLatex(identity: string, first: number | null): string {
  const start = first === null ? 'n_0' : String(first);
  return identity
    .replace(/([_^])\(([^()]*)\)/g, (_, mark: string, inner: string) => `${mark}{${inner}}`)
    .replace(/\bfirst\+m\b/g, first === 0 ? 'm' : `${start}+m`)
    .replace(/\bfirst\b/g, start)
    .replace(/\*/g, '\\cdot ');
}

// A formula check's verdict, with the induction step of its certificate or
// the index where it fails; `first` is the sequence's first index when known.
export function readFormulaOutcome(result: unknown, first: number | null = null): FormulaOutcome | null {
  if (!isRecord(result) || result.kind !== 'formulaCheck') return null;
  const conclusion = isRecord(result.conclusion) ? result.conclusion : {};
  const certificate = isRecord(result.certificate) ? result.certificate : {};
  const step = isRecord(certificate.step) ? certificate.step : {};
  const counterexample = isRecord(result.counterexample) ? result.counterexample : null;
  return {
    outcome: textOr(result.outcome, 'unavailable'),
    candidate: textOr(conclusion.candidate),
    candidateLatex: shownOrNull(conclusion.candidateLatex),
    step: textOrNull(step.identityLatex) ?? plainIdentityOrNull(step.identity, first),
    counterexampleIndex: typeof counterexample?.index === 'number' ? counterexample.index : null,
    diagnostic: messageOf(result.diagnostic),
  };
}
