// The counting workspace's readers and request builders: the specification
// the editor builds and its starting points, the bindings kept one per
// parameter, the review request, the item as `read_math_item` answers it,
// the item's view state, the operations of each outcome view with their
// row counts, and the claims. Every count shown is the service's.
import { newUuid } from '../../bridge/ids';
import { isItemRef, type ItemRef } from '../../notebook/document/types';
import { COUNTING_PROFILE as PROFILE } from '../../notebook/document/domains';
import { readInputValue, readInvestigationItem, type InputValue, type InvestigationItem } from '../../notebook/document/domain-item';
import { isRecord, listOf, oneOf, textOr, textOrNull } from '../../notebook/service-values';
import { countingWords as words } from '../../texts/counting-words';
import { type Pool, type Part, type Draw, type Choice, type CountingSpecification, literal, readSpecification, findChoice, type Binding, readBindingParts, trimmedOrNull } from '../../workspace-parts/choices';

export { PROFILE };
export const KIND = 'countingInvestigation';
export const FIELD_MAX = 1024;
// The view state keeps at most this many calculations to run again.
export const CALCULATIONS_MAX = 4;
// Rows one listing asks for: tables page up to 256 outcomes, trees and
// order groups up to 64 rows.
export const TABLE_ROWS_MAX = 256;
export const LISTING_ROWS_MAX = 64;

// ---- Starting points ------------------------------------------------------------

export const STARTING_POINTS = ['assignRoles', 'chooseGroup', 'repeatSelections', 'arrangeMultiset', 'independentStages', 'taggedAlternatives'] as const;
export type StartingPoint = (typeof STARTING_POINTS)[number];

const PEOPLE = 5;

function people(newId: () => string): Pool {
  return {
    kind: 'named',
    id: newId(),
    name: words.people,
    members: Array.from({ length: PEOPLE }, (_, index) => ({ id: newId(), label: words.person(index + 1) })),
  };
}

function draw(newId: () => string, poolId: string, change: Partial<Draw> = {}): Draw {
  return { kind: 'draw', id: newId(), poolId, length: literal('3'), order: 'ordered', repetition: 'forbidden', ...change };
}

// A complete specification for one starting point, every identity new.
export function startingSpecification(point: StartingPoint, newId: () => string = newUuid): CountingSpecification {
  const pool = people(newId);
  const spec = (root: Choice, pools: Pool[] = [pool]): CountingSpecification => ({
    kind: 'countingInvestigation',
    name: words.startingPoints[point],
    parameters: [],
    pools,
    root,
  });
  const stage = (label: string): Part => ({ id: newId(), label, choice: draw(newId, pool.id) });
  switch (point) {
    case 'assignRoles':
      return spec(draw(newId, pool.id, { slotLabels: [...words.roles] }));
    case 'chooseGroup':
      return spec(draw(newId, pool.id, { order: 'unordered' }));
    case 'repeatSelections':
      return spec(draw(newId, pool.id, { length: literal('2'), repetition: 'allowed' }));
    case 'arrangeMultiset':
      return spec(
        {
          kind: 'multisetArrangement',
          id: newId(),
          types: [
            { id: newId(), label: 'A', multiplicity: literal('2') },
            { id: newId(), label: 'B', multiplicity: literal('1') },
          ],
        },
        [],
      );
    case 'independentStages':
      return spec({ kind: 'product', id: newId(), parts: [stage(words.firstStage), stage(words.secondStage)] });
    case 'taggedAlternatives':
      return spec({ kind: 'taggedUnion', id: newId(), alternatives: [stage(words.morning), stage(words.evening)] });
  }
}

// ---- Bindings -----------------------------------------------------------------------

export interface InputBinding {
  parameterId: string;
  binding: Binding;
  sources: unknown[];
  copiedFrom?: unknown;
}

export function readBinding(value: unknown): InputBinding | null {
  const parts = readBindingParts(value);
  return parts && isRecord(value) && typeof value.parameterId === 'string' ? { parameterId: value.parameterId, ...parts } : null;
}

// One binding per parameter of the specification, in its order: a binding
// kept is the one the parameter had, a new one is local without value.
export function recomputeBindings(specification: CountingSpecification, bindings: readonly InputBinding[]): InputBinding[] {
  return specification.parameters.map(
    (parameter) => bindings.find((entry) => entry.parameterId === parameter.id) ?? { parameterId: parameter.id, binding: { kind: 'local', value: null }, sources: [] },
  );
}

// ---- The editor -----------------------------------------------------------------------

export interface SourceValue {
  item: ItemRef;
  operationArguments: Record<string, unknown>;
  resultValuePath: string;
  parameterId: string;
}

// The editor's fields as typed, kept as the view's review draft.
export interface CountingDraft {
  specification: CountingSpecification;
  bindings: InputBinding[];
  text: string;
  scopeId: string;
  replaceItem: ItemRef | null;
  fromDraft: boolean;
  sourceDraftId: string | null;
  sourceValue: SourceValue | null;
}

