// The probability workspace's readers and request builders: the
// specification the editor builds and its starting points, the bindings
// kept one per declared input, the review request and its answer, the item
// as `read_math_item` answers it, the item's view state, the operations of
// each lens and the claims, and the copies of a model. Every probability
// shown is the service's.
import { newUuid } from '../../bridge/ids';
import { isItemRef, type ItemRef } from '../../notebook/document/types';
import { PROBABILITY_PROFILE as PROFILE } from '../../notebook/document/domains';
import { readInputValue, type InputValue } from '../../notebook/document/domain-item';
import { isRational, rationalText } from '../../notebook/rational';
import { isRecord, listOf, oneOf, textOr, textOrNull } from '../../notebook/service-values';
import { probabilityWords as words } from '../../texts/probability-words';
import {
  PAGE_ROWS,
  atomOutcome,
  readBinding,
  readEntries,
  readSpecification,
  type Atom,
  type InputBinding,
  type Law,
  type LawKind,
  type ProbabilitySpecification,
  type Space,
} from '../../workspace-parts/probability-model';
import { labelsOf, outcomeText as countingOutcomeText, trimmedOrNull, type Parameter } from '../../workspace-parts/choices';

export { PROFILE };
export const KIND = 'probabilityInvestigation';
export const FIELD_MAX = 1024;
export const LABEL_MAX = 128;
// The view state keeps at most this many calculations to run again.
export const CALCULATIONS_MAX = 4;
// The review's law preview lists at most this many outcomes; a table of
// outcomes is taken from one complete preview.
export const TABLE_OUTCOMES_MAX = 256;

// ---- Outcomes as the student named them ------------------------------------------

// The labels of atoms, and of the members, types and parts of a counting space.
export function outcomeLabels(specification: ProbabilitySpecification | null): Map<string, string> {
  if (!specification) return new Map();
  if (specification.space.kind === 'counting') return labelsOf(specification.space.specification);
  return new Map(specification.space.outcomes.map((atom) => [atom.id, atom.label]));
}

// An atom by its label, an arrangement as the counting workspace writes it.
export function outcomeText(outcome: unknown, labels: ReadonlyMap<string, string>): string {
  if (isRecord(outcome) && outcome.kind === 'atom' && typeof outcome.id === 'string') return labels.get(outcome.id) || outcome.id;
  return countingOutcomeText(outcome, labels);
}

// An exact number as the service wrote it, "?" for anything else.
export const wireText = (value: unknown): string => (isRational(value) ? rationalText(value) : '?');

// ---- Starting points ------------------------------------------------------------

export const STARTING_POINTS = ['twoSelections', 'coinTosses', 'weightedOutcomes', 'namedOutcomes'] as const;
export type StartingPoint = (typeof STARTING_POINTS)[number];

const PEOPLE = 5;

// Two draws with repetition from one named pool.
function twoDraws(newId: () => string, poolName: string, labels: string[]): Space {
  const poolId = newId();
  return {
    kind: 'counting',
    specification: {
      kind: 'countingInvestigation',
      name: poolName,
      parameters: [],
      pools: [{ kind: 'named', id: poolId, name: poolName, members: labels.map((label) => ({ id: newId(), label })) }],
      root: { kind: 'draw', id: newId(), poolId, length: { kind: 'literal', value: '2' }, order: 'ordered', repetition: 'allowed' },
    },
  };
}

