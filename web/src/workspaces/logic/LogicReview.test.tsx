import { describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import { button, click, enter, labelled, mount, until, unavailable } from '../../notebook/testing/page';
import { LogicReview } from './LogicReview';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { InNotebook } from '../../notebook/testing/notebook';

// A pending batch b1 of three drafted lines; the third does not read. A
// notebook `withoutDocument` has accepted nothing yet; `draftText` is the
// expression draft.
function reviewService({ withoutDocument = false, draftText = '' } = {}) {
  const calls: RecordedCall[] = [];
  const summary = { id: 'n1', title: 'Logic', revision: 1, updatedAt: '2024-01-01' };
  const view = {
    notebook: summary,
    messages: [],
    history: [],
    mathReviewBatchId: 'b1',
    draft: draftText ? { id: 'd1', text: draftText } : null,
    mathDocument: withoutDocument
      ? null
      : { document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] }, items: [], nextItemCursor: null, selectedItemId: null },
  };
  const row = (index: number, text: string, reads: boolean) => ({
    index,
    text,
    meaning: reads ? { kind: 'logic-v1' } : null,
    notation: reads ? text : null,
    diagnostic: reads ? null : { code: 'parse_error', message: 'This formula does not read.' },
  });
  let drafts = 1;
  let batches = 1;
  let draft = draftText ? { id: 'd1', text: draftText } : null;
  let batch = { batchId: 'b1', draftVersionId: draft?.id ?? null };
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
        return view;
      case 'list_notebooks':
        return [summary];
      case 'global_tutor_activity':
      case 'provider_status':
        return null;
      // A saved draft is a new draft version; a prepared review a new batch of it.
      case 'save_expression_draft': {
        draft = { id: `d${++drafts}`, text: String((args.payload as { expression: string }).expression) };
        return { kind: 'notebookMutation', notebook: summary, baseRevision: 1, changes: { draft } };
      }
      case 'prepare_math_items':
        batch = { batchId: `b${++batches}`, draftVersionId: draft?.id ?? null };
        return { kind: 'notebookMutation', notebook: summary, baseRevision: 1, changes: { mathReviewBatchId: batch.batchId } };
      case 'review_math_items': {
        const texts = (args.choices as { text: string }[]).map((choice) => choice.text);
        return { ...batch, baseDocumentId: withoutDocument ? null : 'doc-1', items: [row(0, texts[0] ?? 'P', true), row(1, texts[1] ?? 'P -> Q', true), row(2, texts[2] ?? 'Q(', false)] };
      }
    }
    return { kind: 'notebookMutation', notebook: summary, baseRevision: 1, changes: {} };
  };
  return {
    ...recordingService(respond, calls),
  };
}

async function openReview(draftText = '') {
  const service = reviewService({ draftText });
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  return { service, controller, page: await mount(<Review controller={controller} />) };
}

