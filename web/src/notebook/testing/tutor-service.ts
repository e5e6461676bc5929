// A service for one notebook "n1" about p(x) = x² − 9 (revision "m1"), with
// a tutor and saved guides, for the tests of the companion and the guide
// viewer. Question drafts are kept, asks answer the request "r1", guides
// start as "g1"; any answer can be held back (`gate`) or replaced by a
// failure (`fail`), and every call is recorded.
import { NotebookController } from '../controller/controller';
import type { MathResult, Message } from '../controller/view';
import { deferred } from './promises';

// A whole number as the service writes an exact value.
export const whole = (numerator: string) => ({ numerator, denominator: '1' });

// p(x) = x² + c − 9 at the parameter c.
export function polynomialResult(c: number): MathResult {
  const constant = c - 9;
  const root = Math.sqrt(Math.max(0, -constant));
  const roots =
    constant < 0
      ? [-1, 1].map((sign) => ({
          real: sign * root,
          imaginary: 0,
          exact: `${sign < 0 ? '-' : ''}${Number.isInteger(root) ? root : `\\sqrt{${-constant}}`}`,
          multiplicity: 1,
        }))
      : [{ real: 0, imaginary: 0, exact: '0', multiplicity: 2 }];
  const expanded = constant === 0 ? 'x^{2}' : `x^{2} ${constant < 0 ? '-' : '+'} ${Math.abs(constant)}`;
  return {
    expression: 'x^2 + c - 9',
    degree: 2,
    coefficients: { a: whole('1'), b: whole('0'), constant: whole(String(constant)) },
    roots,
    rootSet: 'finite',
    vertex: { x: whole('0'), y: whole(String(constant)) },
    forms: { expanded, completedSquare: expanded, factored: constant < 0 ? `(x + ${root})(x - ${root})` : null },
    checks: [],
    domain: 'real',
    parameter: whole(String(c)),
  };
}

export const revisionAt = (id: string, c: number) => ({
  id,
  expression: 'x^2 + c - 9',
  parameter: whole(String(c)),
  domain: 'real' as const,
  reason: 'accepted',
});

// Where the program reads the outside services' keys, as provider_status names it.
export const SETTINGS_PATH = '/home/student/.local/share/com.kelvra.app.notebook/providers.env';
export const ITEM = { itemId: 'i1', versionId: 'v1' };
export const DOCUMENT = {
  document: { id: 'doc1', reviewBatchId: null, items: [ITEM], workingStepIds: [] },
  items: [{ ...ITEM, authoredText: 'x^2 - 9 = 0', kind: 'relation', contextVersionId: 'c1' }],
  selectedItemId: 'i1',
};

export interface ServiceOptions {
  document?: boolean;
  tutorAvailable?: boolean;
  messages?: Message[];
  // Attempts as `open_guide` answers them, by guide id.
  attempts?: Record<string, unknown>;
  // The view's guide summaries and guide position.
  guides?: { id: string; checkStatus: string | null; diagnostic?: unknown }[];
  guideView?: unknown;
  // The view's math document in place of the plain one of `document`, and
  // the document that each named command leaves.
  mathDocument?: unknown;
  documentAfter?: Record<string, unknown>;
  // Answers of reads by command name.
  reads?: Record<string, unknown>;
}

