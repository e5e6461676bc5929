import { describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import type { NotebookController } from '../controller/controller';
import { CURRENT_CONTEXT } from '../controller/draft-buffer';
import type { Message } from '../controller/view';
import type { MathStage } from '../stage/use-math-stage';
import { button, mount, typeQuestion, unavailable, unmountAll, until } from '../testing/page';
import { POLYNOMIAL, groupDocument, guideAttempt } from '../testing/guide-fixture';
import { settle } from '../testing/promises';
import { ITEM, openController, payloadOf, revisionAt, SETTINGS_PATH, tutorService } from '../testing/tutor-service';
import { Companion } from './Companion';
import { guideStepContext, itemContext, workingStepContext } from './question';
import { InNotebook } from '../testing/notebook';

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

    // The service refuses the question, or the guide of the step it asks about cannot be read.
    const refusals: [string, () => void, string][] = [
      ['tutor_unavailable', () => service.fail('ask_tutor', { code: 'tutor_unavailable', message: 'The companion is not configured.' }), 'The companion is not configured.'],
      ['not_found', () => controller.chooseQuestionContext(guideStepContext('g1', 's2')), 'This guide does not belong to the notebook.'],
    ];
    for (const [code, refuse, shown] of refusals) {
      refuse();
      controller.editQuestion('Why not?');
      await expect(ask(controller)).rejects.toMatchObject({ code });
      expect(controller.liveTutor).toBeNull();
      expect(controller.error).toBe(shown);
      expect(controller.draft('n1', 'question')?.text).toBe('Why not?');
    }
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

  it.each<[string, (controller: NotebookController) => Promise<void>, string, Record<string, unknown>, string | null]>([
    ['continues a message', (controller) => controller.continueTutor('t1'), 'continue_tutor', { messageId: 't1' }, 'r1'],
    // A guide streams nothing: its receipt ends the stream.
    ['tries a guide again', (controller) => controller.retryGuide('g0'), 'retry_guide', { guideId: 'g0' }, null],
  ])('%s only while no tutor request runs, and reads the activity again afterwards', async (_, start, command, payload, live) => {
    const service = tutorService();
    const controller = await openController(service);
    service.state.activity = { requestId: 'r9', notebookId: 'n2', title: 'Elsewhere', status: 'pending' };
    await controller.readTutorActivity();
    await start(controller);
    expect(service.calls(command)).toEqual([]);

    service.state.activity = null;
    await controller.readTutorActivity();
    const reads = service.calls('global_tutor_activity').length;
    await start(controller);
    await settle();
    expect(service.calls(command).map(payloadOf)).toEqual([payload]);
    expect(controller.liveTutor?.requestId ?? null).toBe(live);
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

const noStage = { keepPending: async () => {}, stopAnimation: () => {} } as unknown as MathStage;

// The panel follows the controller as the page's hook makes it.
function Panel({ controller, onOpenGuide }: { controller: NotebookController; onOpenGuide: (guideId: string, stepId?: string | null) => void }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion);
  return (
    <InNotebook controller={controller}>
      <Companion stage={noStage} onOpenNotebook={() => {}} onOpenGuide={onOpenGuide} />
    </InNotebook>
  );
}

const mountPanel = (controller: NotebookController, onOpenGuide = () => {}) =>
  mount(<Panel controller={controller} onOpenGuide={onOpenGuide} />);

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
    const container = await mountPanel(await openController(service));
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

  it('opens the mathematical context an answer was given about, which can be restored', async () => {
    const earlier = { ...revisionAt('m0', 2), acceptedInput: 'x^2 + c - 9' };
    const messages: Message[] = [
      { id: 'u1', role: 'user', text: 'Why?', status: 'complete', mathRevisionId: 'm0' },
      { id: 't1', role: 'tutor', text: 'Because.', status: 'complete', mathRevisionId: 'm0' },
      { id: 't2', role: 'tutor', text: 'In general.', status: 'complete', mathRevisionId: null },
    ];
    const service = tutorService({ messages, reads: { inspect_math_revision: { revision: earlier, result: null, evaluation: null } } });
    const container = await mountPanel(await openController(service));
    await until('the answers', () => container.querySelectorAll('[data-message-id]').length === 3);
    const offers = [...container.querySelectorAll('[data-message-id]')].filter((entry) => button(entry, 'View mathematical context'));
    expect(offers.map((entry) => entry.getAttribute('data-message-id'))).toEqual(['u1', 't1']);
    await act(async () => button(offers[1], 'View mathematical context')?.click());
    expect(service.calls('inspect_math_revision')).toEqual([{ notebookId: 'n1', mathRevisionId: 'm0' }]);
    const dialog = () => document.body.querySelector('[role="dialog"]');
    await until('the dialog', () => dialog() !== null);
    expect(dialog()?.textContent).toContain('Mathematical context');
    expect(dialog()?.textContent).toContain('x^2 + c - 9');
    await act(async () => button(dialog()!, 'Restore this state')?.click());
    await until('the restore', () => service.calls('restore_revision').length === 1);
    expect(service.calls('restore_revision').map(payloadOf)).toEqual([{ mathRevisionId: 'm0' }]);
    await until('the dialog closed', () => dialog() === null);
  });

  it('streams the answer with typeset mathematics until Stop cancels it', async () => {
    const service = tutorService();
    const controller = await openController(service);
    const container = await mountPanel(controller);
    expect(container.textContent).toContain('What would you like to understand?');
    typeQuestion(container, 'Why two roots?');
    const release = service.gate('ask_tutor');
    await act(async () => button(container, 'Send question')?.click());
    await until('the thinking dots', () => container.querySelector('[aria-label="Companion is thinking"]') !== null);
    expect(unavailable(button(container, 'Stop response'))).toBe(true);
    expect(unavailable(button(container, 'Send question'))).toBe(true);
    await act(async () => release());
    await until('the request id', () => unavailable(button(container, 'Stop response')) === false);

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
    const container = await mountPanel(controller);
    const line = () => container.querySelector('.companion-context')?.textContent ?? '';
    await until('the item text', () => line().includes('x^2 - 9 = 0'));
    expect(line()).toMatch(/^Question about: saved mathematical item x\^2 - 9 = 0/);
    expect(button(container, 'Use current selection')).toBeNull();
    await act(async () => button(container, 'General discussion')?.click());
    expect(line()).toBe('General discussion · no item attached');
    await act(async () => button(container, 'Use current selection')?.click());
    await until('the item again', () => line().startsWith('Question about:'));
  });

  const memberSelected = () => {
    const view = groupDocument();
    return { ...view, connected: { ...view.connected, selection: { scopeId: 's1', itemId: 'i2', systemId: null } } };
  };
  it.each([
    [
      'a selected system by its equations',
      groupDocument(),
      'read_algebra_system',
      { equations: [{ authoredText: 'x + y = a' }, { authoredText: 'x - y = 1' }] },
      { notebookId: 'n1', system: { systemId: 'y1', versionId: 'yv1' } },
      'x + y = a; x - y = 1',
    ],
    [
      'a selected member by its text at the group version',
      memberSelected(),
      'read_math_item',
      { item: { authoredText: 'x - y = 1' } },
      { notebookId: 'n1', itemId: 'i2', versionId: 'v2', scope: { scopeId: 's1', versionId: 'sv1' } },
      'x - y = 1',
    ],
  ])('names %s', async (_, mathDocument, read, answer, args, text) => {
    const service = tutorService({ mathDocument, reads: { [read]: answer } });
    const container = await mountPanel(await openController(service));
    const line = () => container.querySelector('.companion-context')?.textContent ?? '';
    await until('the target text', () => line().includes(text));
    expect(line()).toBe(`Question about: saved mathematical item ${text}General discussion`);
    expect(service.calls(read)).toEqual([args]);
  });

  // A domain item whose workspace selected a part of a result.
  const selectedIn = (kind: string, state: string, selection: Record<string, unknown>) => ({
    document: { id: 'doc1', items: [{ itemId: 'd1', versionId: 'dv1' }] },
    items: [{ itemId: 'd1', versionId: 'dv1', authoredText: 'Die rolls', kind, contextVersionId: 'dc1' }],
    selectedItemId: 'd1',
    [state]: { viewState: { generation: 2, items: { d1: { selection } } } },
  });
  it.each([
    [
      'a data selection by its analysis',
      selectedIn('dataInvestigation', 'data', { kind: 'operation', arguments: { operation: 'data_frequency', columnId: 'face' }, resultPath: '/bins/5' }),
      'saved mathematical item Die rolls · data frequency',
    ],
    [
      'a probability selection by its input',
      selectedIn('probabilityInvestigation', 'probability', { kind: 'input', inputId: 'w' }),
      'probability selection Die rolls · weight',
    ],
  ])('names %s at the item version selected', async (_, mathDocument, text) => {
    const answer = { specification: { name: 'Die rolls', inputs: [{ id: 'w', name: 'weight' }] } };
    const service = tutorService({ mathDocument, reads: { read_math_item: answer } });
    const container = await mountPanel(await openController(service));
    const line = () => container.querySelector('.companion-context')?.textContent ?? '';
    await until('the target text', () => line().includes(text));
    expect(line()).toBe(`Question about: ${text}General discussion`);
    expect(service.calls('read_math_item')).toEqual([{ notebookId: 'n1', versionId: 'dv1' }]);
  });

  it('names a page reading by the characters of its first passage', async () => {
    const controller = await openController(tutorService());
    const container = await mountPanel(controller);
    const passages = [
      { pageVersionId: 'v1', readingVersionId: 'r1', start: 8, end: 18 },
      { pageVersionId: 'v1', readingVersionId: 'r1', start: 0, end: 5 },
    ];
    act(() => controller.chooseQuestionContext({ kind: 'sourceReading', passages }));
    const line = () => container.querySelector('.companion-context')?.textContent ?? '';
    await until('the passage text', () => line().includes('2x + 1 = 5'));
    expect(line()).toMatch(/^Question about: saved page reading 2x \+ 1 = 5General discussion$/);
  });

  it('sends on Enter outside an input composition, and nothing without a configured tutor', async () => {
    const enter = (field: HTMLTextAreaElement, init: KeyboardEventInit = {}) =>
      act(async () => void field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...init })));

    const unconfigured = tutorService({ tutorAvailable: false });
    let container = await mountPanel(await openController(unconfigured));
    let field = typeQuestion(container, 'Why?');
    expect(container.textContent).toContain('Companion credentials needed');
    // Said before the question is written, in plain words: no key's name,
    // no settings file.
    const where = [...container.querySelectorAll('.companion-provider')].map((line) => line.textContent);
    expect(where).toEqual(['Companion credentials needed']);
    expect(container.textContent).not.toContain(SETTINGS_PATH);
    expect(container.querySelector('.companion-provider')!.compareDocumentPosition(field) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(unavailable(button(container, 'Send question'))).toBe(true);
    await enter(field);
    expect(unconfigured.calls('ask_tutor')).toEqual([]);
    unmountAll();

    const service = tutorService();
    const controller = await openController(service);
    container = await mountPanel(controller);
    field = typeQuestion(container, 'Why?');
    expect(container.textContent).toContain('Companion configured');
    await enter(field, { isComposing: true });
    await enter(field, { shiftKey: true });
    expect(service.calls('ask_tutor')).toEqual([]);
    await enter(field);
    await until('the question asked', () => controller.liveTutor?.requestId === 'r1');
  });
});

