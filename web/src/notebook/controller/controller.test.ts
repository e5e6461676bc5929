import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MutationQueue } from './mutation-queue';
import { DRAFT_SAVE_DELAY_MS, NotebookController } from './controller';
import { deferred, settle as flushMicrotasks } from '../testing/promises';

describe('MutationQueue', () => {
  it('runs one job at a time, in order', async () => {
    const queue = new MutationQueue();
    const events: string[] = [];
    const first = deferred();
    const a = queue.enqueue('a', async () => {
      events.push('a starts');
      await first.promise;
      events.push('a ends');
      return 'A';
    });
    const b = queue.enqueue('b', async () => {
      events.push('b starts');
      return 'B';
    });
    await flushMicrotasks();
    expect(events).toEqual(['a starts']);
    first.resolve(undefined);
    await expect(Promise.all([a, b])).resolves.toEqual(['A', 'B']);
    expect(events).toEqual(['a starts', 'a ends', 'b starts']);
    expect(queue.size).toBe(0);
  });

  it('keeps every job after a store failure, rejects their callers, and runs them again on retry', async () => {
    const queue = new MutationQueue();
    const locked = { code: 'storage_locked', message: 'The store is busy.' };
    let attempts = 0;
    const runs: string[] = [];
    const a = queue.enqueue('a', async () => {
      attempts += 1;
      runs.push('a');
      if (attempts === 1) throw locked;
      return 'A';
    });
    const b = queue.enqueue('b', async () => {
      runs.push('b');
      return 'B';
    });
    await expect(a).rejects.toBe(locked);
    await expect(b).rejects.toBe(locked);
    // A job added while the queue holds the failure joins it; its caller hears at once.
    await expect(queue.enqueue('c', async () => (runs.push('c'), 'C'))).rejects.toBe(locked);
    expect(queue.size).toBe(3);
    await expect(queue.flush()).rejects.toBe(locked);

    await queue.retry();
    expect(runs).toEqual(['a', 'a', 'b', 'c']);
    expect(queue.size).toBe(0);
  });

  it('removes only the job whose failure is not a store failure', async () => {
    const queue = new MutationQueue();
    const refusal = { code: 'invalid_expression', message: 'Write one polynomial definition.' };
    const a = queue.enqueue('a', async () => {
      throw refusal;
    });
    const b = queue.enqueue('b', async () => 'B');
    await expect(a).rejects.toBe(refusal);
    await expect(b).resolves.toBe('B');
    expect(queue.failed).toBe(false);
  });
});

// A fake service for one notebook: it keeps the revision, answers commands
// with admissions and can be told to fail the next calls.
function fakeService() {
  let revision = 1;
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const failures: unknown[] = [];
  let draft = { id: 'd0', text: '' };
  const summary = () => ({ id: 'n1', title: 'Untitled investigation', revision, updatedAt: `2024-01-0${revision}` });
  const view = () => ({ notebook: summary(), draft, draftExpression: draft.text, history: [], messages: [] });
  const invoke = vi.fn(async (name: string, given: object = {}) => {
    const args = given as Record<string, unknown>;
    calls.push({ name, args });
    if (name === 'open_notebook') return view();
    if (name === 'list_notebooks') return [summary()];
    if (name === 'global_tutor_activity') return null;
    if (failures.length > 0) throw failures.shift();
    if (args.expectedRevision !== revision) throw { code: 'revision_conflict', message: 'The notebook changed.' };
    const base = revision;
    revision += 1;
    const changes: Record<string, unknown> = {};
    if (name === 'save_expression_draft') {
      draft = { id: `d${revision}`, text: String((args.payload as Record<string, unknown>).expression) };
      changes.draft = draft;
    }
    return { kind: 'notebookMutation', notebook: summary(), baseRevision: base, changes };
  });
  return {
    invoke,
    calls,
    failures,
    bumpRevision: () => {
      revision += 1;
    },
    commandCalls: (name: string) => calls.filter((call) => call.name === name),
  };
}

async function openedController(service: ReturnType<typeof fakeService>) {
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  return controller;
}

