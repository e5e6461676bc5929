// What a question is about, how the composer's context follows the
// student's selection, and how the conversation tells how each answer ended.
import type { CommandCall } from '../../bridge';
import { companionWords as words } from '../../texts/notebook-words';
import { CURRENT_CONTEXT } from '../controller/draft-buffer';
import type { Message } from '../controller/view';
import { DOMAINS } from '../document/domains';
import { proofIdOf, scopeIdOf, selectWorkspace } from '../document/select';
import { isItemRef, meaningKind, type ItemRef, type ItemSummary, type MathDocumentView } from '../document/types';
import { canonicalKey, isRecord, listOf, textOr } from '../service-values';

// Tagged by `kind`: "current", "item" {itemRef, contextVersionId},
// "workingStep" {stepId}, and the kinds of the domain workspaces.
export interface QuestionContext {
  kind: string;
  [key: string]: unknown;
}

export const itemContext = (itemRef: ItemRef, contextVersionId: string | null): QuestionContext => ({
  kind: 'item',
  itemRef: { itemId: itemRef.itemId, versionId: itemRef.versionId },
  contextVersionId,
});

export const workingStepContext = (stepId: string): QuestionContext => ({ kind: 'workingStep', stepId });

// A selected part of a domain item's results, at the item's recorded context.
export const selectionContext = (kind: string, itemRef: ItemRef, contextId: string, selection: Record<string, unknown>): QuestionContext => ({
  kind,
  itemRef: { itemId: itemRef.itemId, versionId: itemRef.versionId },
  contextId,
  selection,
});

// The item kinds whose workspace keeps a selection, with the context kind
// a question about it takes and the domain whose view state holds it.
const SELECTING_DOMAINS = ['data', 'probability', 'counting', 'integers', 'sequences'] as const;
const SELECTING_FAMILIES: Record<string, { kind: string; state: (typeof SELECTING_DOMAINS)[number] }> = Object.fromEntries(
  SELECTING_DOMAINS.map((state) => [
    DOMAINS[state].itemKind,
    { kind: DOMAINS[state].selection, state },
  ]),
);

// A data, probability, counting, integers or sequences item with a context is
// asked about with its stored selection, or as an item without one; the
// other workspaces of their own suggest nothing. A saved trial run is asked
// about at the item version and context it was run on.
function familyContext(document: MathDocumentView, family: string, item: ItemSummary): QuestionContext | null {
  const selecting = SELECTING_FAMILIES[family];
  if (!selecting) return null;
  const selection = document[selecting.state].items[item.itemId]?.selection;
  if (isRecord(selection) && selection.kind === 'trial' && typeof selection.runId === 'string') {
    const target = document.probabilityRunTargets[selection.runId];
    if (isRecord(target) && isItemRef(target.itemRef) && typeof target.contextId === 'string') {
      return selectionContext(selecting.kind, target.itemRef, target.contextId, selection);
    }
  }
  if (item.contextVersionId && isRecord(selection)) return selectionContext(selecting.kind, item, item.contextVersionId, selection);
  return itemContext(item, item.contextVersionId);
}

// A member of a connected group, at the group version shown.
export const algebraItemContext = (scopeRef: ScopeRef, itemRef: ItemRef): QuestionContext => ({
  kind: 'algebraItem',
  scopeRef: { scopeId: scopeRef.scopeId, versionId: scopeRef.versionId },
  itemRef: { itemId: itemRef.itemId, versionId: itemRef.versionId },
});

// A system of a connected group, at its version shown.
export const algebraSystemContext = (systemRef: SystemRef): QuestionContext => ({
  kind: 'algebraSystem',
  systemRef: { systemId: systemRef.systemId, versionId: systemRef.versionId },
});

// An object of a construction, at the construction version shown.
export const geometryObjectContext = (constructionRef: { constructionId: string; versionId: string }, itemRef: ItemRef): QuestionContext => ({
  kind: 'geometryObject',
  constructionRef: { constructionId: constructionRef.constructionId, versionId: constructionRef.versionId },
  itemRef: { itemId: itemRef.itemId, versionId: itemRef.versionId },
});

// A proof version, or one of its lines.
export const logicProofContext = (proofRef: { proofId: string; versionId: string }): QuestionContext => ({
  kind: 'logicProof',
  proofRef: { proofId: proofRef.proofId, versionId: proofRef.versionId },
});

export const logicStepContext = (proofRef: { proofId: string; versionId: string }, stepId: string): QuestionContext => ({
  kind: 'logicStep',
  proofRef: { proofId: proofRef.proofId, versionId: proofRef.versionId },
  stepId,
});