// ---- Guides ----------------------------------------------------------------

describe('guides in the controller', () => {
  it.each([
    ['the current mathematics', null, { mathRevisionId: 'm1' }],
    ['an item', itemContext(ITEM, 'c1'), { mathRevisionId: null, item: ITEM, contextVersionId: 'c1' }],
  ])('starts a guide about %s, which streams nothing once its receipt is in', async (_, context, expected) => {
    const service = tutorService();
    const controller = await openController(service);
    if (context) controller.chooseQuestionContext(context);
    controller.editQuestion('Show me the roots');
    const question = await controller.prepareQuestion('n1');
    const release = service.gate('start_guide');
    const asking = controller.askPrepared(question, true);
    await settle();
    expect(controller.liveTutor?.requestId).toBe('starting');
    release();
    await asking;
    expect(service.calls('start_guide').map(payloadOf)).toEqual([{ questionDraftVersionId: question.questionDraftVersionId, ...expected }]);
    expect(service.calls('ask_tutor')).toEqual([]);
    expect(controller.liveTutor).toBeNull();
    // No second request can start before the activity is read again.
    expect(controller.globalTutor).toMatchObject({ requestId: 'g1', guideId: 'g1', status: 'pending' });
    expect(controller.draft('n1', 'question')?.text).toBe('');
  });

  it.each([
    ['a polynomial guide', POLYNOMIAL, 'm0'],
    ['a guide of another profile', { id: 'scalar-algebra-v1', version: 1 }, null],
  ])('asks about a step of %s at the revision the guide was made for', async (_, profile, mathRevisionId) => {
    const service = tutorService({ attempts: { g1: guideAttempt({ profile, mathRevisionId: 'm0' }) } });
    const controller = await openController(service);
    controller.chooseQuestionContext(guideStepContext('g1', 's2'));
    controller.editQuestion('Why does the vertex move?');
    const question = await controller.prepareQuestion('n1');
    await controller.askPrepared(question);
    expect(service.calls('open_guide')).toEqual([{ notebookId: 'n1', guideId: 'g1' }]);
    expect(service.calls('ask_tutor').map(payloadOf)).toEqual([{ questionDraftVersionId: question.questionDraftVersionId, mathRevisionId }]);
    expect(controller.liveTutor?.mathRevisionId).toBe(mathRevisionId ?? undefined);
  });

  it('follows a guide from its start until its outcome is saved, whatever order its events arrive in', async () => {
    const service = tutorService();
    const controller = await openController(service);
    const event = (kind: string, sequence?: number) =>
      controller.handleEvent({ kind, guideId: 'g1', requestId: 'g1', notebookId: 'n1', sequence });
    const activity = () => (controller.globalTutor ? [controller.globalTutor.status, controller.globalTutor.guideId] : null);
    const reads = () => service.calls('open_notebook').length;

    event('guideStarted', 0);
    expect(activity()).toEqual(['pending', 'g1']);
    expect(controller.globalTutor?.title).toBe('Roots');
    expect(controller.tutorBusy).toBe(true);
    const before = reads();
    for (const sequence of [2, 1, 2]) event('guideProgress', sequence);
    expect(reads()).toBe(before);

    event('guideWaitingToSave', 3);
    expect(activity()).toEqual(['waiting_to_save', 'g1']);
    // Nothing after the end counts, but the saving of the held outcome.
    event('guideProgress', 4);
    event('guideComplete', 4);
    expect(activity()).toEqual(['waiting_to_save', 'g1']);
    event('guideSaved');
    expect(activity()).toBeNull();
    event('guideStarted', 0);
    expect(activity()).toBeNull();
    expect(reads()).toBeGreaterThan(before);
  });

  it.each([
    ['the step asked for', 's2', { guideId: 'g1', open: false, stepId: 's1' }, 's2'],
    ['the step last shown of the same guide', null, { guideId: 'g1', open: false, stepId: 's2' }, 's2'],
    ['its first step after a step of another guide', null, { guideId: 'g0', open: false, stepId: 's2' }, 's1'],
    ['its first step for a step it does not have', 'gone', null, 's1'],
  ])('opens a guide on %s', async (_, asked, guideView, stepId) => {
    const service = tutorService({ attempts: { g1: guideAttempt() }, guideView });
    const controller = await openController(service);
    await expect(controller.openGuide('g1', asked)).resolves.toBe(true);
    expect(service.calls('set_guide_view').map(payloadOf)).toEqual([{ guideId: 'g1', stepId, open: true }]);
    expect(controller.view?.guideView).toEqual({ guideId: 'g1', open: true, stepId });
  });

  it.each([
    ['its diagnostic', { code: 'invalid_guide_format', message: 'The procedure has an invalid number of cases.' }, 'The procedure has an invalid number of cases.'],
    ['that it has no prepared steps', null, 'This guide has no prepared steps. Request a new attempt when ready.'],
  ])('does not open a guide without steps and tells %s', async (_, diagnostic, shown) => {
    const service = tutorService({ attempts: { g1: guideAttempt({ result: false, diagnostic }) } });
    const controller = await openController(service);
    await expect(controller.openGuide('g1')).resolves.toBe(false);
    expect(service.calls('set_guide_view')).toEqual([]);
    expect(controller.error).toBe(shown);
  });

  it('saves a held guide outcome on request, and shows why it could not', async () => {
    const service = tutorService({ attempts: { g1: guideAttempt() } });
    const controller = await openController(service);
    await controller.retryGuideSave('g1');
    expect(service.calls('retry_guide_result_save')).toEqual([{ notebookId: 'n1', guideId: 'g1', requestId: 'g1' }]);
    service.fail('retry_guide_result_save', { code: 'storage_unavailable', message: 'The notebook store is unavailable.' });
    await controller.retryGuideSave('g1');
    expect(controller.error).toBe('The notebook store is unavailable.');
  });
});

