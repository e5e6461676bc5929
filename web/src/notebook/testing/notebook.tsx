// Opens a notebook of the controller around a component under test, as the
// notebook page does around its workspace.
import { useMemo, type ReactNode } from 'react';
import type { NotebookController } from '../controller/controller';
import { NotebookProvider } from '../notebook-context';

export function InNotebook({ controller, notebookId = 'n1', children }: { controller: NotebookController; notebookId?: string; children: ReactNode }) {
  const notebook = useMemo(() => ({ controller, notebookId }), [controller, notebookId]);
  return <NotebookProvider value={notebook}>{children}</NotebookProvider>;
}
