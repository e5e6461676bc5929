// The text of one passage of a saved reading, read when it is named.
import type { NotebookController } from '../controller/controller';
import { useLatestRead } from '../latest-read';
import { isRecord } from '../service-values';
import { codePointSlice, type PagePassage } from './passages';

export function usePassageText(controller: NotebookController, notebookId: string, passage: PagePassage | null): string | null {
  const read = useLatestRead(passage === null ? null : `${notebookId}:${passage.readingVersionId}:${passage.start}:${passage.end}`, async () => {
    const answer = await controller.call('read_page_reading', { notebookId, readingId: passage?.readingVersionId });
    const text = isRecord(answer) && typeof answer.text === 'string' ? answer.text : '';
    return passage ? codePointSlice(text, passage.start, passage.end) : '';
  });
  return read?.value ?? null;
}