// A construction selection is about its selected object, else about its
// first member.
function geometryContext(document: MathDocumentView, constructionId: string): QuestionContext | null {
  const entry = document.geometry.constructions.find((candidate) => (candidate.ref?.constructionId ?? candidate.ref?.id) === constructionId);
  const versionId = entry?.ref?.versionId ?? entry?.ref?.id;
  const objectId = document.geometry.selection?.objectId;
  const member = entry?.members?.find((ref) => ref.itemId === objectId) ?? entry?.members?.[0];
  if (typeof versionId !== 'string' || !member) return null;
  return geometryObjectContext({ constructionId, versionId }, member);
}

export interface ScopeRef {
  scopeId: string;
  versionId: string;
}

export interface SystemRef {
  systemId: string;
  versionId: string;
}

// A connected selection is about its selected system, else about its
// selected member, else about the group's first member.
function connectedContext(document: MathDocumentView, scopeId: string, itemId: string | null, systemId: string | null): QuestionContext | null {
  if (systemId) {
    const system = document.connected.systems.find((entry) => entry.systemId === systemId);
    const versionId = system?.id;
    return typeof versionId === 'string' ? algebraSystemContext({ systemId, versionId }) : null;
  }
  const group = document.connected.groups.find((entry) => scopeIdOf(entry) === scopeId);
  const versionId = group?.ref?.versionId;
  const member = group?.members.find((entry) => entry.itemId === itemId) ?? group?.members[0];
  if (typeof versionId !== 'string' || !member) return null;
  return algebraItemContext({ scopeId, versionId }, member);
}

export function readQuestionContext(value: unknown): QuestionContext {
  if (typeof value === 'object' && value !== null && typeof (value as QuestionContext).kind === 'string') {
    return value as QuestionContext;
  }
  return CURRENT_CONTEXT;
}

// Two contexts are the same whatever order their keys were written in.
export function sameContext(a: QuestionContext, b: QuestionContext): boolean {
  return canonicalKey(a) === canonicalKey(b);
}

// The context the document's selection suggests; null when it suggests none.
export function derivedQuestionContext(document: MathDocumentView | null): QuestionContext | null {
  if (!document) return null;
  const choice = selectWorkspace(document);
  if (choice.kind === 'scalar') return itemContext(choice.item, choice.item.contextVersionId);
  if (choice.kind === 'family') return familyContext(document, choice.family, choice.item);
  if (choice.kind === 'connected') return connectedContext(document, choice.scopeId, choice.itemId, choice.systemId);
  if (choice.kind === 'construction') return geometryContext(document, choice.constructionId);
  if (choice.kind === 'proof') {
    const entry = document.logic.proofs.find((proof) => proofIdOf(proof) === choice.proofId);
    return typeof entry?.versionId === 'string' ? logicProofContext({ proofId: choice.proofId, versionId: entry.versionId }) : null;
  }
  return null;
}

// The argument a guide about the current mathematics follows: the
// selected proof, when the selection is one.
export function selectedProofContext(document: MathDocumentView | null): QuestionContext | null {
  const derived = derivedQuestionContext(document);
  return derived?.kind === 'logicProof' ? derived : null;
}

export interface ContextState {
  stored: QuestionContext;
  text: string;
  derived: QuestionContext | null;
  // The student chose the general discussion for this notebook.
  generalChosen: boolean;
}

const follows = ({ stored, derived, generalChosen }: ContextState) =>
  derived !== null && stored.kind === 'current' && !generalChosen;

// An empty question about the current mathematics is about the selection,
// unless the student asked for the general discussion.
export function shownContext(state: ContextState): QuestionContext {
  return state.text === '' && follows(state) ? (state.derived as QuestionContext) : state.stored;
}

// The context to store with an edit of the question text, or undefined to
// keep the stored one. The first characters take the selection's context
// along; clearing the text lets go of it again. A context the student chose
// outlives clearing the text.
export function contextForEdit(state: ContextState, nextText: string): QuestionContext | undefined {
  if (state.text === '' && nextText !== '' && follows(state)) return state.derived as QuestionContext;
  if (nextText === '' && state.derived !== null && sameContext(state.stored, state.derived)) return CURRENT_CONTEXT;
  return undefined;
}

// "Use current selection" is offered when the selection suggests another
// context than the one shown.
export function offersSelection(state: ContextState): boolean {
  return state.derived !== null && !sameContext(shownContext(state), state.derived);
}

