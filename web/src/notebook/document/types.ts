// The mathematical document as the service answers it: the part of the
// notebook view that lists the items, the item detail with its context and
// capability, and the review batch of proposed items with the student's
// choices. Readers here turn the view's loose JSON into these shapes once.
import type { MathResult } from '../controller/view';
import type { Rational } from '../rational';
import { isRecord, listOf, textOr, textOrNull } from '../service-values';

export interface ItemRef {
  itemId: string;
  versionId: string;
}

// A summary carries the first characters of an item's text, no more.
export const ITEM_SUMMARY_CHARACTERS = 160;

// One entry of the view's item page or of `list_math_items`.
export interface ItemSummary {
  itemId: string;
  versionId: string;
  authoredText: string;
  kind: string;
  functionDomain: unknown;
  contextVersionId: string | null;
  scopeId?: string;
  family?: unknown;
}

export interface MathDocumentRecord {
  id: string;
  reviewBatchId: string | null;
  items: ItemRef[];
  workingStepIds: string[];
}

export interface Grouped {
  ref: Record<string, unknown>;
  title: string;
  members: ItemRef[];
}

export interface SystemEntry {
  systemId: string;
  id?: string;
  scope: Record<string, unknown> | null;
  unknowns: unknown[];
}

export interface ProofEntry {
  proofId?: string;
  id?: string;
  title?: string;
  [key: string]: unknown;
}

export interface ItemView {
  lens?: string;
  scrollTop?: number;
  workingPremise?: ItemRef | null;
  workingRule?: string;
  workingTerm?: string;
  workingDraft?: string;
  workingRelation?: string;
}

export interface MathDocumentView {
  document: MathDocumentRecord;
  items: ItemSummary[];
  nextItemCursor: number | null;
  selectedItemId: string | null;
  itemView: ItemView | null;
  geometry: { selection: { constructionId?: string; objectId?: string } | null; constructions: Grouped[] };
  connected: { selection: { scopeId?: string; itemId?: string | null; systemId?: string | null } | null; groups: Grouped[]; systems: SystemEntry[] };
  logic: { selection: { kind?: string; proofId?: string } | null; proofs: ProofEntry[] };
  // The view states of the data, probability, counting, Numbers and
  // sequence workspaces: each item's view by item id.
  data: DomainViewState;
  probability: DomainViewState;
  // The item version and context each saved trial run belongs to, by run id.
  probabilityRunTargets: Record<string, unknown>;
  counting: DomainViewState;
  integers: DomainViewState;
  sequences: DomainViewState;
}

export interface DomainViewState {
  items: Record<string, Record<string, unknown>>;
  reviewDraft: unknown;
}

// A domain's stored view state, carried as it is or under `viewState`.
function readDomainViewState(value: unknown): DomainViewState {
  const outer = isRecord(value) ? value : {};
  const state = isRecord(outer.viewState) ? outer.viewState : outer;
  const items = isRecord(state.items) ? state.items : {};
  return {
    items: Object.fromEntries(Object.entries(items).filter(([, entry]) => isRecord(entry))) as Record<string, Record<string, unknown>>,
    reviewDraft: state.reviewDraft ?? null,
  };
}

export interface ContextSymbol {
  id: string;
  name: string;
  role: string;
}

export interface GivenValue {
  symbolId: string;
  value: Rational;
  sources?: unknown[];
}

export interface ItemContext {
  id: string;
  domain: 'real' | 'complex' | string;
  symbols: ContextSymbol[];
  targetSymbolId: string | null;
  givenValues: GivenValue[];
  evaluationArgument: { value: Rational; sources?: unknown[] } | null;
  assumptions: ItemRef[];
}

export interface Meaning {
  family?: { id?: string; version?: number };
  payload?: { kind?: string; [key: string]: unknown };
}

export interface ItemSource {
  kind?: string;
  readingVersionId?: string;
  sourceRevisionId?: string;
  draftVersionId?: string;
  [key: string]: unknown;
}

export interface ItemVersion {
  id: string;
  itemId: string;
  authoredText: string;
  meaning: Meaning | null;
  sources: ItemSource[];
  contextVersionId?: string | null;
}

export interface Diagnostic {
  code?: string;
  message?: string;
}

// The item solved for its target, as the capability carries it.
export interface ItemSolution {
  targetSymbolId?: string;
  targetName?: string;
  notation?: string;
  result?: MathResult | null;
  left?: MathResult | null;
  right?: MathResult | null;
  evaluation?: Rational | null;
  exactSolutions?: { values?: { exact?: unknown; multiplicity?: number }[]; [key: string]: unknown } | null;
  verification?: string[];
}

export interface Capability {
  status?: string;
  result: ItemSolution | null;
  diagnostic: Diagnostic | null;
  availableViews?: string[];
}

export interface ItemDetail {
  item: ItemVersion;
  context: ItemContext | null;
  dependenciesCurrent: boolean;
  assumptions: ItemVersion[];
  capability: Capability;
}

export interface ReviewItem {
  index: number;
  text: string;
  notation?: string;
  meaning: Meaning | null;
  context?: { domain?: string; symbols?: ContextSymbol[]; targetSymbolId?: string | null } | null;
  conditions?: string[];
  diagnostic?: Diagnostic | null;
  capability?: { diagnostic?: Diagnostic | null } | null;
  replaceItem?: ItemRef | null;
}

