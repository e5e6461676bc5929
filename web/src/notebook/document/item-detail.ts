// An item's detail read with `read_math_item`; a newer read replaces an
// older one.
import type { NotebookController } from '../controller/controller';
import { useLatestRead, type LatestRead } from '../latest-read';
import { readItemDetail, type ItemDetail } from './types';

// Null while the read runs, and when there is no version to read. The read
// is repeated when the document changes, whose id is part of the key.
export function useItemDetail(
  controller: NotebookController,
  notebookId: string,
  versionId: string | null,
  documentId: string | null,
): LatestRead<ItemDetail | null> | null {
  return useLatestRead(versionId === null ? null : `${notebookId}:${versionId}:${documentId}`, async () =>
    // Read only under a key, which there is only with a version.
    readItemDetail(await controller.call('read_math_item', { notebookId, versionId: versionId! })),
  );
}
