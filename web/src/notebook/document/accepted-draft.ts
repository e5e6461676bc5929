// The draft version the document's accepted review was made from, read
// once per accepted review: the notebook view names the review, not its
// draft.
import type { NotebookController } from '../controller/controller';
import { useLatestRead } from '../latest-read';
import { readMathDocument, readReviewBatch } from './types';

// Null without a document or an accepted review, for a review of page
// passages, while the read runs and when it fails.
export function useAcceptedDraftId(controller: NotebookController, notebookId: string): string | null {
  const batchId = readMathDocument(controller.viewOf(notebookId)?.mathDocument)?.document.reviewBatchId ?? null;
  const read = useLatestRead(batchId === null ? null : `${notebookId}:${batchId}`, async () =>
    readReviewBatch(await controller.call('review_math_items', { notebookId, batchId })),
  );
  return read?.value?.draftVersionId ?? null;
}
