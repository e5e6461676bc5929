// What every screen of an open notebook needs: the controller and the id of
// the notebook shown. The notebook page provides it once around the
// workspace; screens read it with useNotebook() rather than receiving it
// from their parents level by level.
import { createContext, useContext } from 'react';
import type { NotebookController } from './controller/controller';

export interface OpenNotebook {
  controller: NotebookController;
  notebookId: string;
}

const NotebookContext = createContext<OpenNotebook | null>(null);

export const NotebookProvider = NotebookContext.Provider;

export function useNotebook(): OpenNotebook {
  const notebook = useContext(NotebookContext);
  if (!notebook) throw new Error('useNotebook outside an open notebook');
  return notebook;
}
