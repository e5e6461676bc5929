// The notebook controller: the held views, the command queue, the draft
// buffers and view patches, and the reactions to service events. It is a
// plain object with a subscription so that every panel reads one state and
// tests can drive it without a page.
import { errorText } from '../../texts/errors';
import { companionWords, useNotebookWords } from '../../texts/notebook-words';
import { MutationQueue, codeOf } from './mutation-queue';
import { acknowledgeVersion, bufferFromVersion, editBuffer, type DraftBuffer } from './draft-buffer';
import {
  contextForEdit,
  derivedQuestionContext,
  guideContextKeys,
  readQuestionContext,
  selectedProofContext,
  type ContextState,
  type QuestionContext,
} from '../companion/question';
import {
  guideQuestionRevision,
  openingStep,
  readGuidePosition,
  readGuideRecord,
  type GuidePosition,
  type GuideRecord,
} from '../stage/guide';
import { readMathDocument } from '../document/types';
import {
  adoptView,
  isAdmission,
  mergeAdmission,
  mergeById,
  mergeMessages,
  normalizeNotebookView,
  sortNotebooks,
  withSummary,
  type Message,
  type MathRevision,
  type NotebookSummary,
  type NotebookView,
} from './view';
import { isRecord, textOr } from '../service-values';
import { waitingInkOf } from '../ink/pending-ink-queue';
import { isFreshCandidate, mayAdoptUnasked, type Candidate, type DraftMark, type RecognitionAttempt } from './recognition';
import { newUuid } from '../../bridge/ids';
import {
  editArgs,
  type Edit,
  type EditName,
  type EditPayload,
  type Invoke,
  type PreviewAnswer,
  type ProviderStatus,
  type ViewEditName,
} from '../../bridge/command-map';

// Typed text is saved this long after the last keystroke.
export const DRAFT_SAVE_DELAY_MS = 400;
// View state is sent in batches this long after the last change; the
// working view waits a little longer because it follows typing.
export const VIEW_PATCH_DELAY_MS = 350;
export const WORKING_PATCH_DELAY_MS = 400;
// Answers of finished commands kept for a repeated job key.
export const RESULT_CACHE_LIMIT = 4096;
// Request keys remembered to ignore late or repeated events.
export const REMEMBERED_REQUESTS = 2048;
// A command refused as stale is sent again after a re-read this many times.
export const CONFLICT_RESENDS = 2;

// Commands that must reach the service after the draft typed before them: the
// draft save is started first and sealed, so later typing starts a new one.
const DRAFT_FIRST_COMMANDS = new Set<EditName>([
  'accept_algebra_scope',
  'set_algebra_context',
  'accept_algebra_system',
  'branch_algebra_scope',
  'accept_math_items',
  'set_math_context',
  'append_working_step',
  'remove_math_item',
  'apply_ink_edit',
  'set_parameter',
  'set_domain',
  'set_evaluation_argument',
  'restore_revision',
  'apply_guided_case',
  'undo_edit',
  'redo_edit',
  'clear_thought',
  'finish_page_import',
  'remove_page',
  'reorder_pages',
  'rotate_page',
]);

export type DraftKind = 'expression' | 'question';

// An edit's envelope as sent: its payload filled from the held view.
type Envelope = Edit<Record<string, unknown>>;

interface DraftSave {
  jobKey: string;
  generation: number;
  sealed: boolean;
  promise: Promise<void>;
}

interface PendingPatch {
  notebookId: string;
  area: ViewAreaName;
  itemId: string | null;
  patch: Record<string, unknown>;
  version: number;
  timer: ReturnType<typeof setTimeout> | null;
}

export interface TutorActivity {
  requestId: string;
  notebookId: string;
  title: string;
  status: string;
  guideId?: string;
}

export interface LiveTutor {
  // STARTING_REQUEST until the service names the request.
  requestId: string;
  notebookId: string;
  mathRevisionId?: string;
  text: string;
}

export const STARTING_REQUEST = 'starting';

// How a trial run in the background ended, as its one event told: the
// stored run record when it was saved, else the error that kept it from
// being saved.
export type TrialEnd = { kind: 'finished'; run: unknown } | { kind: 'failed'; error: unknown };

// A question whose draft is saved, ready to be asked.
export interface PreparedQuestion {
  notebookId: string;
  questionDraftVersionId: string;
  context: QuestionContext;
  // The current revision when the notebook holds no document.
  mathRevisionId: string | null;
}

interface MutationOptions {
  jobKey?: string;
  // Failures are not shown as the interface error (draft saves mark the draft).
  quiet?: boolean;
  after?: (view: NotebookView | null) => void;
}

function readActivity(value: unknown): TutorActivity | null {
  if (!isRecord(value) || typeof value.requestId !== 'string' || typeof value.notebookId !== 'string') return null;
  const activity: TutorActivity = {
    requestId: value.requestId,
    notebookId: value.notebookId,
    title: textOr(value.title, useNotebookWords.anotherInvestigation),
    status: textOr(value.status, 'pending'),
  };
  if (typeof value.guideId === 'string') activity.guideId = value.guideId;
  return activity;
}

const resolved = Promise.resolve();

// Keys of a bounded memory: the oldest go first.
class RecentKeys<V = true> {
  private readonly entries = new Map<string, V>();
  constructor(private readonly limit: number) {}
  get(key: string): V | undefined {
    return this.entries.get(key);
  }
  has(key: string): boolean {
    return this.entries.has(key);
  }
  set(key: string, value: V): void {
    this.entries.delete(key);
    this.entries.set(key, value);
    while (this.entries.size > this.limit) this.entries.delete(this.entries.keys().next().value as string);
  }
}

// What an edit is handed to the controller as: its payload, less what
// `fillPayload` takes from the held view, and with an optional job key
// (`clientEditId`) that makes a repeated edit answer the first one's result.
export type EditInput<N extends EditName> = (N extends keyof FilledFromView ? FilledFromView[N] : EditPayload<N>) & { clientEditId?: string };
interface FilledFromView {
  save_expression_draft: Omit<EditPayload<'save_expression_draft'>, 'baseDraftId'>;
  save_question_draft: Omit<EditPayload<'save_question_draft'>, 'baseDraftId'>;
  recover_draft: Omit<EditPayload<'recover_draft'>, 'baseDraftId'>;
  save_page_review_state: { patch: Record<string, unknown> };
}

