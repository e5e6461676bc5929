// The rows of a marked page as a desk tab reports them: in page order, each
// read once its mark has been revealed, with its text, mark and note.
import type { TextSegments } from '../../math/marked';
import type { TabRow } from '../live/tab-reports';
import type { ExerciseRows } from './rows';

const plain = (segments: TextSegments): string => segments.map((part) => ('math' in part ? `$${part.math}$` : part.text)).join('');

export function tabRowsOf(exercises: readonly ExerciseRows[], revealed: number | null): TabRow[] {
  return exercises
    .flatMap((exercise) => exercise.rows)
    .sort((a, b) => a.position - b.position)
    .map((row) => {
      const entry: TabRow = { state: revealed === null || row.position < revealed ? 'read' : 'unread', text: row.text, mark: row.kind };
      if (row.note) entry.note = plain(row.note);
      return entry;
    });
}
