// Every command the window sends, with the arguments it takes and the answer
// it gets. The bridge's invoke is typed by this map, so a name the program
// does not serve, or arguments or an answer of the wrong shape, fail to
// compile. This map is the one place the window names a command: the build
// lists its names (scripts/window_command_names.mjs) and fails on one the
// program does not serve.
//
// Arguments are the object the command reads. An edit of a notebook is sent
// as its envelope (`Edit`), made by whoever sends it at the revision it last
// read. A request the window builds field by field is `Open`: the fields it
// always carries are named, the rest are the builder's. An answer read by a
// checking reader of its own is `unknown` here: the reader is what types it.
import type { Rational } from '../notebook/rational';
import type { Evaluation, InputOrigin, MathResult, MathRevision, NotebookSummary } from '../notebook/controller/view';
import type { ItemRef, ItemSummary } from '../notebook/document/types';
import type { QuestionContext } from '../corrector/questions/context';
import type { AccountValuesAnswer } from '../storage/disk';

declare const shape: unique symbol;

// A command's arguments and answer, carried by its row's type alone.
interface Command<Args, Answer> {
  readonly [shape]?: { args: Args; answer: Answer };
}

const command = <Args, Answer = unknown>(): Command<Args, Answer> => ({});

export interface Edit<Payload> {
  commandId: string;
  notebookId: string;
  expectedRevision: number;
  payload: Payload;
}

const edit = <Payload, Answer = unknown>(): Command<Edit<Payload>, Answer> => ({});

type NoArgs = Record<string, never>;
type Open<T> = T & { [field: string]: unknown };
// A patch of a workspace's view state: only the fields that changed.
export type ViewPatch = Record<string, unknown>;

type NotebookArgs<T = unknown> = { notebookId: string } & T;
type DocumentBase = { baseDocumentId: string | null };

export interface ProviderStatus {
  recognitionAvailable?: boolean;
  tutorAvailable?: boolean;
  tutorModel?: string;
  configuration?: { diagnostic?: { message?: string } | null; path?: string } | null;
}

export interface NotebookListSummary {
  notebook: { id: string };
  expression: string | null;
  questionExcerpt: string;
  parameter: unknown;
  evaluationArgument: unknown;
}

export interface DraftVersionEntry {
  id: string;
  text: string;
  origin?: InputOrigin | null;
}

interface RevisionInspection {
  revision: MathRevision;
  createdAt?: string | null;
  result: MathResult | null;
  evaluation: Evaluation | null;
  computationDiagnostic: { message?: string } | null;
}

export interface PreviewAnswer {
  mathRevisionId: string;
  result: MathResult;
  evaluation: Evaluation | null;
}

// What a computation of the service answers: its result, or why there is none.
type OperationAnswer = { result?: unknown; diagnostic?: unknown } | null;

// The program's state at start-up: its store opening, open, or blocked
// with the failure that stopped it, and where the store lives.
export interface StartupStatus {
  status: 'opening' | 'ready' | 'blocked' | string;
  error?: { code?: string; message?: string } | null;
  storePath?: string | null;
  interface?: string;
  languages?: string[];
  platform?: string;
  startedAtMs?: number | null;
  debug?: boolean;
}

// The answer of a command the product's service answers: `ok` with the
// members of its reply, or refused, with the word of the refusal and what
// the reply says of it (a wait's seconds, the codes left). The members
// come from outside the program, so each is read with a check of its own.
export type ServiceAnswer<Members extends string = never> = { ok: boolean; refused?: unknown } & { [M in Members]?: unknown };

// The answer of a command that starts work in the background.
type Receipt = { requestId: string };

type PageImport = NotebookArgs<{ importId: string }>;
// A page's reading as the store keeps it: the text read from the page or
// typed by the student, the extraction it came from and the reading it
// revised.
export interface PageReadingAnswer {
  id: string;
  notebookId: string;
  pageVersionId: string;
  extractionId?: string | null;
  parentId?: string | null;
  text: string;
  corrected: boolean;
}
// A slice of a stored image: its bytes from `offset` in base64, `done` when
// the slice reaches the image's end.
interface PageAssetSlice {
  asset: unknown;
  bytes: string;
  done: boolean;
  offset: number;
}
type PageChange = { pageId: string; basePageVersionId: string };
// Items read under a family of their own (formulas under a signature) name it.
type MathItemChoices = { family?: string; signature?: unknown };
type Retake = { retakePageId?: string; basePageVersionId?: string };
type AccountName = { to: string } | { account: string };
// Where an article was opened from: the help, a screen's help button, or a
// "Learn more" link.
export type HelpDoor = 'ajuda' | 'pergunta' | 'saber-mais';
type HelpCount =
  | { event: 'help' | 'helped' | 'unhelped'; article: string; door: HelpDoor }
  | { event: 'unfound'; words: string; door: HelpDoor };

