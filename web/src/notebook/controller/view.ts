// The open notebook as the interface holds it, and the two ways it changes:
// merging the admission a notebook command answers with, and adopting a
// whole view read from the service. Both keep the newest state whatever
// order answers and events arrive in.
import type { Rational } from '../rational';
import { isRecord, listOf } from '../service-values';

export interface NotebookSummary {
  id: string;
  title: string;
  revision: number;
  updatedAt: string;
  currentMathRevisionId?: string | null;
  notation?: string;
}

export type InputOrigin =
  | { kind: 'ink'; sourceRevisionId?: string; candidateId?: string | null; corrected?: boolean }
  | { kind: 'pages'; corrected?: boolean; [key: string]: unknown }
  | { kind: 'typed' }
  | { kind: 'legacy-unattributed' }
  | { kind: string; [key: string]: unknown };

export interface DraftVersion {
  id: string;
  text: string;
  origin?: InputOrigin | null;
  context?: unknown;
  parentId?: string | null;
}

export interface MathRevision {
  id: string;
  parentId?: string | null;
  candidateId?: string | null;
  expression: string;
  acceptedInput?: string;
  parameter: Rational;
  domain: 'real' | 'complex';
  evaluationArgument?: Rational;
  reason: string;
  createdAt?: string;
}

export interface Root {
  real: number | null;
  imaginary: number | null;
  exact: string;
  multiplicity: number;
}

export interface MathResult {
  expression: string;
  fragment?: string;
  degree: number | null;
  coefficients: { a: Rational; b: Rational; constant: Rational };
  roots: Root[];
  rootSet: 'finite' | 'empty' | 'all' | string;
  vertex: { x: Rational; y: Rational } | null;
  forms: { expanded: string; completedSquare: string | null; factored: string | null };
  checks: { label: string; left: string; right: string; verified: boolean }[];
  domain: 'real' | 'complex';
  parameter: Rational;
  dependsOnC?: boolean;
}

export interface Evaluation {
  argument: Rational;
  value: Rational;
}

export interface ActionRef {
  id: string;
  kind: string;
}

export interface EditingHead {
  headActionId: string | null;
  undo: ActionRef | null;
  redo: ActionRef | null;
}

export interface Message {
  id: string;
  text: string;
  role?: string;
  status?: string;
  terminalReason?: string;
  mathRevisionId?: string | null;
  guideId?: string | null;
  [key: string]: unknown;
}

export interface Identified {
  id: string;
  [key: string]: unknown;
}

export interface NotebookView {
  notebook: NotebookSummary;
  sourceRevision: { id: string; activeStrokeIds: string[] } | null;
  strokes: Identified[];
  candidate: Record<string, unknown> | null;
  recognition: { currentSourceAttempt: Record<string, unknown> | null; activeAttempt: Record<string, unknown> | null };
  mathRevision: MathRevision | null;
  result: MathResult | null;
  evaluation: Evaluation | null;
  mathOrigin: InputOrigin | null;
  computationDiagnostic: { code?: string; message?: string } | null;
  history: MathRevision[];
  historyHasMore: boolean;
  draft: DraftVersion | null;
  draftExpression: string;
  questionDraft: DraftVersion | null;
  messages: Message[];
  messagesHasMore: boolean;
  guides: Identified[];
  guideView: unknown;
  mathDocument: unknown;
  mathReviewBatchId: string | null;
  pages: unknown;
  paperExtent: { width: number; height: number };
  editing: EditingHead;
}

export interface Admission {
  kind: 'notebookMutation';
  notebook: NotebookSummary;
  baseRevision: number;
  changes: Record<string, unknown>;
}

const orNull = <T>(value: unknown): T | null => (value === undefined || value === null ? null : (value as T));

const isIdList = (value: unknown): value is string[] => Array.isArray(value) && value.every((id) => typeof id === 'string');

// The source revision an answer names: whole, or as its change from the
// revision held (its parent), which keeps a stroke's answer small however
// many strokes the page holds. Undefined when the change is of another
// revision than the one held.
function sourceRevisionOf(
  held: NotebookView['sourceRevision'],
  answered: unknown,
): NotebookView['sourceRevision'] | undefined {
  if (!isRecord(answered) || 'activeStrokeIds' in answered) return orNull(answered);
  const { id, parentId, addedStrokeIds, removedStrokeIds } = answered;
  if (typeof id !== 'string' || !isIdList(addedStrokeIds) || !isIdList(removedStrokeIds)) return undefined;
  if (held === null || parentId !== held.id) return undefined;
  const removed = new Set(removedStrokeIds);
  return { id, activeStrokeIds: [...held.activeStrokeIds.filter((stroke) => !removed.has(stroke)), ...addedStrokeIds] };
}