const SELECTION_CONTEXTS: string[] = SELECTING_DOMAINS.map((domain) => DOMAINS[domain].selection);
const PROOF_CONTEXTS = ['logicProof', 'logicStep'];
// The saved targets with mathematics of their own, which a guide can follow.
const MATHEMATICAL_TARGETS = ['item', 'geometryObject', 'algebraItem', 'algebraSystem', ...PROOF_CONTEXTS, ...SELECTION_CONTEXTS];
// The contexts that name a saved target: "Question about:" and its kind.
const TARGET_CONTEXTS = new Set(['sourceReading', 'workingStep', ...MATHEMATICAL_TARGETS]);

export const asksAboutTarget = (context: QuestionContext) => TARGET_CONTEXTS.has(context.kind);

export function contextTargetKind(context: QuestionContext): string {
  return words.targetKinds[context.kind] ?? words.savedItem;
}

// The read that names a connected, geometry or logic target in the context
// line: a member is read at its group version, a system with its equations,
// a construction object with its construction, an argument (or a line of
// it) at its proof version; null for the other contexts.
export function algebraTargetRead(
  context: QuestionContext,
  notebookId: string,
): CommandCall<'read_math_item' | 'read_algebra_system' | 'read_geometry_construction' | 'read_logic_proof'> | null {
  if (context.kind === 'algebraItem' && isItemRef(context.itemRef)) {
    return ['read_math_item', { notebookId, itemId: context.itemRef.itemId, versionId: context.itemRef.versionId, scope: context.scopeRef }];
  }
  if (context.kind === 'algebraSystem' && isRecord(context.systemRef)) return ['read_algebra_system', { notebookId, system: context.systemRef }];
  if (context.kind === 'geometryObject' && isRecord(context.constructionRef)) {
    return ['read_geometry_construction', { notebookId, constructionRef: context.constructionRef }];
  }
  if (PROOF_CONTEXTS.includes(context.kind) && isRecord(context.proofRef)) return ['read_logic_proof', { notebookId, proofRef: context.proofRef }];
  if (SELECTION_CONTEXTS.includes(context.kind) && isItemRef(context.itemRef)) return ['read_math_item', { notebookId, versionId: context.itemRef.versionId }];
  return null;
}

// A selection is named by its item's specification and the part chosen:
// an input by its name, a term by its index, a range or prefix by its
// count, an operation by its name.
export function selectionTargetText(context: QuestionContext, answer: unknown): string {
  const record = isRecord(answer) ? answer : {};
  const specification = isRecord(record.specification) ? record.specification : {};
  const selection = isRecord(context.selection) ? context.selection : {};
  const shown = (value: unknown) => (typeof value === 'number' || typeof value === 'string' ? String(value) : '');
  let part = '';
  if (selection.kind === 'input') {
    const inputs = [...listOf<unknown>(specification.inputs), ...listOf<unknown>(specification.parameters)].filter(isRecord);
    const input = inputs.find((entry) => entry.id === selection.inputId);
    part = textOr(input?.name);
  } else if (selection.kind === 'trial') part = words.savedTrial;
  else if (selection.kind === 'parameter') part = words.parameterPart;
  else if (selection.kind === 'term') part = words.indexPart(shown(selection.index));
  else if (selection.kind === 'prefix') part = words.initialTerms(shown(selection.count));
  else if (selection.kind === 'range') part = words.termsFrom(shown(selection.count), shown(selection.from));
  else {
    const args = isRecord(selection.arguments) ? selection.arguments : {};
    part = textOr(args.operation ?? selection.operation).replace(/^(probability|counting)_/, '').replace(/_/g, ' ');
  }
  return `${textOr(specification.name)} · ${part}`;
}

// The target's text from that read's answer: the member's text (a function
// specification by its left side), the system's equations joined by "; ",
// the object's label (else the construction's title), or the argument's
// title.
export function algebraTargetText(context: QuestionContext, answer: unknown): string {
  if (SELECTION_CONTEXTS.includes(context.kind)) return selectionTargetText(context, answer);
  const record = isRecord(answer) ? answer : {};
  if (context.kind === 'geometryObject') {
    const objectId = isItemRef(context.itemRef) ? context.itemRef.itemId : null;
    const object = listOf<unknown>(record.objects).filter(isRecord).find((entry) => entry.id === objectId);
    const construction = isRecord(record.construction) ? record.construction : {};
    return textOr(object?.label, textOr(construction.title));
  }
  if (PROOF_CONTEXTS.includes(context.kind)) return isRecord(record.proof) ? textOr(record.proof.title) : '';
  if (context.kind === 'algebraSystem') {
    return listOf<unknown>(record.equations)
      .map((equation) => (isRecord(equation) && typeof equation.authoredText === 'string' ? equation.authoredText : words.removedEquation))
      .join('; ');
  }
  const item = isRecord(record.item) ? record.item : {};
  const text = textOr(item.authoredText);
  return meaningKind(isRecord(item.meaning) ? item.meaning : null) === 'functionSpec' ? text.split('=')[0].trim() : text;
}