// A turn of a live session as the window sends it: what was said (or, for a
// turn Kelvra takes on her own, the event), with what the student has open.
export interface LiveTurn {
  said: string;
  event?: string;
  desk: Array<{ id: string; kind: string; title: string }>;
  view: Record<string, unknown> | null;
  offered: unknown[];
  known?: unknown;
  remembers?: false;
  card?: string;
}

export const COMMANDS = {
  // The shell.
  startup_status: command<NoArgs, StartupStatus>(),
  retry_open_store: command<NoArgs, StartupStatus>(),
  finish_close: command<NoArgs, null>(),
  open_external_link: command<{ url: string }, null>(),
  // The oldest copy opened with the program and not yet handed out, once.
  copy_opened: command<NoArgs, { id: string; name: string } | null>(),
  // `day` (YYYY-MM-DD, the student's own) names the archive with the notebook's title.
  save_export_notebook: command<NotebookArgs<{ exportId: string; day: string }>, { path?: unknown; warning?: unknown } | null>(),
  cancel_export_notebook: command<NotebookArgs<{ exportId: string }>>(),
  provider_status: command<NoArgs, ProviderStatus>(),

  // Notebooks, their drafts and their history.
  create_notebook: command<{ commandId: string; title: string; notation: string }, { notebook: { id: string } }>(),
  list_notebooks: command<NoArgs, NotebookSummary[]>(),
  list_notebook_summaries: command<NoArgs, NotebookListSummary[]>(),
  open_notebook: command<NotebookArgs<{ beforeMessageId?: string; beforeRevisionId?: string }>>(),
  rename_notebook: edit<{ title: string }>(),
  delete_page: command<NotebookArgs>(),
  undo_edit: edit<NoArgs>(),
  redo_edit: edit<NoArgs>(),
  clear_thought: edit<NoArgs>(),
  save_expression_draft: edit<{
    expression: string;
    intent: 'user-edit' | 'detach' | 'adopt-candidate';
    originDraftVersionId?: string;
    candidateId?: string;
    baseDraftId: string | null;
  }>(),
  save_question_draft: edit<{ text: string; context: unknown; baseDraftId: string | null }>(),
  recover_draft: edit<{ draftVersionId: string; baseDraftId: string | null }>(),
  list_draft_versions: command<NotebookArgs<{ beforeVersionId?: string }>, { versions?: DraftVersionEntry[]; hasMore?: boolean }>(),
  inspect_math_revision: command<NotebookArgs<{ mathRevisionId: string }>, RevisionInspection>(),
  restore_revision: edit<{ mathRevisionId: string }>(),
  set_parameter: edit<{ parameter: Rational }>(),
  set_domain: edit<{ domain: string }>(),
  set_evaluation_argument: edit<{ value: Rational | null }>(),
  preview_math: command<NotebookArgs<{ mathRevisionId: string; parameter: unknown; domain: string }>, PreviewAnswer>(),
  // An ink edit sends only its change; the service applies it to the current strokes.
  apply_ink_edit: edit<{ addStroke?: unknown; removeStrokeIds?: string[] }>(),
  recognize_source: edit<NoArgs, Receipt>(),

  // The tutor and its guides.
  ask_tutor: edit<{ questionDraftVersionId: string; mathRevisionId: string | null }, Receipt>(),
  start_guide: edit<Open<{ questionDraftVersionId: string; mathRevisionId: string | null }>, Receipt>(),
  continue_tutor: edit<{ messageId: string }, Receipt>(),
  retry_guide: edit<{ guideId: string }, Receipt>(),
  global_tutor_activity: command<NoArgs>(),
  cancel_request: command<NotebookArgs<{ requestId: string }>>(),
  open_guide: command<NotebookArgs<{ guideId: string }>>(),
  retry_guide_result_save: command<NotebookArgs<{ guideId: string; requestId: string }>>(),
  set_guide_view: edit<{ guideId: string; stepId: string; open: boolean }>(),
  apply_guided_case: edit<{ guideId: string; caseId: string; expectedMathRevisionId?: string | null; mappingConfirmed?: true; stepId?: string }>(),

  // Math items and lines of working.
  prepare_math_items: edit<DocumentBase & { draftVersionId?: string | null; replaceItem?: ItemRef; passages?: unknown }>(),
  review_math_items: command<NotebookArgs<MathItemChoices & { batchId: string; choices?: unknown[] }>>(),
  accept_math_items: edit<DocumentBase & MathItemChoices & { batchId: string; choices: unknown[]; argument?: unknown }>(),
  list_math_items: command<NotebookArgs<{ documentId: string; cursor: number }>, { items?: ItemSummary[]; nextCursor?: number | null }>(),
  read_math_item: command<NotebookArgs<{ versionId: string; itemId?: string; scope?: unknown }>>(),
  remove_math_item: edit<DocumentBase & { item: ItemRef; scope?: unknown }>(),
  reorder_math_items: edit<DocumentBase & { itemIds: string[] }>(),
  set_math_context: edit<Open<DocumentBase & { item: ItemRef; contextVersionId: string | null }>>(),
  set_math_view: edit<ViewPatch>(),
  append_working_step: edit<Open<DocumentBase>>(),
  remove_working_step: edit<DocumentBase & { stepId: string }>(),
  list_working_steps: command<NotebookArgs<{ documentId: string; cursor: number }>>(),
  read_working_step: command<NotebookArgs<{ stepId: string }>, { evidence?: unknown } | null>(),
  run_math_operation: command<Open<NotebookArgs>, OperationAnswer>(),
  cancel_math_operation: command<NotebookArgs<{ requestId: string }>>(),

  // Connected algebra.
  algebra_definitions: command<NoArgs>(),
  review_algebra_scope: command<Open<NotebookArgs>>(),
  accept_algebra_scope: edit<Open<DocumentBase & { mappingConfirmed: true }>>(),
  set_algebra_context: edit<Open<DocumentBase>>(),
  read_algebra_scope: command<NotebookArgs<{ scope: { scopeId: string; versionId: string } }>>(),
  branch_algebra_scope: edit<DocumentBase & { scope: unknown; title?: string }>(),
  // The system as it would be saved, with the request it was built from.
  review_algebra_system: command<Open<NotebookArgs>, { baseDocumentId: string | null; proposal: Record<string, unknown>; system: unknown }>(),
  accept_algebra_system: edit<Open<DocumentBase>>(),
  read_algebra_system: command<NotebookArgs<{ system: unknown }>>(),
  remove_algebra_system: edit<DocumentBase & { system: unknown }>(),
  set_algebra_view: edit<ViewPatch>(),

  // Functions and constructions.
  review_function_specification: command<Open<NotebookArgs<DocumentBase>>>(),
  accept_function_specification: edit<Open<DocumentBase & { mappingConfirmed: true }>>(),
  review_geometry_construction: command<Open<NotebookArgs<DocumentBase>>>(),
  accept_geometry_construction: edit<Open<DocumentBase & { mappingConfirmed: true }>>(),
  read_geometry_construction: command<NotebookArgs<{ constructionRef: unknown; bounds?: number[] }>>(),
  set_geometry_inputs: edit<DocumentBase & { constructionRef: unknown; values: unknown }>(),
  preview_geometry_inputs: command<
    NotebookArgs<DocumentBase & { requestId: string; generation: number; constructionRef: unknown; values: unknown; bounds: unknown }>
  >(),
  branch_geometry_construction: edit<DocumentBase & { constructionRef: unknown; title?: string }>(),
  set_geometry_view: edit<ViewPatch>(),

  // Logic.
  logic_definitions: command<NoArgs>(),
  create_logic_proof: edit<DocumentBase & { title: string; signature: unknown; premises: unknown[]; goal: unknown }>(),
  edit_logic_proof: edit<DocumentBase & { proofRef: unknown; action: Record<string, unknown> }>(),
  remove_logic_proof: edit<DocumentBase & { proofRef: unknown }>(),
  read_logic_proof: command<NotebookArgs<{ proofRef: unknown }>>(),
  check_logic_proof: command<Open<NotebookArgs<{ requestId: string; commandId: string }>>>(),
  save_logic_model: command<Open<NotebookArgs<{ requestId: string; commandId: string }>>>(),
  read_logic_model: command<NotebookArgs<{ versionId: string }>>(),
  list_logic_models: command<NotebookArgs<{ cursor?: unknown }>>(),
  set_logic_view: edit<ViewPatch>(),

  // Integers ("Numbers") and sequences.
  review_integer: command<Open<NotebookArgs<DocumentBase>>>(),
  accept_integer: edit<Open<DocumentBase & { mappingConfirmed: true }>>(),
  set_integer_values: edit<DocumentBase & { item: ItemRef; contextId: string; values: Record<string, string | null> }>(),
  branch_integer: edit<DocumentBase & { item: ItemRef; title?: string }>(),
  read_integer_view: command<NotebookArgs>(),
  set_integer_view: edit<ViewPatch>(),
  review_sequence: command<Open<NotebookArgs<DocumentBase>>>(),
  accept_sequence: edit<Open<DocumentBase & { mappingConfirmed: true }>>(),
  set_sequence_parameters: edit<DocumentBase & { item: ItemRef; contextId: string; values: Record<string, string | null> }>(),
  branch_sequence: edit<DocumentBase & { item: ItemRef; title?: string }>(),
  read_sequence_view: command<NotebookArgs>(),
  set_sequence_view: edit<ViewPatch>(),

  // Counting.
  review_counting: command<Open<NotebookArgs<DocumentBase>>>(),
  accept_counting: edit<Open<DocumentBase & { mappingConfirmed: true; distinctLabelsConfirmed: true }>>(),
  set_counting_parameters: edit<DocumentBase & { item: ItemRef; contextId: string; parameters: Record<string, string | null> }>(),
  branch_counting: edit<DocumentBase & { item: ItemRef; title?: string }>(),
  read_counting_view: command<NotebookArgs>(),
  set_counting_view: edit<ViewPatch>(),

  // Probability, with its simulated trials.
  review_probability: command<Open<NotebookArgs<DocumentBase>>>(),
  accept_probability: edit<Open<DocumentBase & { mappingConfirmed: true; distinctLabelsConfirmed: true }>>(),
  set_probability_inputs: edit<DocumentBase & { item: ItemRef; contextId: string; inputs: Record<string, string | null> }>(),
  branch_probability: edit<DocumentBase & { item: ItemRef; title?: string }>(),
  // A counting item is taken on as a space without a mode or condition.
  prepare_probability_copy: command<NotebookArgs<{ item: ItemRef; mode?: string; given?: unknown }>>(),
  prepare_empirical_probability: command<NotebookArgs<{ versionId: string; item: ItemRef; contextId: string; columnId: string; recipe: Record<string, unknown> }>>(),
  read_probability_view: command<NotebookArgs>(),
  set_probability_view: edit<ViewPatch>(),
  start_probability_trials: edit<{ item: ItemRef; contextId: string; recipe: Record<string, unknown>; continueRunId?: string }>(),
  read_probability_run: command<NotebookArgs<{ runId: string }>>(),
  list_probability_runs: command<NotebookArgs<{ offset?: number }>>(),

  // Data: originals uploaded in chunks, the table review, the dataset's
  // edits and the reads of its rows' origins and originals.
  read_data_view: command<NotebookArgs>(),
  set_data_view: edit<ViewPatch>(),
  begin_data_import: edit<{ importId: string; name: string; byteLength: number }>(),
  write_data_import_chunk: edit<{ importId: string; offset: number; bytes: number[] }>(),
  finish_data_import: edit<{ importId: string; sha256?: string }>(),
  discard_data_import: edit<{ importId: string }>(),
  read_data_import: command<NotebookArgs<{ importId: string }>>(),
  read_data_original: command<NotebookArgs<{ assetId: string; offset: number }>>(),
  read_data_cell_origin: command<NotebookArgs<{ item: ItemRef; rowId: string; columnId: string }>>(),
  review_data: command<Open<NotebookArgs<DocumentBase & { requestId: string }>>>(),
  accept_data: edit<Open<DocumentBase & { mappingConfirmed: true }>>(),
  append_data_import: edit<Open<DocumentBase & { item: ItemRef; contextId: string; columnMapping: Record<string, number>; mappingConfirmed: true }>>(),
  edit_data_rows: edit<DocumentBase & { item: ItemRef; contextId: string; datasetVersionId: string; patch: Record<string, unknown> }>(),
  branch_data: edit<DocumentBase & { item: ItemRef; contextId: string }>(),

  // Photographed pages: staging, the pages themselves, their readings.
  // A begin repeated for the same import answers what the first began.
  begin_page_import: command<
    PageImport & Retake & { name: string; mime: string | null; origin: string; byteLength: number; sha256: string },
    { importId: string; publicationToken: string | null; status: string }
  >(),
  write_page_import_chunk: command<PageImport & { offset: number; sha256: string; bytes: string }>(),
  finish_page_import: edit<Retake & { importId: string; publicationToken: string | null }>(),
  list_page_imports: command<NotebookArgs>(),
  stop_page_import: command<PageImport>(),
  // A fresh token: a finish holding an older one is refused.
  resume_page_import: command<PageImport, { publicationToken: string }>(),
  discard_page_import: command<PageImport>(),
  list_page_versions: command<NotebookArgs<{ pageId: string; beforeOrdinal?: number }>>(),
  read_page_asset: command<NotebookArgs<{ assetId: string; offset: number }>, PageAssetSlice>(),
  reorder_pages: edit<{ pageIds: string[] }>(),
  rotate_page: edit<PageChange & { quarterTurns: number }>(),
  remove_page: edit<PageChange>(),
  extract_pages: edit<{ pageVersionIds: string[]; force?: boolean }>(),
  page_extraction_activity: command<NoArgs>(),
  cancel_page_extraction: command<NotebookArgs<{ jobId: string }>>(),
  retry_page_result_save: command<NotebookArgs<{ jobId: string }>>(),
  list_page_extractions: command<NotebookArgs<{ pageVersionId: string; extractionId?: string }>>(),
  adopt_page_extraction: edit<{ pageVersionId: string; extractionId: string; baseReadingId?: string }>(),
  // Null for a page version without a reading yet.
  read_page_reading: command<NotebookArgs<{ readingId?: string | null; pageVersionId?: string }>, PageReadingAnswer | null>(),
  save_page_reading: edit<{ pageVersionId: string; text: string; baseReadingId?: string }>(),
  save_page_review_state: edit<{ baseStateId: string | null; state: Record<string, unknown> }>(),

  // Marked pages.
  // Without `offset` and `limit`, every page.
  list_page_markings: command<{ offset?: number; limit?: number }>(),
  read_page_marking: command<NotebookArgs<{ pageVersionId?: string }>>(),
  // `given`: the statement of the exercise Kelvra set, which the lines start from.
  mark_lines: command<{ lines: unknown[]; notation: string; given?: string }, { lines?: unknown; lost?: unknown } | null>(),
  mark_page: edit<{ pageVersionId: string; extractionId: string; practice?: unknown; lesson?: unknown }>(),
  write_page: edit<{ lines: unknown[]; practice?: unknown; lesson?: unknown }>(),
  amend_page_marking: edit<{ markingId: string; exercise: number; change: unknown }>(),
  read_hand: command<{ strokes: unknown[]; above?: string }>(),
  // The working beside a book: moves, broken steps, next lines and made examples.
  book_work: command<{ op: string } & Record<string, unknown>>(),
  // A tool of the panel beside a book or a lesson, worked by the engines
  // without a notebook: a preset's fields, with a seed for a simulation.
  run_tool: command<{ tipo: string } & Record<string, unknown>, Record<string, unknown>>(),

  // Copies of the store.
  copy_sizes: command<NoArgs>(),
  copy_make: command<{ withPhotographs: boolean; day: string; id: string }>(),
  copy_cancel: command<{ id: string }>(),
  copy_hand: command<{ path: string; name: string }, { kept?: boolean } | null>(),
  copy_kept: command<{ made: unknown; pages: unknown; path: string }>(),
  copy_receive: command<{ id: string; offset: number; bytes: string }, ServiceAnswer<'id' | 'received'>>(),
  copy_read: command<{ id: string }>(),
  copy_restore: command<{ id: string }>(),

  // Newer versions of the program: its offer, the download and putting it in place.
  update_check: command<NoArgs>(),
  update_status: command<NoArgs>(),
  update_fetch: command<NoArgs>(),
  update_apply: command<NoArgs>(),

  // The account at the product's service. An account is named by its id
  // (a known one on this device) or by the address it is entered with.
  account_status: command<NoArgs>(),
  account_send_code: command<AccountName & { locale: string }>(),
  account_sign_in: command<AccountName & { code: string; deviceName: string; locale: string; zone?: string }, ServiceAnswer<'status' | 'account'>>(),
  account_sign_out: command<NoArgs, ServiceAnswer<'status'>>(),
  account_view: command<NoArgs>(),
  account_email: command<{ to: string }>(),
  account_email_confirm: command<{ to: string; code: string }>(),
  account_locale: command<{ locale: string }, ServiceAnswer>(),
  account_delete: command<NoArgs, ServiceAnswer<'status'>>(),
  account_list: command<NoArgs>(),
  account_forget: command<{ id: string }, ServiceAnswer<'accounts' | 'status'>>(),
  account_local: command<NoArgs, AccountValuesAnswer>(),
  account_local_set: command<{ account: string; values: Record<string, string | null>; movedSeen?: boolean }>(),
  account_carry_answer: command<{ keep: boolean }, ServiceAnswer>(),
  account_link_readings: command<NotebookArgs<{ requests: number[] }>>(),
  // Help, writing to the team, and questions in the student's own words.
  account_help_count: command<HelpCount>(),
  account_help_message: command<{ text: string; from: string; device: string }, ServiceAnswer>(),
  account_lesson_ask: command<{ contexto: QuestionContext; lugar: string }, ServiceAnswer<'resposta' | 'request'>>(),
  account_heard: command<{ audio: string; kind: string }, ServiceAnswer<'said'>>(),
  // A recorded clip of the book reader or a lesson, by its path and hash.
  voice_clip: command<{ file: string; hash?: string }, { base64: string; type?: string }>(),
  account_scene_ask: command<{ scene: string; language: string; now: string; again?: string }, { ok?: boolean; text?: string; again?: string; refused?: boolean }>(),
  account_scene_say: command<{ lines: string[]; voice: string; token: string }, { ok?: boolean; sounds?: unknown; kind?: string }>(),
  // Live sessions: the service holds the sessions, their turns and the desk;
  // a session is named by its id. Speech streams through a listening stream.
  account_live_begin: command<NoArgs, ServiceAnswer<'id'>>(),
  account_live_turn: command<{ session: string; turn: LiveTurn }, ServiceAnswer>(),
  account_live_voice: command<{ session: string; turn: string; part: number; voice: string }, ServiceAnswer<'audio' | 'kind'>>(),
  account_live_heard: command<{ session: string; audio: string; kind: string }, ServiceAnswer<'said'>>(),
  account_live_end: command<{ session: string }>(),
  account_live_read: command<{ session: string }, ServiceAnswer<'turns'>>(),
  account_live_list: command<{ before?: number }, ServiceAnswer<'sessions'>>(),
  account_live_forget: command<{ session: string }, ServiceAnswer>(),
  account_live_desk: command<NoArgs, ServiceAnswer<'desk'>>(),
  account_live_desk_keep: command<{ desk: unknown }>(),
  account_live_listen_open: command<{ session: string }, ServiceAnswer<'stream'>>(),
  // What was heard since the last send, taken once.
  account_live_listen_send: command<{ stream: string; audio?: string; done?: true; take?: true }, ServiceAnswer<'heard'>>(),
  account_live_listen_close: command<{ stream: string }>(),
};