// A view area: the command that sends its patches and the key that names its
// item (none where the area has no items), how long a patch waits for the
// next one, where its generation comes from (the stored view state's member
// of the math document, a count kept here, or none sent), and how a patch is
// laid over the one waiting and the stored state before the two are merged.
interface ViewArea {
  command: ViewEditName;
  itemKey: string | null;
  delay: number;
  generation: { stored: string } | 'counted' | null;
  layOver?: (patch: Record<string, unknown>, pending: Record<string, unknown> | null, document: Record<string, unknown> | null) => Record<string, unknown>;
}

// The algebra view. The service replaces a stored draft whole, so a change
// to the operation draft is laid over the pending and stored one.
function layOperationDraft(patch: Record<string, unknown>, pending: Record<string, unknown> | null, document: Record<string, unknown> | null) {
  if (!isRecord(patch.operationDraft)) return patch;
  const waiting = pending?.operationDraft;
  const connected = isRecord(document?.connected) ? document.connected : null;
  const state = isRecord(connected?.viewState) ? connected.viewState : null;
  const stored = isRecord(state?.operationDraft) ? state.operationDraft : {};
  return { ...patch, operationDraft: { ...stored, ...(isRecord(waiting) ? waiting : {}), ...patch.operationDraft } };
}

// Every view area. A domain area with an item id holds that item's view;
// without one, the domain editor's review draft. The working area is an
// item's working view, with the working draft (the next statement and its
// relation); it waits a little longer because it follows typing.
const VIEW_AREAS = {
  working: { command: 'set_math_view', itemKey: 'itemId', delay: WORKING_PATCH_DELAY_MS, generation: null },
  logic: { command: 'set_logic_view', itemKey: 'proofId', delay: VIEW_PATCH_DELAY_MS, generation: 'counted' },
  algebra: { command: 'set_algebra_view', itemKey: null, delay: VIEW_PATCH_DELAY_MS, generation: 'counted', layOver: layOperationDraft },
  geometry: { command: 'set_geometry_view', itemKey: null, delay: VIEW_PATCH_DELAY_MS, generation: 'counted' },
  sequence: { command: 'set_sequence_view', itemKey: 'itemId', delay: VIEW_PATCH_DELAY_MS, generation: { stored: 'sequences' } },
  data: { command: 'set_data_view', itemKey: 'itemId', delay: VIEW_PATCH_DELAY_MS, generation: { stored: 'data' } },
  probability: { command: 'set_probability_view', itemKey: 'itemId', delay: VIEW_PATCH_DELAY_MS, generation: { stored: 'probability' } },
  counting: { command: 'set_counting_view', itemKey: 'itemId', delay: VIEW_PATCH_DELAY_MS, generation: { stored: 'counting' } },
  integer: { command: 'set_integer_view', itemKey: 'itemId', delay: VIEW_PATCH_DELAY_MS, generation: { stored: 'integers' } },
} satisfies Record<string, ViewArea>;

export type ViewAreaName = keyof typeof VIEW_AREAS;

const patchKey = (notebookId: string, area: ViewAreaName, itemId: string | null) =>
  itemId === null ? `${notebookId}:${area}` : `${notebookId}:${area}:${itemId}`;

export interface ControllerOptions {
  invoke: Invoke;
  newId?: () => string;
  now?: () => number;
}

export class NotebookController {
  readonly queue: MutationQueue;
  private readonly invoke: Invoke;
  private readonly newId: () => string;
  private readonly now: () => number;
  private readonly views = new Map<string, NotebookView>();
  private readonly buffers = new Map<string, DraftBuffer>();
  private readonly draftTimers = new Map<string, ReturnType<typeof setTimeout>>();
  private readonly draftSaves = new Map<string, DraftSave>();
  private readonly patches = new Map<string, PendingPatch>();
  private readonly patchGenerations = new Map<string, number>();
  private readonly results = new RecentKeys<unknown>(RESULT_CACHE_LIMIT);
  private readonly guideEvents = new RecentKeys<{ terminal: boolean; sequence: number }>(REMEMBERED_REQUESTS);
  private readonly finishedRequests = new RecentKeys(REMEMBERED_REQUESTS);
  private readonly trialEnds = new RecentKeys<TrialEnd>(REMEMBERED_REQUESTS);
  private readonly listeners = new Set<() => void>();
  private loadingEarlier = false;
  // Notebooks whose student chose the general discussion over the selection.
  private readonly generalDiscussion = new Set<string>();
  // Raised by every read of the tutor activity and by every event or cancel
  // that changes it: only the answer of the newest read is taken.
  private activityGeneration = 0;
  private beforeLeave: (() => Promise<void> | void) | null = null;
  private inkFlush: (() => Promise<void>) | null = null;
  // Recognition: the attempt of each notebook, the request waiting behind it,
  // the source revisions already asked for and the draft as it stood then.
  private readonly recognitionAttempts = new Map<string, RecognitionAttempt>();
  private readonly waitingRecognitions = new Map<string, { sourceRevisionId: string; explicit: boolean }>();
  private readonly requestedSources = new RecentKeys<DraftMark>(REMEMBERED_REQUESTS);
  private readonly consideredCandidates = new RecentKeys(REMEMBERED_REQUESTS);
  private closing = false;
  private acceptsRunning = 0;

  currentId: string | null = null;
  notebooks: NotebookSummary[] = [];
  providers: ProviderStatus | null = null;
  error: string | null = null;
  inputGeneration = 0;
  version = 0;
  liveTutor: LiveTutor | null = null;
  // The running tutor request, as the tutor events report it.
  globalTutor: TutorActivity | null = null;

  constructor(options: ControllerOptions) {
    this.invoke = options.invoke;
    this.newId = options.newId ?? newUuid;
    this.now = options.now ?? Date.now;
    this.queue = new MutationQueue(() => this.emit());
  }

  // Subscription for the page.
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getVersion = (): number => this.version;

  private emit(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }

  get view(): NotebookView | null {
    return this.currentId ? (this.views.get(this.currentId) ?? null) : null;
  }

  viewOf(notebookId: string): NotebookView | null {
    return this.views.get(notebookId) ?? null;
  }

  // One tutor request runs at a time across every notebook.
  get tutorBusy(): boolean {
    return this.liveTutor !== null || this.globalTutor !== null;
  }

  get saving(): boolean {
    return this.queue.size > 0;
  }

  hasPendingMutations(): boolean {
    return this.queue.size > 0;
  }

  setError = (text: string | null): void => {
    this.error = text;
    this.emit();
  };

  showFailure(failure: unknown): void {
    this.setError(errorText(failure));
  }

  setCurrent(notebookId: string | null): void {
    if (this.currentId === notebookId) return;
    this.currentId = notebookId;
    this.emit();
  }

