// The whole notebook workspace, as the notebook page lays it out, for tests
// that drive the stage and the companion together; the stage alone, or one
// panel such as an editor, mounted on a fake service.
import { useRef, useSyncExternalStore, type ReactElement } from 'react';
import { WorkspaceLayoutProvider, useWorkspaceLayout } from '../../frame/workspace-layout';
import type { Invoke } from '../../bridge';
import { NotebookController } from '../controller/controller';
import type { NotebookView } from '../controller/view';
import { DocumentStage } from '../document/DocumentStage';
import { Workspace, type WorkspaceHandle } from '../Workspace';
import { InNotebook } from './notebook';
import { mount } from './page';
import { recordingService } from './recording-service';

export function WorkspacePage({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion);
  const layout = useWorkspaceLayout();
  const handle = useRef<WorkspaceHandle | null>(null);
  return (
    <InNotebook controller={controller}>
      <WorkspaceLayoutProvider value={layout}>
        <Workspace
          lens="graph"
          onLens={() => {}}
          layout={layout}
          handleRef={handle}
          compareOpen={false}
          onCompareOpen={() => {}}
          onUndo={() => {}}
          onRedo={() => {}}
          onOpenNotebook={() => {}}
        />
      </WorkspaceLayoutProvider>
    </InNotebook>
  );
}

// The document stage of notebook n1, drawn again whenever the controller changes.
export function StagePage({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
  return (
    <InNotebook controller={controller}>
      <DocumentStage />
    </InNotebook>
  );
}

// The controller of notebook n1, opened from a fake service.
export async function openController(service: { invoke: (name: string, args?: object) => Promise<unknown> }) {
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke as Invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared((await service.invoke('open_notebook', { notebookId: 'n1' })) as NotebookView);
  controller.setCurrent('n1');
  return controller;
}

// Notebook n1 opened from a fake service and its document stage mounted.
export async function mountStage(service: { invoke: (name: string, args?: object) => Promise<unknown> }) {
  const controller = await openController(service);
  return { controller, page: await mount(<StagePage controller={controller} />) };
}

// A panel of notebook n1 mounted by itself, such as an editor.
export async function mountInNotebook(service: { invoke: (name: string, args?: object) => Promise<unknown> }, element: ReactElement) {
  const controller = await openController(service);
  return { controller, page: await mount(<InNotebook controller={controller}>{element}</InNotebook>) };
}

// Notebook n1 holding no document yet: `answers` answers the calls it
// names, the shell's status reads answer nothing, and any other call is
// admitted as a change of the notebook.
export function blankNotebookService(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  let revision = 1;
  const summary = () => ({ id: 'n1', title: 'Notebook', revision, updatedAt: '2024-01-01' });
  return recordingService(async (name, args) => {
    if (answers[name]) return answers[name](args);
    if (name === 'open_notebook') return { notebook: summary(), messages: [], history: [], draft: { id: 'draft-1', text: '' }, mathDocument: null };
    if (name === 'list_notebooks') return [summary()];
    if (name === 'global_tutor_activity' || name === 'provider_status') return null;
    const baseRevision = revision;
    revision += 1;
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  });
}
