// An item's detail read with `read_math_item`; a newer read replaces an
// older one.
import { useRef } from 'react';
import type { NotebookController } from '../controller/controller';
import { useLatestRead, type LatestRead } from '../latest-read';
import { readItemDetail, type ItemDetail } from './types';

// Null while the read runs, and when there is no version to read. The read
// is repeated when the document changes, whose id is part of the key; while
// the same version is read again for a changed document (a step kept, a view
// chosen) its last detail stands, so that what it shows, and the field the
// student is typing in, stays on the page until the new read comes.
export function useItemDetail(
  controller: NotebookController,
  notebookId: string,
  versionId: string | null,
  documentId: string | null,
): LatestRead<ItemDetail | null> | null {
  const read = useLatestRead(versionId === null ? null : `${notebookId}:${versionId}:${documentId}`, async () =>
    // Read only under a key, which there is only with a version.
    readItemDetail(await controller.call('read_math_item', { notebookId, versionId: versionId! })),
  );
  const last = useRef<LatestRead<ItemDetail | null> | null>(null);
  if (read !== null) last.current = read;
  const version = `${notebookId}:${versionId}:`;
  const standing = last.current?.value && last.current.key.startsWith(version);
  if (read === null && versionId !== null && standing) return last.current;
  return read;
}