describe('notebook commands', () => {
  it('answers a stale revision by re-reading and resending with a new command id, at most twice', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    const conflict = { code: 'revision_conflict', message: 'The notebook changed.' };
    service.failures.push(conflict, conflict, conflict);
    await expect(controller.mutate('rename_notebook', { title: 'A' })).rejects.toBe(conflict);
    const sent = service.commandCalls('rename_notebook');
    expect(sent).toHaveLength(3);
    expect(new Set(sent.map((call) => call.args.commandId)).size).toBe(3);
    expect(service.commandCalls('open_notebook')).toHaveLength(3);
    expect(controller.error).toBe('The notebook changed.');
  });

  it('resends after one conflict with the re-read revision and merges the answer', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    service.bumpRevision();
    await controller.mutate('undo_edit', {});
    const sent = service.commandCalls('undo_edit');
    expect(sent.map((call) => call.args.expectedRevision)).toEqual([1, 2]);
    expect(controller.view?.notebook.revision).toBe(3);
  });

  it('re-reads the notebook once when an answer cannot be merged into the held view', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    const reads = service.commandCalls('open_notebook').length;
    const original = service.invoke.getMockImplementation()!;
    service.invoke.mockImplementationOnce(async (name, args) => {
      const answer = (await original(name, args)) as Record<string, unknown>;
      // Another window moved the notebook on between this command and its answer.
      service.bumpRevision();
      return { ...answer, baseRevision: 5, notebook: { ...(answer.notebook as object), revision: 6 } } as never;
    });
    await controller.mutate('rename_notebook', { title: 'A' });
    expect(service.commandCalls('open_notebook').length - reads).toBe(1);
    expect(controller.view?.notebook.revision).toBe(3);
  });

  it('keeps a command that met a store failure and sends it again with the same command id', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    service.failures.push({ code: 'storage_locked', message: 'The store is busy.' });
    await expect(controller.mutate('rename_notebook', { title: 'A' })).rejects.toMatchObject({ code: 'storage_locked' });
    expect(controller.saving).toBe(true);
    await controller.retryPending();
    const sent = service.commandCalls('rename_notebook');
    expect(sent).toHaveLength(2);
    expect(sent[1].args.commandId).toBe(sent[0].args.commandId);
    expect(sent[1].args).toEqual(sent[0].args);
    expect(controller.saving).toBe(false);
  });
});

describe('draft autosave', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('saves typing once after the pause, and later typing joins a save that has not started', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    controller.editExpression('x');
    controller.editExpression('x^');
    controller.editExpression('x^2');
    await vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS - 1);
    expect(service.commandCalls('save_expression_draft')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    await vi.runAllTimersAsync();
    const saves = service.commandCalls('save_expression_draft');
    expect(saves).toHaveLength(1);
    expect(saves[0].args.payload).toMatchObject({ expression: 'x^2', intent: 'user-edit', baseDraftId: 'd0' });
    expect(controller.draft('n1', 'expression')).toMatchObject({ text: 'x^2', dirty: false, baseDraftId: 'd2' });

    // A slow command holds the queue: the next save waits behind it and
    // takes the text typed meanwhile.
    const slow = deferred();
    const original = service.invoke.getMockImplementation()!;
    service.invoke.mockImplementationOnce(async (name, args) => {
      await slow.promise;
      return original(name, args);
    });
    const renamed = controller.mutate('rename_notebook', { title: 'B' });
    controller.editExpression('x^2+1');
    await vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS);
    controller.editExpression('x^2+1-c');
    await vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS);
    expect(controller.queue.size).toBe(2);
    slow.resolve(undefined);
    await renamed;
    await vi.runAllTimersAsync();
    const later = service.commandCalls('save_expression_draft').slice(1);
    expect(later.map((call) => (call.args.payload as Record<string, unknown>).expression)).toEqual(['x^2+1-c']);
    expect(controller.draft('n1', 'expression')).toMatchObject({ text: 'x^2+1-c', dirty: false });
  });

  it('detaches the draft from its ink by saving it first, then again as typed', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    controller.editExpression('x^2 = 4');
    await controller.detachDraft('n1');
    const saves = service.commandCalls('save_expression_draft').map((call) => call.args.payload as Record<string, unknown>);
    expect(saves.map((payload) => [payload.expression, payload.intent])).toEqual([
      ['x^2 = 4', 'user-edit'],
      ['x^2 = 4', 'detach'],
    ]);
  });

  it('keeps the typed text and marks the draft when its save fails', async () => {
    const service = fakeService();
    const controller = await openedController(service);
    service.failures.push({ code: 'storage_unwritable', message: 'The notebook store cannot be written.' });
    controller.editExpression('x + 1');
    await vi.runAllTimersAsync();
    expect(controller.draft('n1', 'expression')).toMatchObject({
      text: 'x + 1',
      dirty: true,
      error: 'The notebook store cannot be written.',
    });
    expect(controller.error).toBeNull();
    await controller.retryPending();
    expect(controller.draft('n1', 'expression')).toMatchObject({ text: 'x + 1', dirty: false, error: null });
  });
});