  registerBeforeLeave(hook: () => Promise<void> | void): () => void {
    this.beforeLeave = hook;
    return () => {
      if (this.beforeLeave === hook) this.beforeLeave = null;
    };
  }

  // The writing surface's flush: the workspace runs it before undo, redo,
  // restore, leaving and recognition.
  registerInkFlush(flush: () => Promise<void>): () => void {
    this.inkFlush = flush;
    return () => {
      if (this.inkFlush === flush) this.inkFlush = null;
    };
  }

  flushInk(): Promise<void> {
    return this.inkFlush?.() ?? resolved;
  }

  // A command outside the queue (reads, previews, reviews).
  call: Invoke = (name, ...args) => this.invoke(name, ...args);

  previewMath(notebookId: string, mathRevisionId: string, parameter: unknown, domain: string): Promise<PreviewAnswer> {
    return this.invoke('preview_math', { notebookId, mathRevisionId, parameter, domain });
  }

  // ---- Views -------------------------------------------------------------

  // Adopts a fetched view (the second step of opening, or any answer that
  // carries a whole view); answers the view held afterwards.
  adoptPrepared(raw: unknown, force = false): NotebookView {
    const fetched = normalizeNotebookView(raw);
    const id = fetched.notebook.id;
    const held = this.views.get(id) ?? null;
    const next = adoptView(held, fetched, force);
    if (next) {
      this.views.set(id, next);
      this.acknowledgeDrafts(next);
      this.notebooks = withSummary(this.notebooks, next.notebook);
      this.emit();
      return next;
    }
    return held as NotebookView;
  }

  private acknowledgeDrafts(view: NotebookView): void {
    const id = view.notebook.id;
    const expression = this.buffers.get(`${id}:expression`);
    if (expression) this.buffers.set(`${id}:expression`, acknowledgeVersion(expression, view.draft));
    const question = this.buffers.get(`${id}:question`);
    if (question) this.buffers.set(`${id}:question`, acknowledgeVersion(question, view.questionDraft));
  }

  // The first step of opening a notebook: its view as the service holds it,
  // not yet adopted.
  async prepareOpen(notebookId: string): Promise<NotebookView> {
    return normalizeNotebookView(await this.invoke('open_notebook', { notebookId }));
  }

  async refresh(notebookId: string, force = false): Promise<NotebookView> {
    const view = this.adoptPrepared(await this.invoke('open_notebook', { notebookId }), force);
    void this.refreshList().catch(() => {});
    void this.readTutorActivity().catch(() => {});
    return view;
  }

  async refreshList(): Promise<void> {
    const list = await this.invoke('list_notebooks');
    if (Array.isArray(list)) {
      this.notebooks = sortNotebooks(list);
      this.emit();
    }
  }

  async readTutorActivity(): Promise<void> {
    // A later read or event makes this answer stale.
    const generation = ++this.activityGeneration;
    const answer = await this.invoke('global_tutor_activity', {});
    if (generation !== this.activityGeneration) return;
    this.globalTutor = readActivity(answer);
    this.emit();
  }

  async readProviders(): Promise<void> {
    this.providers = await this.invoke('provider_status');
    this.emit();
  }

  // Reads the first state of the interface; list failures are shown.
  async start(): Promise<void> {
    await Promise.all([
      this.readProviders().catch((failure) => this.showFailure(failure)),
      this.refreshList().catch((failure) => this.showFailure(failure)),
      this.readTutorActivity().catch(() => {}),
    ]);
  }

  async loadEarlier(kind: 'messages' | 'history'): Promise<void> {
    const view = this.view;
    if (!view || this.loadingEarlier) return;
    const oldest = kind === 'messages' ? view.messages[0]?.id : view.history[0]?.id;
    if (!oldest) return;
    this.loadingEarlier = true;
    try {
      const key = kind === 'messages' ? 'beforeMessageId' : 'beforeRevisionId';
      const page = normalizeNotebookView(await this.invoke('open_notebook', { notebookId: view.notebook.id, [key]: oldest }));
      const held = this.views.get(view.notebook.id);
      if (!held) return;
      const next =
        kind === 'messages'
          ? { ...held, messages: mergeMessages(held.messages, page.messages as Message[], true), messagesHasMore: page.messagesHasMore }
          : { ...held, history: mergeById<MathRevision>(held.history, page.history, true), historyHasMore: page.historyHasMore };
      this.views.set(view.notebook.id, next);
      this.emit();
    } catch (failure) {
      this.showFailure(failure);
    } finally {
      this.loadingEarlier = false;
    }
  }

  // ---- Notebook commands -------------------------------------------------

  mutate<N extends EditName>(command: N, payload: EditInput<N>): Promise<unknown> {
    return this.mutateFor(this.currentId, command, payload);
  }

  // A quiet command leaves its failure to the caller's own error line.
  mutateFor<N extends EditName>(notebookId: string | null, command: N, payload: EditInput<N>, quiet = false): Promise<unknown> {
    if (!notebookId) return Promise.reject(useNotebookWords.beginInvestigationFirst);
    if (DRAFT_FIRST_COMMANDS.has(command)) void this.saveDraft(notebookId, 'expression', true).catch(() => {});
    const given: Record<string, unknown> = { ...payload };
    let jobKey: string | undefined;
    if (typeof given.clientEditId === 'string') {
      jobKey = given.clientEditId;
      delete given.clientEditId;
    }
    return this.enqueueMutation(notebookId, command, () => given, { jobKey, quiet });
  }

  private enqueueMutation(
    notebookId: string,
    command: EditName,
    payload: () => Record<string, unknown>,
    options: MutationOptions,
  ): Promise<unknown> {
    const key = options.jobKey ?? this.newId();
    if (this.results.has(key)) return Promise.resolve(this.results.get(key));
    // While an accept is in flight a recognised candidate does not replace
    // the draft unasked.
    const accepting = command.startsWith('accept_');
    if (accepting) this.acceptsRunning += 1;
    const state: { envelope: Envelope | null } = { envelope: null };
    const work = async () => {
      const { result, view } = await this.runMutation(notebookId, command, payload, state);
      options.after?.(view);
      this.results.set(key, result);
      return result;
    };
    return this.queue
      .enqueue(key, work)
      .catch((failure) => {
        if (!options.quiet && notebookId === this.currentId) this.showFailure(failure);
        throw failure;
      })
      .finally(() => {
        if (accepting) this.acceptsRunning -= 1;
      });
  }

  private async viewFor(notebookId: string): Promise<NotebookView> {
    return this.views.get(notebookId) ?? this.adoptPrepared(await this.invoke('open_notebook', { notebookId }));
  }

