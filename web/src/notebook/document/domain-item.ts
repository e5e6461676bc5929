// What the Numbers and sequence workspaces and editors read alike: the
// item as `read_math_item` answers it, its view in the domain's view state
// with the patches not yet sent laid over it, and an editor's stored review
// draft.
import type { NotebookController } from '../controller/controller';
import { useLatestRead, type LatestRead } from '../latest-read';
import { isRecord } from '../service-values';
import type { DomainViewState, ItemSummary } from './types';

export function useDomainItem<T>(
  controller: NotebookController,
  notebookId: string,
  item: ItemSummary,
  documentId: string,
  readItem: (answer: unknown) => T | null,
): LatestRead<T | null> | null {
  const versionId = item.versionId;
  return useLatestRead(`${notebookId}:${versionId}:${documentId}`, async () => readItem(await controller.call('read_math_item', { notebookId, versionId })));
}

// The item's view as stored, with what waits to be sent over it; `area` is
// the controller's patch area of the item ("integer:<itemId>").
export function domainItemView(controller: NotebookController, notebookId: string, state: DomainViewState, itemId: string, area: string): Record<string, unknown> {
  const pending = controller.pendingView(notebookId, area)?.itemView;
  return { ...(state.items[itemId] ?? {}), ...(isRecord(pending) ? pending : {}) };
}

// The review draft an editor left, read once with the domain's view read.
export function useStoredReviewDraft<T>(
  controller: NotebookController,
  notebookId: string,
  command: 'read_integer_view' | 'read_sequence_view',
  readDraft: (value: unknown) => T | null,
): LatestRead<T | null> | null {
  return useLatestRead(`${notebookId}:${command}`, async () => {
    const view = await controller.call(command, { notebookId });
    return readDraft(isRecord(view) ? view.reviewDraft : null);
  });
}