export function newCountingDraft(start: Partial<CountingDraft> = {}): CountingDraft {
  const specification = start.specification ?? startingSpecification('assignRoles');
  return {
    specification,
    bindings: recomputeBindings(specification, start.bindings ?? []),
    text: start.text ?? '',
    scopeId: start.scopeId ?? '',
    replaceItem: start.replaceItem ?? null,
    fromDraft: start.fromDraft ?? false,
    sourceDraftId: start.sourceDraftId ?? null,
    sourceValue: start.sourceValue ?? null,
  };
}

// Every edit of the specification goes through here, so the bindings
// follow the parameters it declares.
export function withSpecification(draft: CountingDraft, specification: CountingSpecification): CountingDraft {
  return { ...draft, specification, bindings: recomputeBindings(specification, draft.bindings) };
}

function readSourceValue(value: unknown): SourceValue | null {
  if (!isRecord(value) || !isItemRef(value.item) || !isRecord(value.operationArguments)) return null;
  if (typeof value.resultValuePath !== 'string' || typeof value.parameterId !== 'string') return null;
  return { item: value.item, operationArguments: value.operationArguments, resultValuePath: value.resultValuePath, parameterId: value.parameterId };
}

// A stored review draft, when it reads as one.
export function storedCountingDraft(value: unknown): CountingDraft | null {
  if (!isRecord(value)) return null;
  const specification = readSpecification(value.specification);
  if (!specification) return null;
  return newCountingDraft({
    specification,
    bindings: listOf<unknown>(value.bindings).map(readBinding).filter((entry): entry is InputBinding => entry !== null),
    text: textOr(value.text),
    scopeId: textOr(value.scopeId),
    replaceItem: isItemRef(value.replaceItem) ? value.replaceItem : null,
    fromDraft: value.fromDraft === true,
    sourceDraftId: textOrNull(value.sourceDraftId),
    sourceValue: readSourceValue(value.sourceValue),
  });
}

// The review request of a draft: the specification, its bindings with
// typed values trimmed, and the references the draft carries.
export function countingReviewRequest(draft: CountingDraft, scopeRef: { scopeId: string; versionId: string } | null): Record<string, unknown> {
  const request: Record<string, unknown> = {
    specification: draft.specification,
    bindings: draft.bindings.map((entry) => ({
      ...entry,
      binding: entry.binding.kind === 'local' ? { kind: 'local', value: trimmedOrNull(entry.binding.value) } : entry.binding,
    })),
    text: draft.text,
    fromDraft: draft.fromDraft,
  };
  if (scopeRef) request.scopeRef = scopeRef;
  if (draft.replaceItem) request.replaceItem = draft.replaceItem;
  if (draft.sourceValue) request.sourceValue = draft.sourceValue;
  return request;
}

// ---- The item -----------------------------------------------------------------------------

export type ParameterValue = InputValue;
export const readParameterValue = readInputValue;
export type CountingItem = InvestigationItem<CountingSpecification, InputBinding>;

// The answer of `read_math_item` for a counting item; null when it names no item.
export const readCountingItem = (value: unknown): CountingItem | null => readInvestigationItem(value, readSpecification, readBinding);

// The values "Apply values" sends: each local parameter's field trimmed,
// an empty field as null. Linked parameters are edited in their group.
export function parameterValues(bindings: readonly InputBinding[], fields: Record<string, string>): Record<string, string | null> {
  return Object.fromEntries(
    bindings.filter((entry) => entry.binding.kind === 'local').map((entry) => [entry.parameterId, trimmedOrNull(fields[entry.parameterId] ?? '')]),
  );
}

// ---- The view state --------------------------------------------------------------------------

export const LENSES = ['model', 'outcomes', 'reasoning', 'working', 'connections'] as const;
export type CountingLens = (typeof LENSES)[number];

export const OUTCOME_MODES = ['table', 'tree', 'groups'] as const;
export type OutcomeMode = (typeof OUTCOME_MODES)[number];

export interface OperationDraft {
  offset: string;
  count: string;
  groupRank: string;
  memberOffset: string;
}

export const CLAIM_KINDS = ['count', 'membership', 'outcomeList'] as const;
export type ClaimKind = (typeof CLAIM_KINDS)[number];

// Every member is text, as the view state keeps drafts; `outcomes` holds
// the JSON of the proposed outcome (membership) or outcomes (lists).
export interface ClaimDraft {
  kind: ClaimKind;
  value: string;
  meaning: 'sample' | 'complete';
  holds: 'true' | 'false';
  outcomes: string;
}

export interface CountingView {
  lens: CountingLens;
  outcomeMode: OutcomeMode;
  nodeId: string | null;
  prefix: unknown[];
  operationDraft: OperationDraft;
  claimDraft: ClaimDraft;
  selection: Record<string, unknown> | null;
  calculations: Record<string, unknown>[];
}


export function readOperationDraft(value: unknown): OperationDraft {
  const draft = isRecord(value) ? value : {};
  return { offset: textOr(draft.offset, '0'), count: textOr(draft.count, '32'), groupRank: textOr(draft.groupRank, '0'), memberOffset: textOr(draft.memberOffset, '0') };
}