export function isAdmission(value: unknown): value is Admission {
  return isRecord(value) && value.kind === 'notebookMutation' && isRecord(value.notebook);
}

export function normalizeRecognition(value: unknown): NotebookView['recognition'] {
  const recognition = isRecord(value) ? value : {};
  return {
    currentSourceAttempt: orNull(recognition.currentSourceAttempt),
    activeAttempt: orNull(recognition.activeAttempt),
  };
}

export function normalizeEditing(value: unknown): EditingHead {
  const editing = isRecord(value) ? value : {};
  return {
    headActionId: orNull(editing.headActionId),
    undo: orNull(editing.undo),
    redo: orNull(editing.redo),
  };
}

export function normalizeNotebookView(value: unknown): NotebookView {
  const view = (isRecord(value) ? value : {}) as Record<string, unknown>;
  const draft = orNull<DraftVersion>(view.draft);
  return {
    notebook: view.notebook as NotebookSummary,
    sourceRevision: orNull(view.sourceRevision),
    strokes: listOf(view.strokes),
    candidate: orNull(view.candidate),
    recognition: normalizeRecognition(view.recognition),
    mathRevision: orNull(view.mathRevision),
    result: orNull(view.result),
    evaluation: orNull(view.evaluation),
    mathOrigin: orNull(view.mathOrigin),
    computationDiagnostic: orNull(view.computationDiagnostic),
    history: listOf(view.history),
    historyHasMore: view.historyHasMore === true,
    draft,
    draftExpression: typeof view.draftExpression === 'string' ? view.draftExpression : (draft?.text ?? ''),
    questionDraft: orNull(view.questionDraft),
    messages: listOf(view.messages),
    messagesHasMore: view.messagesHasMore === true,
    guides: listOf(view.guides),
    guideView: view.guideView ?? null,
    mathDocument: view.mathDocument ?? null,
    mathReviewBatchId: orNull(view.mathReviewBatchId),
    pages: view.pages ?? null,
    paperExtent: isRecord(view.paperExtent)
      ? (view.paperExtent as NotebookView['paperExtent'])
      : { width: 300, height: 280 },
    editing: normalizeEditing(view.editing),
  };
}

// Entries by id: a held entry is replaced by the incoming one of the same id,
// new ones are added at the end (or before the held ones when prepending).
export function mergeById<T extends { id: string }>(held: T[], incoming: T[], prepend = false): T[] {
  const byId = new Map(incoming.map((entry) => [entry.id, entry]));
  const kept = held.map((entry) => byId.get(entry.id) ?? entry);
  const heldIds = new Set(held.map((entry) => entry.id));
  const added = incoming.filter((entry) => !heldIds.has(entry.id));
  return prepend ? [...added, ...kept] : [...kept, ...added];
}

const LIVE_STATUSES = new Set(['pending', 'streaming']);

// Two copies of one message: the longer text wins, and the status (with its
// terminal reason) of the side that has finished.
export function mergeMessage(held: Message, incoming: Message): Message {
  const text = (incoming.text ?? '').length >= (held.text ?? '').length ? incoming.text : held.text;
  const finished = !LIVE_STATUSES.has(String(incoming.status)) ? incoming : !LIVE_STATUSES.has(String(held.status)) ? held : incoming;
  const merged: Message = { ...held, ...incoming, text, status: finished.status };
  if (finished.terminalReason === undefined) delete merged.terminalReason;
  else merged.terminalReason = finished.terminalReason;
  return merged;
}

export function mergeMessages(held: Message[], incoming: Message[], prepend = false): Message[] {
  const heldById = new Map(held.map((message) => [message.id, message]));
  const resolved = incoming.map((message) => {
    const previous = heldById.get(message.id);
    return previous ? mergeMessage(previous, message) : message;
  });
  return mergeById(held, resolved, prepend);
}

export type MergeOutcome = { kind: 'merged'; view: NotebookView } | { kind: 'kept'; view: NotebookView } | { kind: 'refused' };

