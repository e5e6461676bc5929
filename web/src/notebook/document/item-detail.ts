// An item's detail read with `read_math_item`; a newer read replaces an
// older one.
import type { NotebookController } from '../controller/controller';
import { useLatestRead } from '../latest-read';
import { readItemDetail, type ItemDetail } from './types';

export interface ItemDetailRead {
  key: string;
  detail: ItemDetail | null;
  failure: string | null;
}

// Null while the read runs, and when there is no version to read. The read
// is repeated when the document changes, whose id is part of the key.
export function useItemDetail(
  controller: NotebookController,
  notebookId: string,
  versionId: string | null,
  documentId: string | null,
): ItemDetailRead | null {
  const read = useLatestRead(versionId === null ? null : `${notebookId}:${versionId}:${documentId}`, async () =>
    readItemDetail(await controller.call('read_math_item', { notebookId, versionId })),
  );
  return read ? { key: read.key, detail: read.value, failure: read.failure } : null;
}