  private fillPayload(command: EditName, given: Record<string, unknown>, view: NotebookView): Record<string, unknown> {
    const payload = { ...given };
    if (command === 'save_expression_draft' || command === 'recover_draft') payload.baseDraftId = view.draft?.id ?? null;
    if (command === 'save_question_draft') payload.baseDraftId = view.questionDraft?.id ?? null;
    if (command === 'save_page_review_state' && isRecord(payload.patch)) {
      // The service takes the whole review state on the one it replaces.
      const review = isRecord(view.pages) && isRecord(view.pages.review) ? view.pages.review : {};
      payload.baseStateId = typeof review.id === 'string' ? review.id : null;
      payload.state = { ...review, ...payload.patch };
      delete payload.patch;
    }
    return payload;
  }

  private async runMutation(
    notebookId: string,
    command: EditName,
    payload: () => Record<string, unknown>,
    state: { envelope: Envelope | null },
  ): Promise<{ result: unknown; view: NotebookView | null }> {
    let refreshes = 0;
    for (;;) {
      if (!state.envelope) {
        const view = await this.viewFor(notebookId);
        state.envelope = {
          commandId: this.newId(),
          notebookId,
          expectedRevision: view.notebook.revision,
          payload: this.fillPayload(command, payload(), view),
        };
      }
      let answer: unknown;
      try {
        // The payload was held to the map where the edit was asked for;
        // `fillPayload` has since made it the one the command reads.
        answer = await this.invoke(command, editArgs(state.envelope));
      } catch (failure) {
        if (codeOf(failure) === 'revision_conflict') {
          // Only a conflict discards the envelope: any other failure keeps it,
          // so a retry repeats the same command id and the store's receipt
          // makes the repetition harmless.
          state.envelope = null;
          if (refreshes < CONFLICT_RESENDS) {
            refreshes += 1;
            await this.refresh(notebookId);
            continue;
          }
        }
        throw failure;
      }
      return this.admit(notebookId, answer);
    }
  }

  private async admit(notebookId: string, answer: unknown): Promise<{ result: unknown; view: NotebookView | null }> {
    const admission = isRecord(answer) && 'admission' in answer ? answer.admission : answer;
    let view: NotebookView | null = null;
    if (isAdmission(admission)) {
      const outcome = mergeAdmission(this.views.get(notebookId) ?? null, admission);
      if (outcome.kind === 'refused') {
        view = this.adoptPrepared(await this.invoke('open_notebook', { notebookId }));
      } else {
        view = outcome.view;
        if (outcome.kind === 'merged') {
          this.views.set(notebookId, view);
          this.acknowledgeDrafts(view);
          this.notebooks = withSummary(this.notebooks, view.notebook);
          this.emit();
        }
      }
    } else if (isRecord(admission) && isRecord(admission.notebook)) {
      view = this.adoptPrepared(admission);
    } else {
      view = await this.refresh(notebookId).catch(() => null);
    }
    const result = isRecord(answer) && ('requestId' in answer || 'jobId' in answer) ? answer : (view ?? answer);
    return { result, view };
  }

  // ---- Drafts ------------------------------------------------------------

  draft(notebookId: string | null, kind: DraftKind): DraftBuffer | null {
    if (!notebookId) return null;
    const key = `${notebookId}:${kind}`;
    const held = this.buffers.get(key);
    if (held) return held;
    const view = this.views.get(notebookId);
    if (!view) return null;
    const buffer =
      kind === 'expression' ? bufferFromVersion(view.draft, view.draftExpression) : bufferFromVersion(view.questionDraft);
    this.buffers.set(key, buffer);
    return buffer;
  }

  editExpression = (text: string): void => this.editDraft(this.currentId, 'expression', text);

  // The first characters of an empty question take the selection's context
  // along (see `contextForEdit`).
  editQuestion = (text: string): void => {
    const id = this.currentId;
    const context = id && this.views.has(id) ? contextForEdit(this.questionState(id), text) : undefined;
    this.editDraft(id, 'question', text, context);
  };

  noteInput = (): void => {
    this.inputGeneration += 1;
  };

  private editDraft(notebookId: string | null, kind: DraftKind, text: string, context?: unknown): void {
    const buffer = this.draft(notebookId, kind);
    if (!notebookId || !buffer) {
      this.setError(notebookId ? useNotebookWords.openNotebookFirst : useNotebookWords.beginInvestigationFirst);
      return;
    }
    const key = `${notebookId}:${kind}`;
    this.buffers.set(key, editBuffer(buffer, text, context));
    this.noteInput();
    const timer = this.draftTimers.get(key);
    if (timer !== undefined) clearTimeout(timer);
    this.draftTimers.set(
      key,
      setTimeout(() => {
        this.draftTimers.delete(key);
        void this.saveDraft(notebookId, kind).catch(() => {});
      }, DRAFT_SAVE_DELAY_MS),
    );
    this.emit();
  }

  // Saves a dirty draft buffer. A save of the same generation is reused; a
  // newer edit joins a save that is queued, not started and not sealed.
  saveDraft(notebookId: string, kind: DraftKind, seal = false): Promise<void> {
    const key = `${notebookId}:${kind}`;
    const timer = this.draftTimers.get(key);
    if (timer !== undefined) {
      clearTimeout(timer);
      this.draftTimers.delete(key);
    }
    const buffer = this.buffers.get(key);
    const pending = this.draftSaves.get(key);
    if (!buffer || !buffer.dirty || (pending && pending.generation === buffer.generation)) {
      if (pending && seal) pending.sealed = true;
      return pending?.promise ?? resolved;
    }
    if (pending && !pending.sealed && this.queue.has(pending.jobKey) && !this.queue.isStarted(pending.jobKey)) {
      pending.generation = buffer.generation;
      if (seal) pending.sealed = true;
      return pending.promise;
    }
    const command = kind === 'expression' ? 'save_expression_draft' : 'save_question_draft';
    let sent = buffer.generation;
    const payload = (): Record<string, unknown> => {
      const current = this.buffers.get(key) ?? buffer;
      sent = current.generation;
      if (kind === 'question') return { text: current.text, context: current.context };
      return current.originDraftVersionId
        ? { expression: current.text, intent: 'user-edit', originDraftVersionId: current.originDraftVersionId }
        : { expression: current.text, intent: 'user-edit' };
    };
    const after = (view: NotebookView | null) => {
      const current = this.buffers.get(key);
      if (!current || !view) return;
      this.buffers.set(key, acknowledgeVersion(current, kind === 'expression' ? view.draft : view.questionDraft, sent));
      this.emit();
    };
    const record: DraftSave = { jobKey: this.newId(), generation: buffer.generation, sealed: seal, promise: resolved };
    record.promise = this.enqueueMutation(notebookId, command, payload, { jobKey: record.jobKey, quiet: true, after })
      .then(
        () => undefined,
        (failure) => {
          const current = this.buffers.get(key);
          if (current) this.buffers.set(key, { ...current, error: errorText(failure) });
          this.emit();
          throw failure;
        },
      )
      .finally(() => {
        if (this.draftSaves.get(key) === record) this.draftSaves.delete(key);
      });
    this.draftSaves.set(key, record);
    return record.promise;
  }