// A complete specification for one starting point, every identity new,
// with the typed values its inputs start from.
export function startingPoint(point: StartingPoint, newId: () => string = newUuid): { specification: ProbabilitySpecification; values: Record<string, string> } {
  const spec = (space: Space, law: Law | null = null): ProbabilitySpecification => ({
    kind: 'probabilityInvestigation',
    name: words.startingPoints[point],
    experiment: '',
    parameters: [],
    space,
    law,
    events: [],
    variables: [],
  });
  const atoms = () => ['A', 'B', 'C'].map((label) => ({ id: newId(), label }));
  switch (point) {
    case 'twoSelections':
      return { specification: spec(twoDraws(newId, words.people, Array.from({ length: PEOPLE }, (_, index) => words.person(index + 1)))), values: {} };
    case 'coinTosses':
      return { specification: spec(twoDraws(newId, words.coin, [words.heads, words.tails])), values: {} };
    case 'weightedOutcomes': {
      const outcomes = atoms();
      const entries = outcomes.map((atom) => ({ outcome: atomOutcome(atom.id), inputId: newId() }));
      return {
        specification: spec({ kind: 'atoms', outcomes }, { kind: 'relativeWeights', entries }),
        values: Object.fromEntries(entries.map((entry, index) => [entry.inputId, String(index + 1)])),
      };
    }
    case 'namedOutcomes':
      return { specification: spec({ kind: 'atoms', outcomes: atoms() }), values: {} };
  }
}

// ---- Declared inputs and their bindings ------------------------------------------------

export interface DeclaredInput {
  id: string;
  label: string;
}

// Every input the specification declares, once, in the order the editor
// shows them: parameters, law entries, then the entries of value tables and
// member sums; each named after what it gives a number to.
export function declaredInputs(specification: ProbabilitySpecification): DeclaredInput[] {
  const labels = outcomeLabels(specification);
  const inputs: DeclaredInput[] = [];
  const seen = new Set<string>();
  const add = (id: string, label: string) => {
    if (seen.has(id)) return;
    seen.add(id);
    inputs.push({ id, label });
  };
  for (const parameter of specification.parameters) add(parameter.id, parameter.name || parameter.id);
  const law = specification.law;
  if (law && law.kind !== 'uniform') {
    const named = law.kind === 'probabilities' ? words.probabilityOf : words.weightOf;
    for (const entry of law.entries) add(entry.inputId, named(outcomeText(entry.outcome, labels)));
  }
  for (const variable of specification.variables) {
    const definition = isRecord(variable.definition) ? variable.definition : {};
    if (definition.kind === 'valueTable') {
      for (const entry of readEntries(definition.entries)) add(entry.inputId, words.valueAt(variable.name, outcomeText(entry.outcome, labels)));
    } else if (definition.kind === 'memberSum') {
      for (const value of listOf<unknown>(definition.values).filter(isRecord)) {
        add(textOr(value.inputId), words.valueAt(variable.name, outcomeText([value.member], labels).slice(1, -1)));
      }
    }
  }
  return inputs;
}

const readBindings = (value: unknown): InputBinding[] => listOf<unknown>(value).map(readBinding).filter((entry): entry is InputBinding => entry !== null);

// One binding per declared input, in declared order: a binding kept is the
// one the input had, a new one is local without value.
export function recomputeBindings(specification: ProbabilitySpecification, bindings: readonly InputBinding[]): InputBinding[] {
  return declaredInputs(specification).map(
    (input) => bindings.find((entry) => entry.inputId === input.id) ?? { inputId: input.id, binding: { kind: 'local', value: null }, sources: [] },
  );
}

// ---- The editor -----------------------------------------------------------------------

export interface SourceValue {
  item: ItemRef;
  operationArguments: Record<string, unknown>;
  resultValuePath: string;
  inputId: string;
}

// The editor's fields as typed, kept as the view's review draft.
export interface ProbabilityDraft {
  specification: ProbabilitySpecification;
  bindings: InputBinding[];
  text: string;
  scopeId: string;
  replaceItem: ItemRef | null;
  fromDraft: boolean;
  sourceDraftId: string | null;
  sourceValue: SourceValue | null;
  // Where a copied model came from, as `prepare_probability_copy` answered it.
  sourceModel: Record<string, unknown> | null;
  // The data column a model was estimated from, as
  // `prepare_empirical_probability` answered it.
  sourceData: Record<string, unknown> | null;
}