describe('view patches', () => {
  type Pair = [string, (controller: NotebookController) => void, (controller: NotebookController) => unknown, string, Record<string, unknown>];
  const patch = { lens: 'model' };
  it.each<Pair>([
    ['an item’s working view', (c) => c.editView('n1', 'working', 'i1', patch), (c) => c.pendingView('n1', 'working', 'i1'), 'set_math_view', { itemId: 'i1', lens: 'model' }],
    ['a working draft', (c) => c.editView('n1', 'working', 'i1', { workingDraft: 'x = 2' }), (c) => c.pendingView('n1', 'working', 'i1'), 'set_math_view', { itemId: 'i1', workingDraft: 'x = 2' }],
    ['an argument’s view', (c) => c.editView('n1', 'logic', 'p1', patch), (c) => c.pendingView('n1', 'logic', 'p1'), 'set_logic_view', { proofId: 'p1' }],
    ['the geometry view', (c) => c.editView('n1', 'geometry', null, patch), (c) => c.pendingView('n1', 'geometry', null), 'set_geometry_view', {}],
    ['a data item’s view', (c) => c.editView('n1', 'data', 'i1', patch), (c) => c.pendingView('n1', 'data', 'i1'), 'set_data_view', { itemId: 'i1' }],
    ['the data editor’s draft', (c) => c.editView('n1', 'data', null, patch), (c) => c.pendingView('n1', 'data', null), 'set_data_view', {}],
    ['a probability item’s view', (c) => c.editView('n1', 'probability', 'i1', patch), (c) => c.pendingView('n1', 'probability', 'i1'), 'set_probability_view', { itemId: 'i1' }],
    ['a counting item’s view', (c) => c.editView('n1', 'counting', 'i1', patch), (c) => c.pendingView('n1', 'counting', 'i1'), 'set_counting_view', { itemId: 'i1' }],
    ['a Numbers item’s view', (c) => c.editView('n1', 'integer', 'i1', patch), (c) => c.pendingView('n1', 'integer', 'i1'), 'set_integer_view', { itemId: 'i1' }],
    ['a sequence’s view', (c) => c.editView('n1', 'sequence', 'i1', patch), (c) => c.pendingView('n1', 'sequence', 'i1'), 'set_sequence_view', { itemId: 'i1' }],
  ])('waits with %s and sends it with its own command', async (_, edit, pending, command, sent) => {
    const service = fakeService();
    const controller = await openedController(service);
    edit(controller);
    expect(pending(controller)).toMatchObject('workingDraft' in sent ? { workingDraft: 'x = 2' } : patch);
    await controller.flushPending();
    const calls = service.commandCalls(command);
    expect(calls).toHaveLength(1);
    const payload = calls[0].args.payload as Record<string, unknown>;
    expect(payload).toMatchObject(sent);
    // Only a domain's own items are named; the editor's draft and the
    // shared views name none.
    if (!('itemId' in sent)) expect(payload).not.toHaveProperty('itemId');
    expect(pending(controller)).toBeNull();
  });
});
