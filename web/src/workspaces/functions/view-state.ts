// The geometry view state as the function panels see it: what the service
// stored, with the patches not yet sent laid over it. Each member is sent
// whole, since the service replaces a stored member whole.
import type { NotebookController } from '../../notebook/controller/controller';
import { isRecord } from '../../notebook/service-values';
import { draftFits } from '../../workspace-parts/plane';

export function geometryViewState(controller: NotebookController, notebookId: string): Record<string, unknown> {
  const document = controller.viewOf(notebookId)?.mathDocument as Record<string, unknown> | null | undefined;
  const geometry = isRecord(document?.geometry) ? document.geometry : null;
  const stored = isRecord(geometry?.viewState) ? geometry.viewState : {};
  return { ...stored, ...(controller.pendingView(notebookId, 'geometry', null) ?? {}) };
}

// Keeps one member of the view state; answers false when it is too large to
// keep, and then sends nothing.
export function keepViewMember(controller: NotebookController, notebookId: string, member: string, value: unknown): boolean {
  if (!draftFits(value)) return false;
  controller.editView(notebookId, 'geometry', null, { [member]: value });
  return true;
}