export function newProbabilityDraft(start: Partial<ProbabilityDraft> = {}): ProbabilityDraft {
  let specification = start.specification;
  let bindings = start.bindings ?? [];
  if (!specification) {
    const point = startingPoint('weightedOutcomes');
    specification = point.specification;
    bindings = localBindings(point.values);
  }
  const declared = recomputeBindings(specification, bindings);
  return {
    specification,
    // A model estimated from data is reviewed exactly as proposed, its
    // bindings in the proposal's order.
    bindings: start.sourceData ? inOrderOf(declared, bindings) : declared,
    text: start.text ?? '',
    scopeId: start.scopeId ?? '',
    replaceItem: start.replaceItem ?? null,
    fromDraft: start.fromDraft ?? false,
    sourceDraftId: start.sourceDraftId ?? null,
    sourceValue: start.sourceValue ?? null,
    sourceModel: start.sourceModel ?? null,
    sourceData: start.sourceData ?? null,
  };
}

// The bindings in the order `given` lists their inputs, any other after.
function inOrderOf(bindings: InputBinding[], given: readonly InputBinding[]): InputBinding[] {
  const position = (entry: InputBinding) => {
    const index = given.findIndex((candidate) => candidate.inputId === entry.inputId);
    return index < 0 ? given.length : index;
  };
  return [...bindings].sort((a, b) => position(a) - position(b));
}

export const localBindings = (values: Record<string, string | null>): InputBinding[] =>
  Object.entries(values).map(([inputId, value]) => ({ inputId, binding: { kind: 'local', value }, sources: [] }));

// A starting point as a draft of the editor's other fields.
export function withStartingPoint(draft: ProbabilityDraft, point: StartingPoint): ProbabilityDraft {
  const start = startingPoint(point);
  return { ...draft, specification: start.specification, bindings: recomputeBindings(start.specification, localBindings(start.values)), sourceModel: null, sourceData: null };
}

// Every edit of the specification goes through here, so the bindings
// follow the inputs it declares.
export function withSpecification(draft: ProbabilityDraft, specification: ProbabilitySpecification): ProbabilityDraft {
  return { ...draft, specification, bindings: recomputeBindings(specification, draft.bindings) };
}

// The model's parameters; a counting construction shares them, as it may
// only use parameters the model declares.
export function withParameters(specification: ProbabilitySpecification, parameters: Parameter[]): ProbabilitySpecification {
  const space: Space = specification.space.kind === 'counting' ? { kind: 'counting', specification: { ...specification.space.specification, parameters } } : specification.space;
  return { ...specification, parameters, space };
}

// The law of a kind over the space's listed outcomes: a uniform law has no
// entries; another kind keeps the entries it had for outcomes still listed,
// and gives each new outcome an entry with an input of its own.
export function lawOfKind(specification: ProbabilitySpecification, kind: LawKind | null, newId: () => string = newUuid): Law | null {
  if (kind === null) return null;
  if (kind === 'uniform') return { kind };
  const before = specification.law && specification.law.kind !== 'uniform' ? specification.law.entries : [];
  if (specification.space.kind !== 'atoms') return { kind, entries: before };
  const entries = specification.space.outcomes.map((atom) => {
    const kept = before.find((entry) => isRecord(entry.outcome) && entry.outcome.kind === 'atom' && entry.outcome.id === atom.id);
    return kept ?? { outcome: atomOutcome(atom.id), inputId: newId() };
  });
  return { kind, entries };
}

// A value table over the listed outcomes, keeping the inputs it had.
export function valueTableOver(atoms: readonly Atom[], before: unknown, newId: () => string = newUuid): Record<string, unknown> {
  const entries = isRecord(before) ? readEntries(before.entries) : [];
  return {
    kind: 'valueTable',
    entries: atoms.map((atom) => entries.find((entry) => isRecord(entry.outcome) && entry.outcome.id === atom.id) ?? { outcome: atomOutcome(atom.id), inputId: newId() }),
  };
}

// The listed outcomes changed: the law and the value tables follow them.
export function withAtoms(specification: ProbabilitySpecification, outcomes: Atom[]): ProbabilitySpecification {
  const next: ProbabilitySpecification = { ...specification, space: { kind: 'atoms', outcomes } };
  const variables = specification.variables.map((variable) =>
    isRecord(variable.definition) && variable.definition.kind === 'valueTable' ? { ...variable, definition: valueTableOver(outcomes, variable.definition) } : variable,
  );
  return { ...next, law: specification.law ? lawOfKind(next, specification.law.kind) : null, variables };
}

