// The workspace of one function item: its domain, exact range and
// injectivity, a table of exact values, the graph the service samples, and
// the operations evaluate, inverse and level roots, each kept in Working on
// request.
import type { NotebookController } from '../../notebook/controller/controller';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';

export interface FunctionWorkspaceProps {
  controller: NotebookController;
  notebookId: string;
  document: MathDocumentView;
  // The selected item of kind "functionSpec".
  item: ItemSummary;
}

export function FunctionWorkspace(_props: FunctionWorkspaceProps) {
  return null;
}