  // ---- View patches ------------------------------------------------------

  // Lays a patch of an area's view (of its item, or of the area itself when
  // `itemId` is null) over the one waiting, and sends it after the area's
  // delay.
  editView(notebookId: string | null, area: ViewAreaName, itemId: string | null, patch: Record<string, unknown>): void {
    if (!notebookId) return;
    const row: ViewArea = VIEW_AREAS[area];
    const key = patchKey(notebookId, area, itemId);
    const pending = this.patches.get(key);
    const document = (this.views.get(notebookId)?.mathDocument ?? null) as Record<string, unknown> | null;
    const laid = row.layOver ? row.layOver(patch, pending?.patch ?? null, document) : patch;
    const merged = { ...(pending?.patch ?? {}), ...laid };
    if (isRecord(pending?.patch.itemView) && isRecord(laid.itemView)) {
      merged.itemView = { ...pending.patch.itemView, ...laid.itemView };
    }
    if (pending?.timer) clearTimeout(pending.timer);
    this.noteInput();
    const entry: PendingPatch = { notebookId, area, itemId, patch: merged, version: (pending?.version ?? 0) + 1, timer: null };
    entry.timer = setTimeout(() => void this.sendPatch(key).catch(() => {}), row.delay);
    this.patches.set(key, entry);
    this.emit();
  }

  // The patch of an area's view that waits to be sent, if any.
  pendingView(notebookId: string | null, area: ViewAreaName, itemId: string | null): Record<string, unknown> | null {
    return notebookId ? (this.patches.get(patchKey(notebookId, area, itemId))?.patch ?? null) : null;
  }

  private patchGeneration(entry: PendingPatch): number {
    const now = this.now();
    const source: ViewArea['generation'] = VIEW_AREAS[entry.area].generation;
    if (source !== null && source !== 'counted') {
      const document = this.views.get(entry.notebookId)?.mathDocument as Record<string, unknown> | null;
      const state = isRecord(document?.[source.stored]) ? (document[source.stored] as Record<string, unknown>).viewState : null;
      const stored = isRecord(state) && typeof state.generation === 'number' ? state.generation : 0;
      return Math.max(now, stored + 1);
    }
    const key = `${entry.notebookId}:${entry.area}`;
    const generation = Math.max(now, (this.patchGenerations.get(key) ?? 0) + 1);
    this.patchGenerations.set(key, generation);
    return generation;
  }

  private async sendPatch(key: string): Promise<void> {
    const entry = this.patches.get(key);
    if (!entry) return;
    if (entry.timer) clearTimeout(entry.timer);
    entry.timer = null;
    const row: ViewArea = VIEW_AREAS[entry.area];
    const payload: Record<string, unknown> = { ...entry.patch };
    if (row.itemKey && entry.itemId !== null) payload[row.itemKey] = entry.itemId;
    if (row.generation !== null) payload.generation = this.patchGeneration(entry);
    const version = entry.version;
    await this.mutateFor(entry.notebookId, row.command, payload);
    if (this.patches.get(key)?.version === version) this.patches.delete(key);
  }

  // ---- Flushing ----------------------------------------------------------

  // "Use as typed": the draft is saved, then sent again cut loose from its
  // ink, so it is reviewed and kept as typed text.
  async detachDraft(notebookId: string): Promise<void> {
    await this.flushDrafts(notebookId);
    const text = this.draft(notebookId, 'expression')?.text ?? '';
    await this.mutateFor(notebookId, 'save_expression_draft', { expression: text, intent: 'detach' }, true);
  }

  async flushDrafts(notebookId: string): Promise<void> {
    const saves = [this.saveDraft(notebookId, 'expression'), this.saveDraft(notebookId, 'question')];
    for (const [key, entry] of this.patches) {
      if (entry.notebookId === notebookId) saves.push(this.sendPatch(key));
    }
    await Promise.all(saves);
  }

  private notebooksWithInput(): Set<string> {
    const ids = new Set<string>();
    for (const [key, buffer] of this.buffers) if (buffer.dirty) ids.add(key.slice(0, key.lastIndexOf(':')));
    for (const entry of this.patches.values()) ids.add(entry.notebookId);
    if (this.currentId) ids.add(this.currentId);
    return ids;
  }

  async flushPending(): Promise<void> {
    for (;;) {
      const generation = this.inputGeneration;
      await Promise.all([...this.notebooksWithInput()].map((id) => this.flushDrafts(id)));
      await this.queue.flush();
      if (generation === this.inputGeneration) return;
    }
  }

  async retryPending(): Promise<void> {
    await this.queue.retry();
    const ink = this.currentId ? waitingInkOf(this.currentId) : undefined;
    if (ink?.failed) await ink.retry();
    await this.flushPending();
  }

  // Everything that must be saved before a page is left or the window closes.
  async flushForLeaving(): Promise<void> {
    for (;;) {
      const generation = this.inputGeneration;
      await this.beforeLeave?.();
      await this.flushPending();
      if (generation === this.inputGeneration) return;
    }
  }

  async closeRequested(finishClose: () => Promise<unknown>): Promise<void> {
    if (this.closing) return;
    this.closing = true;
    try {
      await this.flushForLeaving();
      await finishClose();
    } catch (failure) {
      this.showFailure(failure);
    } finally {
      this.closing = false;
    }
  }

  // ---- The tutor -----------------------------------------------------------

  // The question draft's text and context, with the context the notebook's
  // selection suggests.
  questionState(notebookId: string): ContextState {
    const buffer = this.draft(notebookId, 'question');
    return {
      stored: readQuestionContext(buffer?.context),
      text: buffer?.text ?? '',
      derived: derivedQuestionContext(readMathDocument(this.views.get(notebookId)?.mathDocument)),
      generalChosen: this.generalDiscussion.has(notebookId),
    };
  }

