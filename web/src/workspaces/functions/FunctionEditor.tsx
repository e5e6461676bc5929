// The function editor: name, input, pieces, domain, codomain and givens,
// reviewed by the service and accepted once the review has been shown.
import type { NotebookController } from '../../notebook/controller/controller';
import type { ItemRef, MathDocumentView } from '../../notebook/document/types';
import type { FunctionDraft } from './model';

export interface FunctionEditorProps {
  controller: NotebookController;
  notebookId: string;
  document: MathDocumentView;
  // What the editor starts from when no draft is stored.
  start: FunctionDraft;
  // The scalar item studied as a function (its sources are kept).
  sourceItem?: ItemRef | null;
  // The function item version the accepted specification replaces.
  replaceItem?: ItemRef | null;
  onDone: () => void;
}

export function FunctionEditor(_props: FunctionEditorProps) {
  return null;
}