// The review that prepares a table of outcomes: the same space under a
// uniform law, with no events or variables.
export function tableReviewSpecification(specification: ProbabilitySpecification): ProbabilitySpecification {
  return { ...specification, law: { kind: 'uniform' }, events: [], variables: [] };
}

// The outcomes of a table from that review's law preview: an exact,
// exhausted preview's rows, else the sentence that stands in the way.
export function tableOutcomes(preview: unknown): { ok: true; outcomes: unknown[] } | { ok: false; error: string } {
  if (!isRecord(preview) || preview.status !== 'exact' || preview.exhausted !== true) return { ok: false, error: words.tableNeedsSpace };
  return { ok: true, outcomes: listOf<unknown>(preview.rows).filter(isRecord).map((row) => row.outcome) };
}

// A law of the kind chosen with one entry per outcome of the table.
export function lawOverOutcomes(kind: 'probabilities' | 'relativeWeights', outcomes: readonly unknown[], newId: () => string = newUuid): Law {
  return { kind, entries: outcomes.map((outcome) => ({ outcome, inputId: newId() })) };
}

function readSourceValue(value: unknown): SourceValue | null {
  if (!isRecord(value) || !isItemRef(value.item) || !isRecord(value.operationArguments)) return null;
  if (typeof value.resultValuePath !== 'string' || typeof value.inputId !== 'string') return null;
  return { item: value.item, operationArguments: value.operationArguments, resultValuePath: value.resultValuePath, inputId: value.inputId };
}

// A stored review draft, when it reads as one.
export function storedProbabilityDraft(value: unknown): ProbabilityDraft | null {
  if (!isRecord(value)) return null;
  const specification = readSpecification(value.specification);
  if (!specification) return null;
  return newProbabilityDraft({
    specification,
    bindings: readBindings(value.bindings),
    text: textOr(value.text),
    scopeId: textOr(value.scopeId),
    replaceItem: isItemRef(value.replaceItem) ? value.replaceItem : null,
    fromDraft: value.fromDraft === true,
    sourceDraftId: textOrNull(value.sourceDraftId),
    sourceValue: readSourceValue(value.sourceValue),
    sourceModel: isRecord(value.sourceModel) ? value.sourceModel : null,
    sourceData: isRecord(value.sourceData) ? value.sourceData : null,
  });
}

// The review request of a draft: the specification, its bindings with
// typed values trimmed, and the references the draft carries.
export function probabilityReviewRequest(draft: ProbabilityDraft, scopeRef: { scopeId: string; versionId: string } | null): Record<string, unknown> {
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
  if (draft.sourceModel) request.sourceModel = draft.sourceModel;
  if (draft.sourceData) request.sourceData = draft.sourceData;
  return request;
}

// What the editor shows of a review answer.
export interface ProbabilityReview {
  baseDocumentId: string | null;
  baseDraftId: string | null;
  notation: string;
  preview: Record<string, unknown> | null;
  normalization: string | null;
  values: Record<string, InputValue>;
}

export function readReview(answer: unknown): ProbabilityReview | null {
  if (!isRecord(answer)) return null;
  const preview = isRecord(answer.lawPreview) ? answer.lawPreview : null;
  const normalization = preview ? (preview.normalization ?? (isRecord(preview.evidence) ? preview.evidence.normalization : null)) : null;
  const values = isRecord(answer.values) ? answer.values : {};
  return {
    baseDocumentId: textOrNull(answer.baseDocumentId),
    baseDraftId: textOrNull(answer.baseDraftId),
    notation: textOr(answer.notation),
    preview,
    normalization: isRational(normalization) ? rationalText(normalization) : null,
    values: Object.fromEntries(Object.entries(values).map(([id, entry]) => [id, readInputValue(entry)])),
  };
}

// ---- Copies --------------------------------------------------------------------------------

export type CopyMode = 'grouped' | 'equallyLikely' | 'conditioned';