function Review({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
  return (
    <InNotebook controller={controller}>
      <LogicReview />
    </InNotebook>
  );
}

describe('the logic review', () => {
  it('reviews under the signature, defaults the roles of an argument, and accepts only the reading it showed', async () => {
    const service = reviewService();
    const controller = new NotebookController({ invoke: service.invoke, newId: () => 'id' });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Review controller={controller} />);
    enter(labelled(page, 'Name'), 'P');
    enter(labelled(page, 'Arity'), '0');
    await click(page, 'Review');
    await until('the rows', () => page.querySelectorAll('.logic-review-rows .logic-signature').length === 3);
    expect(service.calls('review_math_items')[0]).toMatchObject({ batchId: 'b1', family: 'logic-v1', choices: [] });
    expect([1, 2, 3].map((n) => labelled(page, `Role of formula ${n}`).value)).toEqual(['premise', 'goal', 'keepText']);

    // A corrected text must be read again before it is accepted.
    enter(labelled(page, 'Formula 3'), 'Q');
    await click(page, 'Accept');
    expect(page.querySelector('[role="alert"]')?.textContent).toBe('The reading changed. Review it before accepting.');
    expect(service.calls('accept_math_items')).toEqual([]);

    await click(page, 'Review');
    await until('the second review', () => service.calls('review_math_items').length === 2);
    expect(service.calls('review_math_items')[1].choices).toEqual([{ text: 'P' }, { text: 'P -> Q' }, { text: 'Q' }]);
    await until('the rows again', () => unavailable(button(page, 'Accept')) === false);
    await click(page, 'Accept');
    await until('the accept', () => service.calls('accept_math_items').length === 1);
    expect(service.calls('accept_math_items')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      batchId: 'b1',
      family: 'logic-v1',
      signature: [{ id: expect.any(String), name: 'P', role: 'predicate', arity: 0 }],
      argument: true,
      choices: [
        { mode: 'premise', text: 'P' },
        { mode: 'goal', text: 'P -> Q' },
        { mode: 'keepText', text: 'Q' },
      ],
    });
  });

  it('declares the symbols the draft uses, after those already declared, and reviews under them', async () => {
    const { service, page } = await openReview('∀x (P(x) → Q(x))\nP(c)\nQ(c)');
    enter(labelled(page, 'Name'), 'Q');
    enter(labelled(page, 'Arity'), '2');
    await click(page, 'Declare the symbols the draft uses');
    expect([...page.querySelectorAll<HTMLInputElement>('.logic-signature-list input[type="text"]')].map((input) => input.value)).toEqual(['Q', '2', 'P', '1', 'c', '0']);
    await click(page, 'Review');
    await until('the review', () => service.calls('review_math_items').length === 1);
    expect(service.calls('review_math_items')[0].signature).toEqual([
      { id: expect.any(String), name: 'Q', role: 'predicate', arity: 2 },
      { id: expect.any(String), name: 'P', role: 'predicate', arity: 1 },
      { id: expect.any(String), name: 'c', role: 'constant', arity: 0 },
    ]);

    await click(page, 'Declare the symbols the draft uses');
    expect(page.querySelector('[role="alert"]')?.textContent).toBe('The draft uses no symbol that is not declared yet.');
  });

  it('accepts the first items of a notebook, which has no document yet', async () => {
    const service = reviewService({ withoutDocument: true });
    const controller = new NotebookController({ invoke: service.invoke, newId: () => 'id' });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Review controller={controller} />);
    enter(labelled(page, 'Name'), 'P');
    enter(labelled(page, 'Arity'), '0');
    await click(page, 'Review');
    await until('the rows', () => unavailable(button(page, 'Accept')) === false);
    await click(page, 'Accept');
    await until('the accept', () => service.calls('accept_math_items').length === 1);
    expect(service.calls('accept_math_items')[0].payload).toMatchObject({ baseDocumentId: null, batchId: 'b1', argument: true });
  });

  it('reviews a new batch of the draft once the draft changed, or when asked to, and clears it once accepted', async () => {
    const { service, controller, page } = await openReview('P\nP -> Q\nQ(');
    enter(labelled(page, 'Name'), 'P');
    enter(labelled(page, 'Arity'), '0');
    await click(page, 'Review');
    await until('the rows', () => unavailable(button(page, 'Accept')) === false);
    expect(service.calls('prepare_math_items')).toEqual([]);

    act(() => controller.editExpression('P\nP -> Q\nQ'));
    await until('the stale review', () => page.textContent?.includes('The text or document changed. Review the current material again.') === true);
    expect(unavailable(button(page, 'Accept'))).toBe(true);
    await click(page, 'Review');
    await until('the new batch', () => service.calls('review_math_items').length === 2);
    expect(service.calls('prepare_math_items')[0].payload).toEqual({ draftVersionId: 'd2', baseDocumentId: 'doc-1' });
    expect(service.calls('review_math_items')[1]).toMatchObject({ batchId: 'b2', choices: [] });
    await until('the fresh rows', () => unavailable(button(page, 'Accept')) === false);
    expect(page.textContent).not.toContain('The text or document changed.');

    await click(page, 'Review the current draft again');
    await until('a batch on request', () => service.calls('review_math_items').length === 3);
    expect(service.calls('review_math_items')[2]).toMatchObject({ batchId: 'b3' });

    // Accepted, the batch is used up and nothing of it is offered again.
    await until('the third review', () => unavailable(button(page, 'Accept')) === false);
    await click(page, 'Accept');
    await until('the review cleared', () => page.querySelector('.logic-review-rows') === null);
    expect(service.calls('accept_math_items')[0].payload).toMatchObject({ batchId: 'b3' });
  });
});
