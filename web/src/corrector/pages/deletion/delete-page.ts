// Deleting a page: the store first; only then does the page leave the list
// and stop answering its practice exercise or lesson.
import { codeOf } from '../../../notebook/controller/mutation-queue';
import type { Invoke } from '../../shell';
import type { PageIndex } from '../../page-index';
import { forgetAssociations } from '../associations';

// `busy`: the page is being read and cannot go yet.
export type DeletionFailure = 'busy' | 'failed';

export async function deletePage(
  invoke: Invoke,
  pageIndex: Pick<PageIndex, 'remove'>,
  notebookId: string,
): Promise<DeletionFailure | null> {
  try {
    await invoke('delete_page', { notebookId });
  } catch (failure) {
    return codeOf(failure) === 'page_busy' ? 'busy' : 'failed';
  }
  forgetAssociations(notebookId);
  pageIndex.remove(notebookId);
  return null;
}