describe('guides in the companion panel', () => {
  const guideMessages: Message[] = [
    { id: 'u1', role: 'user', text: 'Guide me through the roots', status: 'complete' },
    { id: 't1', role: 'tutor', text: '', status: 'pending', guideId: 'g1' },
    { id: 't2', role: 'tutor', text: 'A guide in two steps.', status: 'complete', guideId: 'g2' },
    { id: 't3', role: 'tutor', text: 'A plan that did not check.', status: 'complete', guideId: 'g3' },
    { id: 'u2', role: 'user', text: 'Why does the vertex move?', status: 'complete', questionContext: guideStepContext('g2', 's2') },
  ];
  const guides = [
    { id: 'g1', checkStatus: null },
    { id: 'g2', checkStatus: 'passed' },
    { id: 'g3', checkStatus: null, diagnostic: { code: 'invalid_guide_format', message: 'The procedure has an invalid number of cases.' } },
  ];

  it('shows each guide message with the actions its attempt allows', async () => {
    const service = tutorService({ messages: guideMessages, guides });
    const controller = await openController(service);
    const opened: unknown[][] = [];
    const container = await mountPanel(controller, (...args: unknown[]) => void opened.push(args));
    await until('the answers', () => container.querySelectorAll('.companion-message .md-math:not(.md-plain)').length === 4);
    const entry = (id: string) => container.querySelector(`[data-message-id="${id}"]`) as HTMLElement;
    const actions = (id: string) => [...entry(id).querySelectorAll('.companion-message-actions button')].map((node) => node.textContent);
    expect(entry('t1').textContent).toContain('Preparing your guide…');
    expect(Object.fromEntries(guideMessages.map((message) => [message.id, actions(message.id)]))).toEqual({
      u1: [],
      t1: [],
      t2: ['Open guide', 'Try guide again'],
      t3: ['Try guide again'],
      u2: ['View guide step'],
    });
    expect(entry('t3').querySelector('.companion-guide-diagnostic')?.textContent).toBe('The procedure has an invalid number of cases.');

    await act(async () => button(entry('t2'), 'Open guide')?.click());
    await act(async () => button(entry('u2'), 'View guide step')?.click());
    expect(opened).toEqual([['g2'], ['g2', 's2']]);
    await act(async () => button(entry('t3'), 'Try guide again')?.click());
    await until('the new attempt', () => service.calls('retry_guide').length === 1 && controller.liveTutor === null);
    await act(settle);
    expect(service.calls('retry_guide').map(payloadOf)).toEqual([{ guideId: 'g3' }]);

    // While the outcome waits to be saved the message says so, and no
    // second request can start.
    service.state.activity = { requestId: 'g1', notebookId: 'n1', title: 'Roots', status: 'waiting_to_save', guideId: 'g1' };
    await act(async () => {
      controller.handleEvent({ kind: 'guideWaitingToSave', guideId: 'g1', requestId: 'g1', notebookId: 'n1', sequence: 2 });
      await settle();
    });
    expect(entry('t1').textContent).toContain('Guide received · waiting to save');
    expect(unavailable(button(entry('t2'), 'Try guide again'))).toBe(true);
  });

  it('shows this notebook’s guide activity: Stop while it is prepared, Retry saving while it waits', async () => {
    const service = tutorService({ attempts: { g1: guideAttempt() } });
    const controller = await openController(service);
    const container = await mountPanel(controller);
    const line = () => container.querySelector('.companion-activity')?.textContent ?? null;
    expect(line()).toBeNull();

    // The service reports the activity the events announce.
    const announce = async (kind: string, guideId: string, status: string, sequence: number) => {
      service.state.activity = { requestId: guideId, notebookId: 'n1', title: 'Roots', status, guideId };
      await act(async () => {
        controller.handleEvent({ kind, guideId, requestId: guideId, notebookId: 'n1', sequence });
        await settle();
      });
    };
    await announce('guideStarted', 'g1', 'pending', 0);
    expect(line()).toBe('Preparing your guideStop guide');
    await act(async () => button(container, 'Stop guide')?.click());
    expect(service.calls('cancel_request')).toEqual([{ notebookId: 'n1', requestId: 'g1' }]);

    await announce('guideWaitingToSave', 'g2', 'waiting_to_save', 1);
    expect(line()).toBe('Guide received · waiting to saveRetry saving');
    service.state.activity = null;
    await act(async () => button(container, 'Retry saving')?.click());
    expect(service.calls('retry_guide_result_save')).toEqual([{ notebookId: 'n1', guideId: 'g2', requestId: 'g2' }]);

    // A guide of another notebook is that notebook's to save.
    service.state.activity = { requestId: 'g3', notebookId: 'n2', title: 'Elsewhere', status: 'waiting_to_save', guideId: 'g3' };
    await act(() => controller.readTutorActivity());
    expect(line()).toBe('Guide waiting to save in “Elsewhere”Open investigation');
  });

  it('offers Guide me about the current mathematics, and names a guide step the question is about', async () => {
    const service = tutorService({ attempts: { g1: guideAttempt() } });
    const controller = await openController(service);
    const container = await mountPanel(controller);
    const guideMe = () => button(container, 'Guide me') as HTMLButtonElement;
    const hint = () => container.querySelector('.companion-guide-hint')?.textContent;
    const line = () => container.querySelector('.companion-context')?.textContent ?? '';
    expect(unavailable(guideMe())).toBe(true);
    expect(hint()).toBe('Follow a guided mathematical investigation');
    typeQuestion(container, 'Show me the roots');
    expect(unavailable(guideMe())).toBe(false);
    await act(async () => guideMe().click());
    await until('the guide started', () => service.calls('start_guide').length === 1);
    expect(payloadOf(service.calls('start_guide')[0])).toMatchObject({ mathRevisionId: 'm1' });
    // While the guide is prepared no other request starts.
    typeQuestion(container, 'And the vertex?');
    expect(unavailable(guideMe())).toBe(true);
    expect(unavailable(button(container, 'Send question'))).toBe(true);
    service.state.activity = null;
    await act(async () => {
      controller.handleEvent({ kind: 'guideComplete', guideId: 'g1', requestId: 'g1', notebookId: 'n1', sequence: 1, status: 'complete' });
      await settle();
    });
    expect(unavailable(guideMe())).toBe(false);

    act(() => controller.chooseQuestionContext(guideStepContext('g1', 's2')));
    typeQuestion(container, 'Why does the vertex move?');
    expect(unavailable(guideMe())).toBe(true);
    expect(hint()).toBe('Return the question to current mathematics to begin a guide');
    await until('the step title', () => line().includes('Compare values of'));
    expect(line()).toMatch(/^Question about step: /);
    await act(async () => button(container, 'Return to current mathematics')?.click());
    expect(line()).toBe('');
    expect(unavailable(guideMe())).toBe(false);
  });
});
