// "Solve it with me": a statement read from a photograph becomes a written
// page whose lines are the statement's, through the keyboard form's own way
// of keeping lines (the earlier lines as the page so far, the last one typed
// and kept), so the page is created and sent exactly as a typed page is.
import type { Invoke } from '../shell';
import { TypedPage } from '../write/typed-page';
import { notebookRevision } from '../pages/keeping';
import { readMarking } from './record';

// The new page's notebook, or null when it could not be made.
export async function solveStatement(invoke: Invoke, notation: string, lines: readonly string[]): Promise<string | null> {
  const texts = lines.filter((line) => line.trim() !== '');
  if (texts.length === 0) return null;
  const page = new TypedPage({
    invoke,
    notation: notation || undefined,
    // The statement's earlier lines stand as the page written so far.
    marking: readMarking({ notation, verdict: {}, exercises: [], rows: texts.slice(0, -1).map((text) => ({ text })) }),
    revisionOf: (notebookId) => notebookRevision(invoke, notebookId),
    // The statement is kept at once: no live check of the typed line.
    timer: { set: () => null, clear: () => undefined },
  });
  page.press({ kind: 'chunk', chunk: texts[texts.length - 1] });
  const kept = await page.keep();
  return kept.kept ? page.notebookId : null;
}