  // Stores the context with the question and saves it at once; "current"
  // is the student's choice of the general discussion for the notebook.
  chooseQuestionContext = (context: QuestionContext): void => {
    const id = this.currentId;
    const buffer = this.draft(id, 'question');
    if (id && buffer) {
      if (context.kind === 'current') this.generalDiscussion.add(id);
      else this.generalDiscussion.delete(id);
    }
    this.editDraft(id, 'question', buffer?.text ?? '', context);
    if (id && buffer) void this.saveDraft(id, 'question').catch(() => {});
  };

  // Whether a question could be asked now: it has text, no tutor request
  // runs and the tutor is configured.
  canAsk(notebookId: string): boolean {
    const text = this.draft(notebookId, 'question')?.text ?? '';
    return text.trim() !== '' && !this.tutorBusy && this.providers?.tutorAvailable === true;
  }

  // Saves the question draft (sealed, so typing from now on starts a new
  // version) and answers what asking it needs.
  async prepareQuestion(notebookId: string): Promise<PreparedQuestion> {
    try {
      await this.saveDraft(notebookId, 'question', true);
    } catch (failure) {
      this.showFailure(failure);
      throw failure;
    }
    const view = this.views.get(notebookId);
    const saved = view?.questionDraft;
    if (!view || !saved) throw useNotebookWords.openNotebookFirst;
    return {
      notebookId,
      questionDraftVersionId: saved.id,
      context: readQuestionContext(saved.context ?? this.draft(notebookId, 'question')?.context),
      mathRevisionId: view.mathDocument ? null : (view.mathRevision?.id ?? null),
    };
  }

  // Asks a prepared question, or with `guide` asks for a guide about it; one
  // prepared for a notebook no longer shown is dropped. A question about the
  // current mathematics names its revision, one about a step of a polynomial
  // guide the revision the guide was made for, any other none.
  async askPrepared(question: PreparedQuestion, guide = false): Promise<void> {
    const { notebookId } = question;
    if (notebookId !== this.currentId) return;
    // A guide about the current mathematics follows the selected argument.
    const proof = guide && question.context.kind === 'current' ? selectedProofContext(readMathDocument(this.views.get(notebookId)?.mathDocument)) : null;
    const context = proof ?? question.context;
    await this.startTutorRequest(notebookId, guide ? 'start_guide' : 'ask_tutor', guide, async () => {
      let mathRevisionId: string | null = context.kind === 'current' ? question.mathRevisionId : null;
      if (context.kind === 'guideStep' && typeof context.guideId === 'string') {
        mathRevisionId = guideQuestionRevision(await this.readGuide(notebookId, context.guideId));
      }
      const payload = { questionDraftVersionId: question.questionDraftVersionId, mathRevisionId };
      return { payload: guide ? { ...payload, ...guideContextKeys(context) } : payload, mathRevisionId };
    });
  }

  async continueTutor(messageId: string): Promise<void> {
    const notebookId = this.currentId;
    if (!notebookId || this.tutorBusy) return;
    try {
      await this.startTutorRequest(notebookId, 'continue_tutor', false, async () => ({ payload: { messageId }, mathRevisionId: null }));
    } finally {
      void this.readTutorActivity().catch(() => {});
    }
  }

  // A new attempt at a guide, made for what the earlier one was made for.
  async retryGuide(guideId: string): Promise<void> {
    const notebookId = this.currentId;
    if (!notebookId || this.tutorBusy) return;
    await this.startTutorRequest(notebookId, 'retry_guide', true, async () => ({ payload: { guideId }, mathRevisionId: null }));
  }

  // Saves a guide whose outcome the service holds because saving it failed.
  async retryGuideSave(guideId: string): Promise<void> {
    const notebookId = this.currentId;
    if (!notebookId) return;
    try {
      await this.invoke('retry_guide_result_save', { notebookId, guideId, requestId: guideId });
    } catch (failure) {
      this.showFailure(failure);
      return;
    }
    await this.refresh(notebookId).catch(() => {});
  }

  // The live stream shows "starting" until the receipt names the request;
  // the events carry it on from there. A guide does not stream: the receipt
  // ends its stream.
  private async startTutorRequest<N extends 'ask_tutor' | 'start_guide' | 'continue_tutor' | 'retry_guide'>(
    notebookId: string,
    command: N,
    guide: boolean,
    prepare: () => Promise<{ payload: EditInput<N>; mathRevisionId: string | null }>,
  ): Promise<void> {
    this.liveTutor = { requestId: STARTING_REQUEST, notebookId, text: '' };
    this.emit();
    const starting = () => {
      const live = this.liveTutor as LiveTutor | null;
      return live?.requestId === STARTING_REQUEST && live.notebookId === notebookId ? live : null;
    };
    try {
      let prepared: Awaited<ReturnType<typeof prepare>>;
      try {
        prepared = await prepare();
      } catch (failure) {
        this.showFailure(failure);
        throw failure;
      }
      const waiting = starting();
      if (waiting && prepared.mathRevisionId) {
        this.liveTutor = { ...waiting, mathRevisionId: prepared.mathRevisionId };
        this.emit();
      }
      const receipt = await this.mutateFor(notebookId, command, prepared.payload);
      const requestId = isRecord(receipt) && typeof receipt.requestId === 'string' ? receipt.requestId : null;
      const running = requestId !== null && !this.finishedRequests.has(requestId);
      // A request that already ended (its events came first) leaves no stream.
      if (starting()) this.liveTutor = !guide && running ? { ...(this.liveTutor as LiveTutor), requestId } : null;
      // Until its events or the activity say more, the guide is the running request.
      if (guide && running && this.globalTutor === null) this.followGuideActivity('guideStarted', requestId, notebookId);
      this.emit();
      void this.refresh(notebookId).catch(() => {});
    } catch (failure) {
      if (this.liveTutor?.requestId === STARTING_REQUEST) {
        this.liveTutor = null;
        this.emit();
      }
      throw failure;
    }
  }

  // ---- Guides ------------------------------------------------------------

  async readGuide(notebookId: string, guideId: string): Promise<GuideRecord> {
    return readGuideRecord(await this.invoke('open_guide', { notebookId, guideId }));
  }

  // Opens a guide in the stage on the step asked for (else the one last
  // shown of it, else its first). A guide without prepared steps is not
  // opened: its diagnostic is shown instead. Answers whether it opened.
  async openGuide(guideId: string, stepId: string | null = null): Promise<boolean> {
    const notebookId = this.currentId;
    if (!notebookId) return false;
    let record: GuideRecord;
    try {
      record = await this.readGuide(notebookId, guideId);
    } catch (failure) {
      this.showFailure(failure);
      return false;
    }
    const position = readGuidePosition(this.views.get(notebookId)?.guideView);
    const step = record.result ? openingStep(record.result, guideId, stepId, position) : null;
    if (!step) {
      this.setError(record.diagnostic ? errorText(record.diagnostic) : companionWords.noPreparedSteps);
      return false;
    }
    return this.setGuideView({ guideId, stepId: step, open: true });
  }