export interface ReviewBatch {
  batchId: string;
  draftVersionId: string | null;
  baseDocumentId: string | null;
  items: ReviewItem[];
}

export type ChoiceMode = 'acceptMeaning' | 'keepText' | 'retainDraft' | 'given' | 'evaluation';

export interface ItemChoice {
  mode: ChoiceMode;
  domain: string;
  targetSymbolId?: string;
  text?: string;
  forIndex?: number;
  forItem?: ItemRef;
}

export function isItemRef(value: unknown): value is ItemRef {
  return isRecord(value) && typeof value.itemId === 'string' && typeof value.versionId === 'string';
}

function selectionOf<T>(state: unknown): T | null {
  if (!isRecord(state)) return null;
  const viewState = isRecord(state.viewState) ? state.viewState : state;
  return isRecord(viewState.selection) ? (viewState.selection as T) : null;
}

// The document part of a notebook view, or null when the notebook holds none.
export function readMathDocument(value: unknown): MathDocumentView | null {
  if (!isRecord(value) || !isRecord(value.document) || typeof value.document.id !== 'string') return null;
  const document = value.document;
  const geometry = isRecord(value.geometry) ? value.geometry : {};
  const connected = isRecord(value.connected) ? value.connected : {};
  const logic = isRecord(value.logic) ? value.logic : {};
  return {
    document: {
      id: document.id as string,
      reviewBatchId: textOrNull(document.reviewBatchId),
      items: listOf<unknown>(document.items).filter(isItemRef),
      workingStepIds: listOf<unknown>(document.workingStepIds).filter((id): id is string => typeof id === 'string'),
    },
    items: listOf<ItemSummary>(value.items).filter((item) => isRecord(item) && typeof item.itemId === 'string'),
    nextItemCursor: typeof value.nextItemCursor === 'number' ? value.nextItemCursor : null,
    selectedItemId: textOrNull(value.selectedItemId),
    itemView: isRecord(value.itemView) ? (value.itemView as ItemView) : null,
    geometry: { selection: selectionOf(geometry), constructions: listOf<Grouped>(geometry.constructions) },
    connected: {
      selection: selectionOf(connected),
      groups: listOf<Grouped>(connected.groups),
      systems: listOf<SystemEntry>(connected.systems),
    },
    logic: { selection: selectionOf(logic), proofs: listOf<ProofEntry>(logic.proofs) },
    data: readDomainViewState(value.data),
    probability: readDomainViewState(value.probability),
    probabilityRunTargets: isRecord(value.probability) && isRecord(value.probability.runTargets) ? value.probability.runTargets : {},
    counting: readDomainViewState(value.counting),
    integers: readDomainViewState(value.integers),
    sequences: readDomainViewState(value.sequences),
  };
}

export function readReviewBatch(value: unknown): ReviewBatch | null {
  if (!isRecord(value) || typeof value.batchId !== 'string') return null;
  return {
    batchId: value.batchId,
    draftVersionId: textOrNull(value.draftVersionId),
    baseDocumentId: textOrNull(value.baseDocumentId),
    items: listOf<Record<string, unknown>>(value.items)
      .filter(isRecord)
      .map((item, index) => ({
        ...(item as unknown as ReviewItem),
        index: typeof item.index === 'number' ? item.index : index,
        text: textOr(item.text, ''),
        meaning: isRecord(item.meaning) ? (item.meaning as Meaning) : null,
      })),
  };
}

export function readItemDetail(value: unknown): ItemDetail | null {
  if (!isRecord(value) || !isRecord(value.item)) return null;
  const item = value.item;
  const capability = isRecord(value.capability) ? value.capability : {};
  const context = isRecord(value.context) ? value.context : null;
  return {
    item: {
      ...(item as unknown as ItemVersion),
      authoredText: textOr(item.authoredText, ''),
      meaning: isRecord(item.meaning) ? (item.meaning as Meaning) : null,
      sources: listOf<ItemSource>(item.sources),
    },
    context: context
      ? {
          ...(context as unknown as ItemContext),
          domain: textOr(context.domain, 'real'),
          symbols: listOf<ContextSymbol>(context.symbols),
          targetSymbolId: textOrNull(context.targetSymbolId),
          givenValues: listOf<GivenValue>(context.givenValues),
          evaluationArgument: isRecord(context.evaluationArgument)
            ? (context.evaluationArgument as ItemContext['evaluationArgument'])
            : null,
          assumptions: listOf<unknown>(context.assumptions).filter(isItemRef),
        }
      : null,
    dependenciesCurrent: value.dependenciesCurrent === true,
    assumptions: listOf<ItemVersion>(value.assumptions),
    capability: {
      ...(capability as unknown as Capability),
      result: isRecord(capability.result) ? (capability.result as ItemSolution) : null,
      diagnostic: isRecord(capability.diagnostic) ? (capability.diagnostic as Diagnostic) : null,
    },
  };
}

export function meaningKind(meaning: Meaning | null | undefined): string | null {
  const kind = meaning?.payload?.kind;
  return typeof kind === 'string' ? kind : null;
}

// The first `limit` characters (Unicode scalar values) of a text.
export function leading(text: string, limit: number): string {
  const scalars = [...text];
  return scalars.length > limit ? scalars.slice(0, limit).join('') : text;
}
