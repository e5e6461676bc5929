// The document commands that more than one panel sends.
import type { EditPayload } from '../../bridge';
import { mathReviewWords as words } from '../../texts/notebook-words';
import type { NotebookController } from '../controller/controller';
import type { NotebookView } from '../controller/view';
import { parseRational, sameRational } from '../rational';
import { readMathDocument, type ItemContext, type ItemRef } from './types';

export function documentIdOf(view: NotebookView | null): string | null {
  return readMathDocument(view?.mathDocument)?.document.id ?? null;
}

// Prepares a review of the saved expression draft (replacing `replaceItem`
// when given). The drafts are saved first so the batch names the text the
// student sees; an answer that opens no review is a failure.
export async function prepareReview(controller: NotebookController, notebookId: string, replaceItem?: ItemRef): Promise<void> {
  await controller.flushDrafts(notebookId);
  const before = controller.viewOf(notebookId);
  const payload: EditPayload<'prepare_math_items'> = {
    draftVersionId: before?.draft?.id ?? null,
    baseDocumentId: documentIdOf(before),
  };
  if (replaceItem) payload.replaceItem = replaceItem;
  await prepareItems(controller, notebookId, payload);
}

// Sends `prepare_math_items` (of the draft, or of page passages); an answer
// that opens no new review is a failure.
export async function prepareItems(controller: NotebookController, notebookId: string, payload: EditPayload<'prepare_math_items'>): Promise<void> {
  const before = controller.viewOf(notebookId);
  const answer = (await controller.mutateFor(notebookId, 'prepare_math_items', payload, true)) as NotebookView | null;
  const after = answer && typeof answer === 'object' && 'mathReviewBatchId' in answer ? answer : controller.viewOf(notebookId);
  const batchId = after?.mathReviewBatchId ?? null;
  if (!batchId || batchId === before?.mathReviewBatchId) throw words.reviewCouldNotBePrepared;
}

// Saves the item's text as the expression draft, cut loose from any ink,
// and opens a review that replaces the item.
export async function editItem(controller: NotebookController, notebookId: string, item: ItemRef, text: string): Promise<void> {
  await controller.flushDrafts(notebookId);
  await controller.mutateFor(notebookId, 'save_expression_draft', { expression: text, intent: 'detach' }, true);
  await prepareReview(controller, notebookId, item);
}

export function setMathContext(
  controller: NotebookController,
  notebookId: string,
  item: ItemRef,
  contextVersionId: string | null,
  changes: Record<string, unknown>,
): Promise<unknown> {
  const view = controller.viewOf(notebookId);
  return controller.mutateFor(notebookId, 'set_math_context', {
    item,
    baseDocumentId: documentIdOf(view),
    contextVersionId,
    ...changes,
  }, true);
}

// The values typed into the given fields, read into the context's form.
export function readGivenValues(
  context: ItemContext,
  fields: Record<string, string>,
  evaluationField: string,
): { ok: true; givenValues: ItemContext['givenValues']; evaluationArgument: ItemContext['evaluationArgument'] } | { ok: false; error: string } {
  const givenValues: ItemContext['givenValues'] = [];
  for (const [symbolId, text] of Object.entries(fields)) {
    if (text.trim() === '') continue;
    const parsed = parseRational(text);
    if (!parsed.ok) return { ok: false, error: parsed.error };
    const stored = context.givenValues.find((entry) => entry.symbolId === symbolId);
    const sources = stored && sameRational(stored.value, parsed.value) ? (stored.sources ?? []) : [];
    givenValues.push({ symbolId, value: parsed.value, sources });
  }
  let evaluationArgument: ItemContext['evaluationArgument'] = null;
  if (evaluationField.trim() !== '') {
    const parsed = parseRational(evaluationField);
    if (!parsed.ok) return { ok: false, error: parsed.error };
    const stored = context.evaluationArgument;
    evaluationArgument = { value: parsed.value, sources: stored && sameRational(stored.value, parsed.value) ? (stored.sources ?? []) : [] };
  }
  return { ok: true, givenValues, evaluationArgument };
}