export function tutorService(options: ServiceOptions = {}) {
  let revision = 1;
  let questionDraft: { id: string; text: string; context: unknown } | null = null;
  const state = {
    messages: options.messages ?? [],
    activity: null as unknown,
    guides: options.guides ?? [],
    guideView: options.guideView ?? null,
    mathRevision: revisionAt('m1', 0),
    mathDocument: (options.mathDocument ?? (options.document ? DOCUMENT : null)) as unknown,
  };
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const gates = new Map<string, Promise<void>>();
  const failures = new Map<string, unknown>();
  const summary = () => ({ id: 'n1', title: 'Roots', revision, updatedAt: '2024-01-01' });
  const mathematics = () => ({
    revision: state.mathRevision,
    result: options.document ? null : polynomialResult(Number(state.mathRevision.parameter.numerator)),
    evaluation: null,
  });
  const view = () => ({
    notebook: summary(),
    questionDraft,
    messages: state.messages,
    history: [],
    mathRevision: state.mathRevision,
    result: mathematics().result,
    mathDocument: state.mathDocument,
    guides: state.guides,
    guideView: state.guideView,
  });
  const attempt = (guideId: unknown) => {
    const found = options.attempts?.[String(guideId)];
    if (!found) throw { code: 'not_found', message: 'This guide does not belong to the notebook.' };
    return found;
  };
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
      case 'cancel_request':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'global_tutor_activity':
        return state.activity;
      case 'provider_status':
        return { tutorAvailable: options.tutorAvailable ?? true, tutorModel: 'model', configuration: { path: SETTINGS_PATH, diagnostic: null } };
    }
    if (options.reads && name in options.reads) return options.reads[name];
    switch (name) {
      case 'read_math_item':
        return { item: { id: 'v1', itemId: 'i1', authoredText: 'x^2 - 9 = 0', meaning: null, sources: [] } };
      case 'read_page_reading':
        return { id: args.readingId, text: 'Solve 😀 2x + 1 = 5 for x.' };
      case 'open_guide':
      case 'retry_guide_result_save':
        return attempt(args.guideId);
    }
    const payload = args.payload as Record<string, unknown>;
    const baseRevision = revision;
    revision += 1;
    const changes: Record<string, unknown> = {};
    if (name === 'save_question_draft') {
      questionDraft = { id: `q${revision}`, text: String(payload.text), context: payload.context };
      changes.questionDraft = questionDraft;
    }
    // The service answers a question by emptying the question draft.
    if (name === 'ask_tutor' || name === 'start_guide') {
      questionDraft = { id: `q${revision}`, text: '', context: { kind: 'current' } };
      changes.questionDraft = questionDraft;
    }
    if (name === 'set_guide_view') {
      state.guideView = { guideId: payload.guideId, open: payload.open, stepId: payload.stepId };
      changes.guideView = state.guideView;
    }
    if (options.documentAfter && name in options.documentAfter) {
      state.mathDocument = options.documentAfter[name];
      changes.mathDocument = state.mathDocument;
    } else if (name === 'apply_guided_case') {
      // An applied case is a new revision of the current mathematics.
      state.mathRevision = revisionAt(`m${revision}`, 4);
      changes.mathematics = mathematics();
    }
    const admission = { kind: 'notebookMutation', notebook: summary(), baseRevision, changes };
    if (name === 'ask_tutor' || name === 'continue_tutor') return { requestId: 'r1', admission };
    if (name === 'start_guide' || name === 'retry_guide') {
      // The guide runs until a test ends it.
      state.activity = { requestId: 'g1', notebookId: 'n1', title: 'Roots', status: 'pending', guideId: 'g1' };
      return { requestId: 'g1', guideId: 'g1', admission };
    }
    return admission;
  };
  const invoke = async (name: string, given: object = {}) => {
    const args = given as Record<string, unknown>;
    calls.push({ name, args });
    // The answer is the state when the call arrives, however long it is held.
    let answer: unknown;
    let refusal: { failure: unknown } | null = null;
    try {
      answer = respond(name, args);
    } catch (failure) {
      refusal = { failure };
    }
    const gate = gates.get(name);
    gates.delete(name);
    if (gate) await gate;
    if (failures.has(name)) {
      const failure = failures.get(name);
      failures.delete(name);
      throw failure;
    }
    if (refusal) throw refusal.failure;
    return answer;
  };
  return {
    invoke,
    state,
    calls: (name: string) => calls.filter((call) => call.name === name).map((call) => call.args),
    gate(name: string) {
      const held = deferred();
      gates.set(name, held.promise);
      return held.resolve;
    },
    fail: (name: string, failure: unknown) => failures.set(name, failure),
  };
}

export type TutorService = ReturnType<typeof tutorService>;

export async function openController(service: TutorService) {
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  return controller;
}

export const payloadOf = (args: Record<string, unknown>) => args.payload as Record<string, unknown>;
