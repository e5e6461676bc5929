// The construction editor: title, objects with their labels and
// relationships, parameters and shared givens; reviewed with the document
// id, accepted with the reviewed bindings confirmed.
import type { NotebookController } from '../../notebook/controller/controller';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import type { ConstructionDraft } from './model';

export interface ConstructionEditorProps {
  controller: NotebookController;
  notebookId: string;
  document: MathDocumentView | null;
  items: readonly ItemSummary[];
  // The draft the editor opens with (a stored construction's, or a new one).
  initial: ConstructionDraft;
  onDone: () => void;
}

export function ConstructionEditor(_props: ConstructionEditorProps) {
  return null;
}
