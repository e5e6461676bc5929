import { afterEach, describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import { NotebookController } from '../controller/controller';
import { CURRENT_CONTEXT } from '../controller/draft-buffer';
import type { Message } from '../controller/view';
import type { MathStage } from '../stage/use-math-stage';
import { Companion } from './Companion';
import { itemContext, workingStepContext } from './question';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((yes) => {
    resolve = yes;
  });
  return { promise, resolve };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const ITEM = { itemId: 'i1', versionId: 'v1' };
const DOCUMENT = {
  document: { id: 'doc1', reviewBatchId: null, items: [ITEM], workingStepIds: [] },
  items: [{ ...ITEM, authoredText: 'x^2 - 9 = 0', kind: 'relation', contextVersionId: 'c1' }],
  selectedItemId: 'i1',
};

// A service for one notebook "n1" with a tutor: question drafts are kept,
// asks answer the request "r1", and any answer can be held back (`gate`) or
// replaced by a failure (`fail`).
function tutorService(options: { document?: boolean; tutorAvailable?: boolean; messages?: Message[] } = {}) {
  let revision = 1;
  let questionDraft: { id: string; text: string; context: unknown } | null = null;
  const state = { messages: options.messages ?? [], activity: null as unknown };
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const gates = new Map<string, Promise<void>>();
  const failures = new Map<string, unknown>();
  const summary = () => ({ id: 'n1', title: 'Roots', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    questionDraft,
    messages: state.messages,
    history: [],
    mathRevision: { id: 'm1', expression: 'x^{2} - 9', parameter: { numerator: '0', denominator: '1' }, domain: 'real', reason: 'accepted' },
    mathDocument: options.document ? DOCUMENT : null,
  });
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
        return { tutorAvailable: options.tutorAvailable ?? true, tutorModel: 'model' };
      case 'read_math_item':
        return { item: { id: 'v1', itemId: 'i1', authoredText: 'x^2 - 9 = 0', meaning: null, sources: [] } };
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
    if (name === 'ask_tutor') {
      questionDraft = { id: `q${revision}`, text: '', context: { kind: 'current' } };
      changes.questionDraft = questionDraft;
    }
    const admission = { kind: 'notebookMutation', notebook: summary(), baseRevision, changes };
    return name === 'ask_tutor' || name === 'continue_tutor' ? { requestId: 'r1', admission } : admission;
  };
  const invoke = async (name: string, given: object = {}) => {
    const args = given as Record<string, unknown>;
    calls.push({ name, args });
    const answer = respond(name, args);
    const gate = gates.get(name);
    gates.delete(name);
    if (gate) await gate;
    if (failures.has(name)) {
      const failure = failures.get(name);
      failures.delete(name);
      throw failure;
    }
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

async function openController(service: ReturnType<typeof tutorService>) {
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adopt(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  return controller;
}

const payloadOf = (args: Record<string, unknown>) => args.payload as Record<string, unknown>;

async function ask(controller: NotebookController) {
  await controller.askPrepared(await controller.prepareQuestion('n1'));
}

// A question asked while the service holds back its receipt.
async function askHeld() {
  const service = tutorService();
  const controller = await openController(service);
  const release = service.gate('ask_tutor');
  controller.editQuestion('Why?');
  const asking = ask(controller);
  await settle();
  return { service, controller, release, asking };
}

describe('asking the tutor', () => {
  it.each([
    ['the current mathematics', false, null, 'm1'],
    ['an item', false, itemContext(ITEM, 'c1'), null],
    ['the general discussion of a document', true, CURRENT_CONTEXT, null],
  ])('sends the saved question draft about %s', async (_, document, context, mathRevisionId) => {
    const service = tutorService({ document });
    const controller = await openController(service);
    if (context) controller.chooseQuestionContext(context);
    controller.editQuestion('Why two roots?');
    const question = await controller.prepareQuestion('n1');
    expect(controller.view?.questionDraft).toMatchObject({ id: question.questionDraftVersionId, text: 'Why two roots?', context: context ?? CURRENT_CONTEXT });
    await controller.askPrepared(question);
    expect(service.calls('ask_tutor').map(payloadOf)).toEqual([{ questionDraftVersionId: question.questionDraftVersionId, mathRevisionId }]);
    expect(controller.liveTutor?.requestId).toBe('r1');
    // The emptied question draft of the service is taken over.
    expect(controller.draft('n1', 'question')?.text).toBe('');
  });

  it('streams "starting" until the receipt, then follows the events of its request', async () => {
    const { service, controller, release, asking } = await askHeld();
    expect(controller.liveTutor?.requestId).toBe('starting');
    expect(controller.canAsk('n1')).toBe(false);
    await controller.cancel('starting', 'n1');
    expect(service.calls('cancel_request')).toEqual([]);
    release();
    await asking;

    controller.handleEvent({ kind: 'tutorStarted', notebookId: 'n1', requestId: 'r1', mathRevisionId: 'm1' });
    expect(controller.globalTutor).toMatchObject({ requestId: 'r1', notebookId: 'n1', title: 'Roots', status: 'pending' });
    for (const [requestId, delta] of [['r1', 'Two '], ['r0', 'stale '], ['r1', 'roots.']]) {
      controller.handleEvent({ kind: 'tutorDelta', notebookId: 'n1', requestId, delta });
    }
    expect(controller.liveTutor?.text).toBe('Two roots.');
    controller.handleEvent({ kind: 'tutorComplete', notebookId: 'n1', requestId: 'r1', status: 'complete' });
    expect(controller.liveTutor).toBeNull();
    expect(controller.globalTutor).toBeNull();
    expect(controller.canAsk('n1')).toBe(false);
    controller.editQuestion('And then?');
    expect(controller.canAsk('n1')).toBe(true);
  });

  it('leaves no stream for a request that ended before its receipt, and none after a refusal', async () => {
    const { service, controller, release, asking } = await askHeld();
    controller.handleEvent({ kind: 'requestFailed', notebookId: 'n1', requestId: 'r1', error: { code: 'x', message: 'The provider said no.' } });
    release();
    await asking;
    expect(controller.liveTutor).toBeNull();
    expect(controller.error).toBe('The provider said no.');

    service.fail('ask_tutor', { code: 'tutor_unavailable', message: 'The companion is not configured.' });
    controller.editQuestion('Why not?');
    await expect(ask(controller)).rejects.toMatchObject({ code: 'tutor_unavailable' });
    expect(controller.liveTutor).toBeNull();
    expect(controller.error).toBe('The companion is not configured.');
    expect(controller.draft('n1', 'question')?.text).toBe('Why not?');
  });

  it('drops a question prepared for a notebook that is no longer shown', async () => {
    const service = tutorService();
    const controller = await openController(service);
    controller.editQuestion('Why?');
    const question = await controller.prepareQuestion('n1');
    controller.setCurrent(null);
    await controller.askPrepared(question);
    expect(service.calls('ask_tutor')).toEqual([]);
    expect(controller.liveTutor).toBeNull();
  });

  it('cancels with the notebook of the request, takes the answered view and clears the activity', async () => {
    const service = tutorService();
    const controller = await openController(service);
    controller.handleEvent({ kind: 'tutorStarted', notebookId: 'n1', requestId: 'r1' });
    service.state.messages = [{ id: 't1', role: 'tutor', text: 'Two', status: 'canceled', terminalReason: 'user_canceled' }];
    await controller.cancel('r1', 'n1');
    expect(service.calls('cancel_request')).toEqual([{ notebookId: 'n1', requestId: 'r1' }]);
    expect(controller.liveTutor).toBeNull();
    expect(controller.globalTutor).toBeNull();
    expect(controller.view?.messages.map((message) => message.status)).toEqual(['canceled']);
  });

  it('continues a message only while no tutor request runs, and reads the activity again afterwards', async () => {
    const service = tutorService();
    const controller = await openController(service);
    service.state.activity = { requestId: 'r9', notebookId: 'n2', title: 'Elsewhere', status: 'pending' };
    await controller.readTutorActivity();
    await controller.continueTutor('t1');
    expect(service.calls('continue_tutor')).toEqual([]);

    service.state.activity = null;
    await controller.readTutorActivity();
    const reads = service.calls('global_tutor_activity').length;
    await controller.continueTutor('t1');
    expect(service.calls('continue_tutor').map(payloadOf)).toEqual([{ messageId: 't1' }]);
    expect(controller.liveTutor?.requestId).toBe('r1');
    expect(service.calls('global_tutor_activity').length).toBeGreaterThan(reads);
  });

  it('drops an activity read that an event overtook', async () => {
    const service = tutorService();
    const controller = await openController(service);
    service.state.activity = { requestId: 'r1', notebookId: 'n1', title: 'Roots', status: 'pending' };
    const release = service.gate('global_tutor_activity');
    const reading = controller.readTutorActivity();
    service.state.activity = null;
    controller.handleEvent({ kind: 'tutorComplete', notebookId: 'n1', requestId: 'r1' });
    await settle();
    release();
    await reading;
    expect(controller.globalTutor).toBeNull();
  });

  it('lets the first characters take the selection along, and keeps a chosen context', async () => {
    const service = tutorService({ document: true });
    const controller = await openController(service);
    const selected = itemContext(ITEM, 'c1');
    const stored = () => controller.draft('n1', 'question')?.context;
    controller.editQuestion('W');
    expect(stored()).toEqual(selected);
    controller.editQuestion('');
    expect(stored()).toEqual(CURRENT_CONTEXT);

    controller.chooseQuestionContext(CURRENT_CONTEXT);
    await settle();
    expect(payloadOf(service.calls('save_question_draft')[0])).toMatchObject({ text: '', context: CURRENT_CONTEXT });
    controller.editQuestion('W');
    expect(stored()).toEqual(CURRENT_CONTEXT);

    controller.chooseQuestionContext(workingStepContext('s1'));
    controller.editQuestion('');
    expect(stored()).toEqual(workingStepContext('s1'));
    expect(controller.questionState('n1').generalChosen).toBe(false);
  });
});

// ---- The panel -------------------------------------------------------------

const unmounts: (() => void)[] = [];
afterEach(() => {
  for (const unmount of unmounts.splice(0)) unmount();
});

const noStage = { keepPending: async () => {} } as unknown as MathStage;

// The panel follows the controller as the page's hook makes it.
function Panel({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion);
  return <Companion controller={controller} notebookId="n1" stage={noStage} onOpenNotebook={() => {}} onOpenGuide={() => {}} />;
}

async function mount(controller: NotebookController) {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => root.render(<Panel controller={controller} />));
  unmounts.push(() => {
    act(() => root.unmount());
    container.remove();
  });
  return container;
}

// Lets the page run (timers, the lazily loaded renderer) until `check` holds.
async function until(what: string, check: () => boolean) {
  for (let waited = 0; ; waited += 10) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    if (check()) return;
    if (waited > 3000) throw new Error(`waited for ${what}`);
  }
}

const button = (container: Element, name: string) =>
  [...container.querySelectorAll('button')].find((entry) => entry.textContent === name) ?? null;

function typeQuestion(container: Element, text: string) {
  const field = container.querySelector('textarea') as HTMLTextAreaElement;
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set?.call(field, text);
  act(() => void field.dispatchEvent(new Event('input', { bubbles: true })));
  return field;
}

describe('the companion panel', () => {
  it('tells how each answer ended and offers to continue only the cut-off one', async () => {
    const messages: Message[] = [
      { id: 'u1', role: 'user', text: 'Why?', status: 'complete' },
      { id: 't1', role: 'tutor', text: 'Because.', status: 'complete' },
      { id: 't2', role: 'tutor', text: 'Two', status: 'canceled', terminalReason: 'user_canceled' },
      { id: 't3', role: 'tutor', text: 'Two roots', status: 'incomplete', terminalReason: 'length' },
      { id: 't4', role: 'tutor', text: '', status: 'failed', terminalReason: 'network_error' },
    ];
    const service = tutorService({ messages });
    const container = await mount(await openController(service));
    await until('the answers', () => container.querySelectorAll('.companion-message .md-math').length === 4);
    const entries = [...container.querySelectorAll('[data-message-id]')];
    expect(entries.map((entry) => entry.querySelector('.companion-speaker')?.textContent)).toEqual(['YOU', 'KELVRA', 'KELVRA', 'KELVRA', 'KELVRA']);
    expect(entries.map((entry) => entry.querySelector('.companion-ending')?.textContent ?? null)).toEqual([
      null,
      null,
      'Canceled · received text retained · user canceled',
      'Incomplete · received text retained · length',
      'Request failed · network error',
    ]);
    expect(entries[4].textContent).toContain('The request could not be completed.');
    const offers = entries.filter((entry) => button(entry, 'Continue response'));
    expect(offers.map((entry) => entry.getAttribute('data-message-id'))).toEqual(['t3']);
    await act(async () => button(offers[0], 'Continue response')?.click());
    expect(service.calls('continue_tutor').map(payloadOf)).toEqual([{ messageId: 't3' }]);
  });

  it('streams the answer with typeset mathematics until Stop cancels it', async () => {
    const service = tutorService();
    const controller = await openController(service);
    const container = await mount(controller);
    expect(container.textContent).toContain('What would you like to understand?');
    typeQuestion(container, 'Why two roots?');
    const release = service.gate('ask_tutor');
    await act(async () => button(container, 'Send question')?.click());
    await until('the thinking dots', () => container.querySelector('[aria-label="Companion is thinking"]') !== null);
    expect(button(container, 'Stop response')?.disabled).toBe(true);
    expect(button(container, 'Send question')?.disabled).toBe(true);
    await act(async () => release());
    await until('the request id', () => button(container, 'Stop response')?.disabled === false);

    // The stored copy of the streaming answer stays hidden behind the stream.
    service.state.messages = [
      { id: 'u1', role: 'user', text: 'Why two roots?', status: 'complete' },
      { id: 't1', role: 'tutor', text: '', status: 'streaming' },
    ];
    act(() => controller.handleEvent({ kind: 'tutorStarted', notebookId: 'n1', requestId: 'r1', mathRevisionId: 'm1' }));
    act(() => controller.handleEvent({ kind: 'tutorDelta', notebookId: 'n1', requestId: 'r1', delta: 'The roots are $\\pm 3$.' }));
    await until('the typeset answer', () => container.querySelector('.companion-live .katex') !== null);
    expect(container.querySelectorAll('[data-message-id]').length).toBe(1);

    service.state.messages = [
      { id: 'u1', role: 'user', text: 'Why two roots?', status: 'complete' },
      { id: 't1', role: 'tutor', text: 'The roots are', status: 'canceled', terminalReason: 'user_canceled' },
    ];
    await act(async () => button(container, 'Stop response')?.click());
    expect(service.calls('cancel_request')).toEqual([{ notebookId: 'n1', requestId: 'r1' }]);
    await until('the canceled answer', () => container.textContent?.includes('Canceled · received text retained') ?? false);
    expect(container.querySelector('.companion-live')).toBeNull();
    expect(button(container, 'Continue response')).toBeNull();
  });

  it('names the selected item as the question’s target until the general discussion is chosen', async () => {
    const controller = await openController(tutorService({ document: true }));
    const container = await mount(controller);
    const line = () => container.querySelector('.companion-context')?.textContent ?? '';
    await until('the item text', () => line().includes('x^2 - 9 = 0'));
    expect(line()).toMatch(/^Question about: saved mathematical item x\^2 - 9 = 0/);
    expect(button(container, 'Use current selection')).toBeNull();
    await act(async () => button(container, 'General discussion')?.click());
    expect(line()).toBe('General discussion · no item attached');
    await act(async () => button(container, 'Use current selection')?.click());
    await until('the item again', () => line().startsWith('Question about:'));
  });

  it('sends on Enter outside an input composition, and nothing without a configured tutor', async () => {
    const enter = (field: HTMLTextAreaElement, init: KeyboardEventInit = {}) =>
      act(async () => void field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...init })));

    const unconfigured = tutorService({ tutorAvailable: false });
    let container = await mount(await openController(unconfigured));
    let field = typeQuestion(container, 'Why?');
    expect(container.textContent).toContain('Companion credentials needed');
    expect(button(container, 'Send question')?.disabled).toBe(true);
    await enter(field);
    expect(unconfigured.calls('ask_tutor')).toEqual([]);
    for (const unmount of unmounts.splice(0)) unmount();

    const service = tutorService();
    const controller = await openController(service);
    container = await mount(controller);
    field = typeQuestion(container, 'Why?');
    expect(container.textContent).toContain('Companion configured');
    await enter(field, { isComposing: true });
    await enter(field, { shiftKey: true });
    expect(service.calls('ask_tutor')).toEqual([]);
    await enter(field);
    await until('the question asked', () => controller.liveTutor?.requestId === 'r1');
  });
});