// ---- Guides ----------------------------------------------------------------

// What a guide can be made for; the other contexts (a page reading, a
// working step, a guide step) have no mathematics of their own to capture.
const GUIDED_CONTEXTS = new Set(['current', ...MATHEMATICAL_TARGETS]);

export interface GuideOffer {
  enabled: boolean;
  hint: string;
}

export interface GuideConditions {
  // The question has text, no tutor request runs and the tutor is configured.
  canAsk: boolean;
  // The notebook holds checked current mathematics.
  hasResult: boolean;
  // The document's selection is an argument, which a guide about the
  // current mathematics follows.
  proofSelected?: boolean;
}

// Whether "Guide me" can start a guide for this context, and the hint that
// says what it would follow.
export function guideOffer(context: QuestionContext, { canAsk, hasResult, proofSelected = false }: GuideConditions): GuideOffer {
  const hints = words.guideHints;
  if (!GUIDED_CONTEXTS.has(context.kind)) return { enabled: false, hint: hints.returnToCurrent };
  if (PROOF_CONTEXTS.includes(context.kind) || (context.kind === 'current' && proofSelected)) return { enabled: canAsk, hint: hints.argument };
  if (context.kind === 'current') return { enabled: canAsk && hasResult, hint: hasResult ? hints.investigation : hints.acceptFirst };
  const versioned = context.kind !== 'item' || typeof context.contextVersionId === 'string';
  return { enabled: canAsk && versioned, hint: hints.item };
}

// The keys `start_guide` reads to capture what the guide is about.
export function guideContextKeys(context: QuestionContext): Record<string, unknown> {
  switch (context.kind) {
    case 'item':
      return { item: context.itemRef, contextVersionId: context.contextVersionId };
    case 'geometryObject':
      return { constructionRef: context.constructionRef, objectRef: context.itemRef };
    case 'algebraItem':
      return { scope: context.scopeRef, item: context.itemRef };
    case 'algebraSystem':
      return { system: context.systemRef };
    case 'logicProof':
    case 'logicStep':
      return { proofRef: context.proofRef, questionContext: context };
  }
  if (SELECTION_CONTEXTS.includes(context.kind)) {
    return { item: context.itemRef, contextVersionId: context.contextId, questionContext: context };
  }
  return {};
}

export const guideStepContext = (guideId: string, stepId: string): QuestionContext => ({ kind: 'guideStep', guideId, stepId });

// ---- Messages --------------------------------------------------------------

const LIVE = new Set(['pending', 'streaming']);
const ENDED_EARLY = new Set(['incomplete', 'interrupted', 'failed', 'canceled']);
// The service continues only an answer it cut off itself; a canceled or
// interrupted one keeps its text without the offer.
const CONTINUABLE = new Set(['incomplete']);

export const isTutor = (message: Message) => message.role === 'tutor';
export const isLive = (message: Message) => LIVE.has(String(message.status));

// How an answer that ended early ended: "Request failed" or "<Status> ·
// received text retained", then the terminal reason; null for the others.
export function messageEnding(message: Message): string | null {
  const status = String(message.status ?? '');
  if (!ENDED_EARLY.has(status)) return null;
  const head = status === 'failed' ? words.requestFailed : words.textRetained(status[0].toUpperCase() + status.slice(1));
  return message.terminalReason ? `${head} · ${message.terminalReason.replace(/_/g, ' ')}` : head;
}

// The guide step a message asked about, if it asked about one.
export function messageGuideStep(message: Message): { guideId: string; stepId: string } | null {
  const context = message.questionContext as Record<string, unknown> | null | undefined;
  if (context?.kind !== 'guideStep' || typeof context.guideId !== 'string' || typeof context.stepId !== 'string') return null;
  return { guideId: context.guideId, stepId: context.stepId };
}

export interface GuideMessageActions {
  // "Open guide": the guide was checked, well or not.
  open: boolean;
  // "Try guide again": the attempt has ended.
  retry: boolean;
}

export function guideMessageActions(message: Message, checkStatus: string | null): GuideMessageActions {
  if (!message.guideId) return { open: false, retry: false };
  return { open: checkStatus !== null, retry: !isLive(message) };
}

export function canContinue(message: Message): boolean {
  return (
    isTutor(message) &&
    !message.guideId &&
    (message.text ?? '').trim() !== '' &&
    CONTINUABLE.has(String(message.status)) &&
    message.terminalReason !== 'filtered'
  );
}