type CommandTable = typeof COMMANDS;
export type CommandName = keyof CommandTable;
type ShapeOf<N extends CommandName> = NonNullable<CommandTable[N][typeof shape]>;
export type CommandArgs<N extends CommandName> = ShapeOf<N>['args'];
export type CommandAnswer<N extends CommandName> = ShapeOf<N>['answer'];

// A command without required arguments may be sent without them.
type ArgsOf<N extends CommandName> = {} extends CommandArgs<N> ? [args?: CommandArgs<N>] : [args: CommandArgs<N>];

export type Invoke = <N extends CommandName>(name: N, ...args: ArgsOf<N>) => Promise<CommandAnswer<N>>;

export type EditName = { [N in CommandName]: CommandArgs<N> extends Edit<unknown> ? N : never }[CommandName];
export type EditPayload<N extends EditName> = CommandArgs<N> extends Edit<infer Payload> ? Payload : never;

// The edits whose payload is a patch of a view state.
export type ViewEditName = { [N in EditName]: ViewPatch extends EditPayload<N> ? N : never }[EditName];

// One call among several chosen at run time (the read that names a question's
// target): each is held to the map where it is made, and sent as it was made.
export type CommandCall<N extends CommandName = CommandName> = { [K in N]: [name: K, args: CommandArgs<K>] }[N];

export function sendCall<N extends CommandName>(invoke: Invoke, call: CommandCall<N>): Promise<CommandAnswer<N>> {
  const [name, args] = call;
  return invoke(name, args);
}

// The envelope of an edit as its command's arguments, for a sender that
// serves any edit (the envelope's shape is the same for all of them).
export function editArgs<N extends EditName>(envelope: Edit<EditPayload<N>>): CommandArgs<N> {
  return envelope as CommandArgs<N>;
}
