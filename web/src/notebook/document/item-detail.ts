// An item's detail read with `read_math_item`; a newer read replaces an
// older one.
import { useEffect, useRef, useState } from 'react';
import { errorText } from '../../texts/errors';
import type { NotebookController } from '../controller/controller';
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
  const [state, setState] = useState<ItemDetailRead | null>(null);
  const key = `${versionId}:${documentId}`;
  const latest = useRef(key);
  latest.current = key;
  useEffect(() => {
    if (versionId === null) return;
    controller.call('read_math_item', { notebookId, versionId }).then(
      (answer) => {
        if (latest.current === key) setState({ key, detail: readItemDetail(answer), failure: null });
      },
      (refusal) => {
        if (latest.current === key) setState({ key, detail: null, failure: errorText(refusal) });
      },
    );
  }, [controller, notebookId, versionId, key]);
  return versionId !== null && state?.key === key ? state : null;
}