// The editor's start from a prepared copy. Groups made equally likely get
// a uniform law and keep only the bindings their inputs still declare. A
// counting model taken on as a space is copied without a mode.
export function copyDraft(answer: unknown, mode: CopyMode | null): { draft: ProbabilityDraft; omitted: string[] } | null {
  if (!isRecord(answer)) return null;
  let specification = readSpecification(answer.specification);
  if (!specification) return null;
  if (mode === 'equallyLikely') specification = { ...specification, law: { kind: 'uniform' } };
  const draft = newProbabilityDraft({
    specification,
    bindings: readBindings(answer.bindings),
    sourceModel: isRecord(answer.sourceModel) ? answer.sourceModel : null,
  });
  return { draft, omitted: listOf<unknown>(answer.omittedEvents).filter((name): name is string => typeof name === 'string') };
}

// The editor's start on a model estimated from a data column: its exact
// frequencies as proposed, and the column they came from.
export function empiricalDraft(answer: unknown): ProbabilityDraft | null {
  if (!isRecord(answer) || !isRecord(answer.sourceData)) return null;
  const specification = readSpecification(answer.specification);
  if (!specification) return null;
  return newProbabilityDraft({ specification, bindings: readBindings(answer.bindings), sourceData: answer.sourceData });
}

// ---- The item -----------------------------------------------------------------------------

// The values "Apply values" sends: each local input's field trimmed, an
// empty field as null. Linked inputs are edited in their group.
export function inputValues(bindings: readonly InputBinding[], fields: Record<string, string>): Record<string, string | null> {
  return Object.fromEntries(bindings.filter((entry) => entry.binding.kind === 'local').map((entry) => [entry.inputId, trimmedOrNull(fields[entry.inputId] ?? '')]));
}

// ---- The view state --------------------------------------------------------------------------

export const LENSES = ['model', 'space', 'events', 'distribution', 'trials', 'working', 'connections'] as const;
export type ProbabilityLens = (typeof LENSES)[number];

export const SPACE_MODES = ['mass', 'groups', 'tree'] as const;
export type SpaceMode = (typeof SPACE_MODES)[number];

export const CLAIM_KINDS = ['probability', 'independence', 'expectation', 'variance'] as const;
export type ClaimKind = (typeof CLAIM_KINDS)[number];

// Every member is text, as the view state keeps drafts.
export interface ClaimDraft {
  kind: ClaimKind;
  value: string;
  holds: 'true' | 'false';
  eventId: string;
  leftEventId: string;
  rightEventId: string;
  variableId: string;
}

export interface ProbabilityView {
  lens: ProbabilityLens;
  spaceMode: SpaceMode;
  offset: string;
  // The condition: a declared event's id, or null for the whole space.
  given: string | null;
  prefix: unknown[];
  path: unknown[];
  eventId: string | null;
  leftEventId: string | null;
  rightEventId: string | null;
  variableId: string | null;
  valueDraft: Record<string, string> | null;
  claimDraft: ClaimDraft;
  trialRecipe: Record<string, unknown> | null;
  runId: string | null;
  selection: Record<string, unknown> | null;
  calculations: Record<string, unknown>[];
}

export function readClaimDraft(value: unknown): ClaimDraft {
  const draft = isRecord(value) ? value : {};
  return {
    kind: oneOf(CLAIM_KINDS, draft.kind, 'probability'),
    value: textOr(draft.value),
    holds: draft.holds === 'false' ? 'false' : 'true',
    eventId: textOr(draft.eventId),
    leftEventId: textOr(draft.leftEventId),
    rightEventId: textOr(draft.rightEventId),
    variableId: textOr(draft.variableId),
  };
}

const textRecord = (value: unknown): Record<string, string> | null =>
  isRecord(value) ? Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string')) : null;