export function mergeAdmission(held: NotebookView | null, admission: Admission): MergeOutcome {
  if (!held || held.notebook.id !== admission.notebook.id) return { kind: 'refused' };
  const heldRevision = held.notebook.revision;
  if (heldRevision > admission.notebook.revision) return { kind: 'kept', view: held };
  if (heldRevision !== admission.baseRevision) {
    return heldRevision === admission.notebook.revision ? { kind: 'kept', view: held } : { kind: 'refused' };
  }
  const changes = admission.changes ?? {};
  const has = (key: string) => Object.prototype.hasOwnProperty.call(changes, key);
  const view: NotebookView = { ...held, notebook: admission.notebook };
  if (has('source') && isRecord(changes.source)) {
    const source = changes.source;
    const revision = sourceRevisionOf(held.sourceRevision, source.revision);
    // A change of a revision this view does not hold cannot be applied.
    if (revision === undefined) return { kind: 'refused' };
    view.sourceRevision = revision;
    view.candidate = orNull(source.candidate);
    view.recognition = normalizeRecognition(source.recognition);
    view.strokes = mergeById(held.strokes, listOf<Identified>(source.addedStrokes));
  }
  if (has('mathematics') && isRecord(changes.mathematics)) {
    const mathematics = changes.mathematics;
    const revision = orNull<MathRevision>(mathematics.revision);
    view.mathRevision = revision;
    view.result = orNull(mathematics.result);
    view.evaluation = orNull(mathematics.evaluation);
    view.mathOrigin = orNull(mathematics.origin);
    view.computationDiagnostic = orNull(mathematics.computationDiagnostic);
    if (revision && !held.history.some((entry) => entry.id === revision.id)) view.history = [...held.history, revision];
  }
  if (has('draft')) {
    view.draft = orNull(changes.draft);
    view.draftExpression = view.draft?.text ?? '';
  }
  if (has('questionDraft')) view.questionDraft = orNull(changes.questionDraft);
  if (has('pages')) view.pages = changes.pages ?? null;
  if (has('guideView')) view.guideView = changes.guideView ?? null;
  if (has('mathDocument')) view.mathDocument = changes.mathDocument ?? null;
  if (has('mathReviewBatchId')) view.mathReviewBatchId = orNull(changes.mathReviewBatchId);
  if (has('paperExtent') && isRecord(changes.paperExtent)) view.paperExtent = changes.paperExtent as NotebookView['paperExtent'];
  if (has('editing')) view.editing = normalizeEditing(changes.editing);
  if (has('messages')) view.messages = mergeMessages(held.messages, listOf<Message>(changes.messages));
  return { kind: 'merged', view };
}

// A page flag stays false when more entries are already held than the
// fetched page brings and the held flag says there is nothing older.
function hasMore(heldFlag: boolean, heldCount: number, fetchedFlag: boolean, fetchedCount: number): boolean {
  if (heldCount > fetchedCount && !heldFlag) return false;
  return fetchedFlag;
}

// The view that results from adopting a fetched one; null when the held view
// stays (another notebook, or an older revision, unless forced).
export function adoptView(held: NotebookView | null, fetched: NotebookView, force: boolean): NotebookView | null {
  if (!held) return fetched;
  const sameNotebook = held.notebook.id === fetched.notebook.id;
  if (!force && !(sameNotebook && fetched.notebook.revision >= held.notebook.revision)) return null;
  if (!sameNotebook) return fetched;
  return {
    ...fetched,
    messages: mergeMessages(held.messages, fetched.messages),
    history: mergeById(held.history, fetched.history),
    guides: mergeById(held.guides, fetched.guides),
    messagesHasMore: hasMore(held.messagesHasMore, held.messages.length, fetched.messagesHasMore, fetched.messages.length),
    historyHasMore: hasMore(held.historyHasMore, held.history.length, fetched.historyHasMore, fetched.history.length),
  };
}

export function sortNotebooks(list: NotebookSummary[]): NotebookSummary[] {
  return [...list].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

// The list of notebooks with one summary put first and then sorted.
export function withSummary(list: NotebookSummary[], summary: NotebookSummary): NotebookSummary[] {
  return sortNotebooks([summary, ...list.filter((entry) => entry.id !== summary.id)]);
}