  // Moves the notebook's guide position; answers whether it was stored.
  async setGuideView(position: GuidePosition): Promise<boolean> {
    const notebookId = this.currentId;
    if (!notebookId) return false;
    try {
      await this.mutateFor(notebookId, 'set_guide_view', { ...position });
      return true;
    } catch {
      // The controller shows the failure.
      return false;
    }
  }

  // Adopts a checked case of a guide into the notebook. The failure is left
  // to the guide viewer's own error line. A case that changes a function or
  // a construction carries the student's confirmation of what it proposes.
  // `mappingConfirmed` follows a reviewed dialog; `stepId` names the step
  // whose checked card the case is applied from (a data recipe).
  // The view patches and drafts still waiting are sent first: one sent after
  // the case would lay the view the student left (a table, a selection)
  // over the one the case sets.
  async applyGuidedCase(
    guideId: string,
    caseId: string,
    expectedMathRevisionId: string | null,
    { mappingConfirmed, stepId }: { mappingConfirmed?: true; stepId?: string } = {},
  ): Promise<unknown> {
    const payload: EditPayload<'apply_guided_case'> = { guideId, caseId, expectedMathRevisionId };
    if (mappingConfirmed) payload.mappingConfirmed = true;
    if (stepId !== undefined) payload.stepId = stepId;
    if (this.currentId) await this.flushDrafts(this.currentId);
    return this.mutateFor(this.currentId, 'apply_guided_case', payload, true);
  }

  // Stops a running answer; the answer of `cancel_request` is the notebook
  // with the stopped message.
  async cancel(requestId: string, notebookId: string): Promise<void> {
    if (requestId === STARTING_REQUEST) return;
    try {
      const answer = await this.invoke('cancel_request', { notebookId, requestId });
      if (isRecord(answer) && isRecord(answer.notebook)) this.adoptPrepared(answer);
    } catch (failure) {
      this.showFailure(failure);
      return;
    }
    this.activityGeneration += 1;
    this.finishedRequests.set(requestId, true);
    if (this.globalTutor?.requestId === requestId) this.globalTutor = null;
    if (this.liveTutor?.requestId === requestId) this.liveTutor = null;
    if (this.recognitionAttempts.get(notebookId)?.requestId === requestId) this.recognitionAttempts.delete(notebookId);
    this.emit();
    if (this.views.has(notebookId)) void this.refresh(notebookId).catch(() => {});
  }

  // ---- Recognition -------------------------------------------------------

  recognitionAttempt(notebookId: string): RecognitionAttempt | null {
    return this.recognitionAttempts.get(notebookId) ?? null;
  }

  recognitionRunning(notebookId: string): boolean {
    const active = this.views.get(notebookId)?.recognition.activeAttempt;
    return this.recognitionAttempts.has(notebookId) || (isRecord(active) && active.status === 'pending');
  }

  // Asks the service to read the current ink. An automatic request is made
  // only while nothing is being saved and nothing was read or asked for the
  // current source revision yet; a request while an attempt runs waits for
  // its end and is made then if the ink has not changed.
  async recognize(explicit: boolean, notebookId: string): Promise<void> {
    const view = this.views.get(notebookId);
    const source = view?.sourceRevision;
    if (!view || !source || source.activeStrokeIds.length === 0) return;
    if (this.providers?.recognitionAvailable !== true || notebookId !== this.currentId) return;
    if (!explicit) {
      if (this.queue.size > 0) return;
      const attempt = view.recognition.currentSourceAttempt;
      if (view.candidate?.sourceRevisionId === source.id || attempt?.sourceRevisionId === source.id) return;
    }
    const key = `${notebookId}:${source.id}`;
    if (!explicit && this.requestedSources.has(key)) return;
    if (this.recognitionRunning(notebookId)) {
      this.waitingRecognitions.set(notebookId, { sourceRevisionId: source.id, explicit });
      return;
    }
    const buffer = this.draft(notebookId, 'expression');
    this.requestedSources.set(key, { generation: buffer?.generation ?? 0, baseDraftId: buffer?.baseDraftId ?? null });
    const attempt: RecognitionAttempt = { requestId: STARTING_REQUEST, notebookId, sourceRevisionId: source.id };
    this.recognitionAttempts.set(notebookId, attempt);
    this.emit();
    let receipt: unknown;
    try {
      receipt = await this.mutateFor(notebookId, 'recognize_source', {}, true);
    } catch (failure) {
      if (this.recognitionAttempts.get(notebookId) === attempt) this.recognitionAttempts.delete(notebookId);
      if (explicit && notebookId === this.currentId) this.showFailure(failure);
      this.emit();
      void this.refresh(notebookId).catch(() => {});
      return;
    }
    if (this.recognitionAttempts.get(notebookId) !== attempt) return;
    const requestId = isRecord(receipt) && typeof receipt.requestId === 'string' ? receipt.requestId : null;
    if (requestId && !this.finishedRequests.has(requestId)) {
      this.recognitionAttempts.set(notebookId, { ...attempt, requestId });
      this.emit();
    } else {
      // Its end was heard before its receipt.
      this.recognitionAttempts.delete(notebookId);
      this.emit();
      this.startWaitingRecognition(notebookId);
    }
  }

  private startWaitingRecognition(notebookId: string): void {
    const waiting = this.waitingRecognitions.get(notebookId);
    if (!waiting || this.recognitionRunning(notebookId)) return;
    this.waitingRecognitions.delete(notebookId);
    if (this.views.get(notebookId)?.sourceRevision?.id !== waiting.sourceRevisionId) return;
    void this.recognize(waiting.explicit, notebookId);
  }