// Chosen events and variables the specification no longer declares are
// forgotten; the first event stands in for a chosen event that went.
export function readProbabilityView(value: unknown, specification: ProbabilitySpecification | null): ProbabilityView {
  const view = isRecord(value) ? value : {};
  const events = new Set(specification?.events.map((event) => event.id) ?? []);
  const variables = new Set(specification?.variables.map((variable) => variable.id) ?? []);
  const event = (id: unknown) => (typeof id === 'string' && events.has(id) ? id : null);
  const firstEvent = specification?.events[0]?.id ?? null;
  return {
    lens: oneOf(LENSES, view.lens, 'model'),
    spaceMode: oneOf(SPACE_MODES, view.spaceMode, 'mass'),
    offset: textOr(view.offset, '0'),
    given: event(view.given),
    prefix: listOf<unknown>(view.prefix),
    path: listOf<unknown>(view.path),
    eventId: event(view.eventId) ?? firstEvent,
    leftEventId: event(view.leftEventId) ?? firstEvent,
    rightEventId: event(view.rightEventId),
    variableId: typeof view.variableId === 'string' && variables.has(view.variableId) ? view.variableId : (specification?.variables[0]?.id ?? null),
    valueDraft: textRecord(view.valueDraft),
    claimDraft: readClaimDraft(view.claimDraft),
    trialRecipe: isRecord(view.trialRecipe) ? view.trialRecipe : null,
    runId: textOrNull(view.runId),
    selection: isRecord(view.selection) ? view.selection : null,
    calculations: listOf<unknown>(view.calculations).filter(isRecord).slice(0, CALCULATIONS_MAX),
  };
}

// ---- Operations -----------------------------------------------------------------------------

// The operation that shows the space in a mode, from the view's condition,
// offset, path and prefix.
export function spaceArguments(view: Pick<ProbabilityView, 'spaceMode' | 'given' | 'offset' | 'path' | 'prefix'>): Record<string, unknown> {
  const given = view.given;
  const offset = view.offset.trim() || '0';
  if (view.spaceMode === 'tree') return { operation: 'probability_tree', given, path: view.path, prefix: view.prefix, offset, count: PAGE_ROWS };
  if (view.spaceMode === 'groups') return { operation: 'probability_order_groups', given, offset, count: PAGE_ROWS };
  return { operation: 'probability_law', given, offset, count: PAGE_ROWS };
}

export const eventArguments = (eventId: string, given: string | null): Record<string, unknown> => ({
  operation: 'probability_event',
  eventId,
  given,
  offset: '0',
  count: PAGE_ROWS,
});

export const relationArguments = (left: string, right: string, given: string | null): Record<string, unknown> => ({
  operation: 'probability_relation',
  left,
  right,
  given,
  offset: '0',
  count: PAGE_ROWS,
});

export const distributionArguments = (variableId: string, given: string | null, offset = '0'): Record<string, unknown> => ({
  operation: 'probability_distribution',
  variableId,
  given,
  offset,
  count: PAGE_ROWS,
});

// The claim `check_probability_claim` judges, under the view's condition.
export function claimArguments(draft: ClaimDraft, given: string | null): Record<string, unknown> {
  const claim: Record<string, unknown> = { kind: draft.kind, given };
  if (draft.kind === 'independence') {
    claim.holds = draft.holds === 'true';
    claim.leftEventId = draft.leftEventId;
    claim.rightEventId = draft.rightEventId;
  } else {
    claim.value = draft.value.trim();
    if (draft.kind === 'probability') claim.eventId = draft.eventId;
    else claim.variableId = draft.variableId;
  }
  return { operation: 'check_probability_claim', claim, given, offset: '0', count: PAGE_ROWS };
}

// The channel a kept calculation is shown on when it runs again.
export function calculationChannel(request: Record<string, unknown>): string | null {
  switch (request.operation) {
    case 'probability_law':
    case 'probability_tree':
    case 'probability_order_groups':
      return 'space';
    case 'probability_event':
      return 'event';
    case 'probability_relation':
      return 'relation';
    case 'probability_distribution':
      return 'distribution';
    case 'check_probability_claim':
      return 'claim';
    default:
      return null;
  }
}

// The lenses whose kept calculations run again when the item opens.
export const RERUN_LENSES: ReadonlySet<ProbabilityLens> = new Set(['space', 'events', 'distribution']);
