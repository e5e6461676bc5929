import { describe, expect, it, vi } from 'vitest';
import { NotebookController } from './controller';
import { settle } from '../testing/promises';

// A fake service for one notebook with ink: its source revision, candidate
// and draft can be changed by the test, and recognition requests are numbered.
function inkService() {
  let revision = 1;
  const state = {
    source: { id: 's1', activeStrokeIds: ['k1'] },
    candidate: null as null | { id: string; sourceRevisionId: string; latex: string; status: string },
    draft: { id: 'd1', text: '', origin: { kind: 'typed' } as Record<string, unknown> },
  };
  const calls: { name: string; payload: Record<string, unknown> }[] = [];
  const summary = () => ({ id: 'n1', title: 'Ink', revision, updatedAt: '2024-01-01' });
  const view = () => ({
    notebook: summary(),
    sourceRevision: state.source,
    candidate: state.candidate,
    recognition: {},
    draft: state.draft,
    draftExpression: state.draft.text,
    history: [],
    messages: [],
  });
  const invoke = vi.fn(async (name: string, given: object = {}) => {
    const args = given as Record<string, unknown>;
    const payload = (args.payload ?? {}) as Record<string, unknown>;
    calls.push({ name, payload });
    if (name === 'open_notebook') return view();
    if (name === 'list_notebooks') return [summary()];
    if (name === 'global_tutor_activity') return null;
    if (name === 'provider_status') return { recognitionAvailable: true };
    const base = revision;
    revision += 1;
    if (name === 'recognize_source') return { requestId: `r${calls.filter((call) => call.name === name).length}` };
    if (name === 'save_expression_draft') {
      const origin =
        payload.intent === 'adopt-candidate' ? { kind: 'ink', sourceRevisionId: state.source.id, candidateId: payload.candidateId } : { kind: 'typed' };
      state.draft = { id: `d${revision}`, text: String(payload.expression), origin };
      return { kind: 'notebookMutation', notebook: summary(), baseRevision: base, changes: { draft: state.draft } };
    }
    return { kind: 'notebookMutation', notebook: summary(), baseRevision: base, changes: {} };
  });
  const sent = (name: string) => calls.filter((call) => call.name === name);
  return { invoke, state, sent };
}

async function opened(service: ReturnType<typeof inkService>) {
  const controller = new NotebookController({ invoke: service.invoke });
  await controller.readProviders();
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  return controller;
}

describe('recognition', () => {
  it('starts a request that waited for a running one only if the ink is unchanged at its end', async () => {
    const cases: [string, string, number][] = [
      ['the ink is unchanged', 's2', 2],
      ['more ink came', 's3', 1],
    ];
    for (const [what, sourceAtEnd, requests] of cases) {
      const service = inkService();
      const controller = await opened(service);
      await controller.recognize(false, 'n1');
      expect(controller.recognitionAttempt('n1')?.requestId).toBe('r1');

      service.state.source = { id: 's2', activeStrokeIds: ['k1', 'k2'] };
      await controller.refresh('n1');
      await controller.recognize(true, 'n1');
      expect(service.sent('recognize_source'), what).toHaveLength(1);

      service.state.source = { id: sourceAtEnd, activeStrokeIds: ['k1', 'k2'] };
      controller.handleEvent({ kind: 'recognitionComplete', notebookId: 'n1', requestId: 'r1' });
      await settle();
      await settle();
      expect(service.sent('recognize_source'), what).toHaveLength(requests);
    }
  });

  it('follows an attempt it did not start, from its start event to its end', async () => {
    const service = inkService();
    const controller = await opened(service);
    controller.handleEvent({ kind: 'recognitionStarted', notebookId: 'n1', requestId: 'r-other', sourceRevisionId: 's1' });
    expect(controller.recognitionAttempt('n1')).toEqual({ requestId: 'r-other', notebookId: 'n1', sourceRevisionId: 's1' });
    await controller.recognize(true, 'n1');
    expect(service.sent('recognize_source')).toHaveLength(0);
    controller.handleEvent({ kind: 'recognitionComplete', notebookId: 'n1', requestId: 'r-other' });
    await settle();
    await settle();
    expect(controller.recognitionAttempt('n1')?.requestId).toBe('r1');
    expect(service.sent('recognize_source')).toHaveLength(1);
  });

  it('skips an automatic request for ink already read or asked for', async () => {
    const service = inkService();
    const controller = await opened(service);
    await controller.recognize(false, 'n1');
    controller.handleEvent({ kind: 'recognitionComplete', notebookId: 'n1', requestId: 'r1' });
    await settle();
    await controller.recognize(false, 'n1');
    expect(service.sent('recognize_source')).toHaveLength(1);
    // Asking explicitly reads it again.
    await controller.recognize(true, 'n1');
    expect(service.sent('recognize_source')).toHaveLength(2);
  });

  it('takes a candidate by itself only when nothing was typed; after typing it waits to be loaded', async () => {
    const cases: [string, string | null, boolean][] = [
      ['nothing typed', null, true],
      ['typed after the request', 'x+1', false],
    ];
    for (const [what, typed, unasked] of cases) {
      const service = inkService();
      const controller = await opened(service);
      await controller.recognize(false, 'n1');
      if (typed !== null) controller.editExpression(typed);
      service.state.candidate = { id: 'c1', sourceRevisionId: 's1', latex: 'x^2-4', status: 'valid' };
      await controller.refresh('n1');
      const candidate = service.state.candidate;

      expect(await controller.adoptCandidate(candidate, { explicit: false }), what).toBe(unasked);
      const adoptions = () => service.sent('save_expression_draft').filter((call) => call.payload.intent === 'adopt-candidate');
      expect(adoptions(), what).toHaveLength(unasked ? 1 : 0);
      expect(controller.draft('n1', 'expression')?.text, what).toBe(unasked ? 'x^2-4' : typed);

      if (!unasked) {
        // "Load handwriting interpretation": the typed text is saved first.
        expect(await controller.adoptCandidate(candidate, { explicit: true }), what).toBe(true);
        expect(service.sent('save_expression_draft').map((call) => call.payload.intent)).toEqual(['user-edit', 'adopt-candidate']);
        expect(adoptions()[0].payload).toMatchObject({ expression: 'x^2-4', candidateId: 'c1' });
        expect(controller.draft('n1', 'expression')?.text, what).toBe('x^2-4');
      }
    }
  });
});
