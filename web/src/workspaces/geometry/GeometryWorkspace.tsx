// The workspace of a construction: its drawing, its objects with their
// exact values, its inputs, its working, its connections and its branch.
import type { NotebookController } from '../../notebook/controller/controller';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';

export interface GeometryWorkspaceProps {
  controller: NotebookController;
  notebookId: string;
  document: MathDocumentView;
  items: readonly ItemSummary[];
  constructionId: string;
}

export function GeometryWorkspace(_props: GeometryWorkspaceProps) {
  return null;
}