  // Takes a recognised candidate of the current ink into the expression
  // draft. Unasked, it is taken once, and only when the student's own text
  // is not at stake (see `mayAdoptUnasked`); asked for, the draft is saved
  // first and the candidate is not taken if the student typed meanwhile.
  // Answers whether the draft now holds it.
  async adoptCandidate(candidate: Candidate, options: { explicit: boolean }): Promise<boolean> {
    const notebookId = this.currentId;
    const view = notebookId ? this.views.get(notebookId) : undefined;
    if (!notebookId || !view || candidate.sourceRevisionId !== view.sourceRevision?.id) return false;
    if (options.explicit) {
      const generation = this.draft(notebookId, 'expression')?.generation;
      await this.saveDraft(notebookId, 'expression', true);
      if (this.draft(notebookId, 'expression')?.generation !== generation) return false;
    } else {
      const key = `${notebookId}:${candidate.id}`;
      if (this.consideredCandidates.has(key) || this.acceptsRunning > 0 || !isFreshCandidate(view, candidate)) return false;
      this.consideredCandidates.set(key, true);
      const buffer = this.draft(notebookId, 'expression');
      const origin = buffer?.origin as { kind: string; candidateId?: string | null } | undefined;
      if (!buffer || (origin?.kind === 'ink' && origin.candidateId === candidate.id)) return false;
      if (!mayAdoptUnasked(buffer, this.requestedSources.get(`${notebookId}:${candidate.sourceRevisionId}`))) return false;
    }
    await this.mutateFor(
      notebookId,
      'save_expression_draft',
      { expression: candidate.latex, intent: 'adopt-candidate', candidateId: candidate.id },
      true,
    );
    return true;
  }

  // ---- Service events ----------------------------------------------------

  private titleOf(notebookId: string | null): string {
    const title = notebookId ? this.notebooks.find((entry) => entry.id === notebookId)?.title : undefined;
    return title ?? useNotebookWords.anotherInvestigation;
  }

  // A guide is the running tutor request from its start until its outcome
  // is saved; while the outcome waits to be saved, the activity says so.
  private followGuideActivity(kind: string, requestId: string, notebookId: string): void {
    const held = this.globalTutor?.requestId === requestId ? this.globalTutor : null;
    const activity = (status: string): TutorActivity => ({
      requestId,
      notebookId,
      title: held?.title ?? this.titleOf(notebookId),
      status,
      guideId: requestId,
    });
    if (kind === 'guideStarted') this.globalTutor = activity('pending');
    else if (kind === 'guideWaitingToSave') this.globalTutor = activity('waiting_to_save');
    else if (kind === 'guideComplete' || kind === 'guideSaved') {
      this.finishedRequests.set(requestId, true);
      if (held) this.globalTutor = null;
    } else return;
    this.activityGeneration += 1;
  }

  // The end of the trial run `runId` of a notebook, once its event came.
  trialEnd(notebookId: string, runId: string): TrialEnd | null {
    return this.trialEnds.get(`${notebookId}:${runId}`) ?? null;
  }

  handleEvent(event: unknown): void {
    if (!isRecord(event)) return;
    const kind = String(event.kind ?? '');
    const notebookId = typeof event.notebookId === 'string' ? event.notebookId : null;
    const requestId = typeof event.requestId === 'string' ? event.requestId : '';
    const refresh = (force = false) => {
      if (notebookId && this.views.has(notebookId)) void this.refresh(notebookId, force).catch(() => {});
    };
    if (kind.startsWith('guide')) {
      const key = `${notebookId}:${requestId}`;
      const seen = this.guideEvents.get(key);
      const sequence = typeof event.sequence === 'number' ? event.sequence : 0;
      const terminal = kind === 'guideComplete' || kind === 'guideWaitingToSave' || kind === 'guideSaved';
      if (kind !== 'guideSaved' && seen && (seen.terminal || sequence <= seen.sequence)) return;
      this.guideEvents.set(key, { terminal: terminal || (seen?.terminal ?? false), sequence: Math.max(sequence, seen?.sequence ?? 0) });
      if (terminal && this.liveTutor?.requestId === requestId) this.liveTutor = null;
      this.followGuideActivity(kind, requestId, notebookId ?? '');
      if (kind !== 'guideProgress') refresh();
      this.emit();
      return;
    }
    switch (kind) {
      case 'pagesChanged':
        refresh();
        return;
      case 'probabilityTrialsFinished':
      case 'probabilityTrialsFailed':
        // The run id is the request id of the command that started it.
        if (!notebookId || !requestId) return;
        this.trialEnds.set(
          `${notebookId}:${requestId}`,
          kind === 'probabilityTrialsFinished' ? { kind: 'finished', run: event.run } : { kind: 'failed', error: event.error },
        );
        this.emit();
        return;
      case 'recognitionStarted': {
        if (this.finishedRequests.has(requestId) || !notebookId) return;
        const current = this.views.get(notebookId)?.recognition.currentSourceAttempt;
        if (current?.requestId === requestId && current.status !== 'pending') return;
        const tracked = this.recognitionAttempts.get(notebookId);
        if (tracked && tracked.requestId !== requestId && tracked.requestId !== STARTING_REQUEST) return;
        if (typeof event.sourceRevisionId === 'string') {
          this.recognitionAttempts.set(notebookId, { requestId, notebookId, sourceRevisionId: event.sourceRevisionId });
          this.emit();
        }
        refresh(true);
        return;
      }
      case 'tutorStarted': {
        this.activityGeneration += 1;
        this.liveTutor = { requestId, notebookId: notebookId ?? '', mathRevisionId: event.mathRevisionId as string | undefined, text: '' };
        this.globalTutor = { requestId, notebookId: notebookId ?? '', title: this.titleOf(notebookId), status: 'pending' };
        refresh();
        this.emit();
        return;
      }
      case 'tutorDelta':
        if (this.liveTutor && this.liveTutor.requestId === requestId && this.liveTutor.notebookId === notebookId) {
          this.liveTutor = { ...this.liveTutor, text: this.liveTutor.text + String(event.delta ?? '') };
          this.emit();
        }
        return;
      case 'recognitionComplete':
      case 'tutorComplete':
      case 'requestFailed':
      case 'requestCanceled': {
        const view = notebookId ? this.views.get(notebookId) : null;
        const attempts = [view?.recognition.currentSourceAttempt, view?.recognition.activeAttempt];
        const recognition = kind === 'recognitionComplete' || attempts.some((attempt) => attempt?.requestId === requestId);
        this.finishedRequests.set(requestId, true);
        this.activityGeneration += 1;
        if (this.liveTutor?.requestId === requestId) this.liveTutor = null;
        if (this.globalTutor?.requestId === requestId) this.globalTutor = null;
        if (kind === 'requestFailed' && !recognition && notebookId === this.currentId) {
          this.error = event.error !== undefined ? errorText(event.error) : useNotebookWords.providerRequestFailed;
        }
        if (notebookId && this.recognitionAttempts.get(notebookId)?.requestId === requestId) {
          this.recognitionAttempts.delete(notebookId);
        }
        // A recognition request that waited starts once the notebook is read again.
        if (notebookId && this.views.has(notebookId)) {
          void this.refresh(notebookId)
            .catch(() => null)
            .then(() => this.startWaitingRecognition(notebookId));
        }
        this.emit();
        return;
      }
      default:
        return;
    }
  }
}