export function readClaimDraft(value: unknown): ClaimDraft {
  const draft = isRecord(value) ? value : {};
  return {
    kind: oneOf(CLAIM_KINDS, draft.kind, 'count'),
    value: textOr(draft.value, ''),
    meaning: draft.meaning === 'complete' ? 'complete' : 'sample',
    holds: draft.holds === 'false' ? 'false' : 'true',
    outcomes: textOr(draft.outcomes, '[]'),
  };
}

// A node the specification no longer has is forgotten, and so is the
// prefix explored under it.
export function readCountingView(value: unknown, specification: CountingSpecification | null): CountingView {
  const view = isRecord(value) ? value : {};
  const nodeId = typeof view.nodeId === 'string' && specification && findChoice(specification.root, view.nodeId) ? view.nodeId : null;
  return {
    lens: oneOf(LENSES, view.lens, 'model'),
    outcomeMode: oneOf(OUTCOME_MODES, view.outcomeMode, 'table'),
    nodeId,
    prefix: nodeId === view.nodeId || view.nodeId === undefined ? listOf<unknown>(view.prefix) : [],
    operationDraft: readOperationDraft(view.operationDraft),
    claimDraft: readClaimDraft(view.claimDraft),
    selection: isRecord(view.selection) ? view.selection : null,
    calculations: listOf<unknown>(view.calculations).filter(isRecord).slice(0, CALCULATIONS_MAX),
  };
}

// The view a listing is drawn in: order groups need an unconstrained draw,
// a tree an arrangement (a constrained choice explores its base); anything
// else is listed as a table.
export function effectiveMode(mode: OutcomeMode, node: Choice | null): OutcomeMode {
  if (mode === 'groups' && node?.kind !== 'draw') return 'table';
  if (mode === 'tree' && (node === null || node.kind === 'product' || node.kind === 'taggedUnion')) return 'table';
  return mode;
}

export type Built<T> = { ok: true; value: T } | { ok: false; error: string };

const DIGITS = /^[0-9]+$/;

// The rows one listing asks for: digits only, at most the mode's cap.
export function rowCount(textCount: string, mode: OutcomeMode): Built<number> {
  const trimmed = textCount.trim();
  if (!DIGITS.test(trimmed)) return { ok: false, error: words.wholeRowCount };
  return { ok: true, value: Math.min(Number(trimmed), mode === 'table' ? TABLE_ROWS_MAX : LISTING_ROWS_MAX) };
}

const withNode = (args: Record<string, unknown>, nodeId: string | null) => (nodeId === null ? args : { ...args, nodeId });

export function countArguments(nodeId: string | null): Record<string, unknown> {
  return withNode({ operation: 'counting_count' }, nodeId);
}

// The listing of the outcome view shown, from the view's drafts.
export function listingArguments(view: Pick<CountingView, 'nodeId' | 'prefix' | 'operationDraft'>, mode: OutcomeMode): Built<Record<string, unknown>> {
  const count = rowCount(view.operationDraft.count, mode);
  if (!count.ok) return count;
  const offset = view.operationDraft.offset.trim() || '0';
  if (mode === 'tree') return { ok: true, value: withNode({ operation: 'counting_tree', prefix: view.prefix, offset, count: count.value }, view.nodeId) };
  if (mode === 'groups') {
    const { groupRank, memberOffset } = view.operationDraft;
    return {
      ok: true,
      value: withNode({ operation: 'counting_order_groups', offset, count: count.value, groupRank: groupRank.trim() || '0', memberOffset: memberOffset.trim() || '0' }, view.nodeId),
    };
  }
  return { ok: true, value: withNode({ operation: 'counting_outcomes', offset, count: count.value }, view.nodeId) };
}

// The claim `check_counting_claim` judges, about the node shown.
export function claimRequest(draft: ClaimDraft, nodeId: string | null): Built<Record<string, unknown>> {
  const claim: Record<string, unknown> = nodeId === null ? { kind: draft.kind } : { kind: draft.kind, nodeId };
  if (draft.kind === 'count') return { ok: true, value: { ...claim, value: draft.value.trim() } };
  let proposed: unknown;
  try {
    proposed = JSON.parse(draft.outcomes);
  } catch {
    return { ok: false, error: words.outcomesAsJson };
  }
  if (draft.kind === 'membership') return { ok: true, value: { ...claim, holds: draft.holds === 'true', outcome: proposed } };
  if (!Array.isArray(proposed)) return { ok: false, error: words.outcomesAsJson };
  return { ok: true, value: { ...claim, outcomes: proposed, meaning: draft.meaning } };
}

// The channel a kept calculation is shown on when it runs again.
export function calculationChannel(request: Record<string, unknown>): string | null {
  if (request.operation === 'counting_count') return 'count';
  if (request.operation === 'check_counting_claim') return 'claim';
  if (request.operation === 'counting_outcomes' || request.operation === 'counting_tree' || request.operation === 'counting_order_groups') return 'listing';
  return null;
}

// The value a count answer gives, or what stood in its way.
export function countValue(result: unknown): string | null {
  if (!isRecord(result)) return null;
  if (result.status === 'exact' && typeof result.value === 'string') return result.value;
  return null;
}
