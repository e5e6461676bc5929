// The whole notebook workspace, as the notebook page lays it out, for tests
// that drive the stage and the companion together; and the stage alone,
// mounted on a fake service.
import { useRef, useSyncExternalStore } from 'react';
import { WorkspaceLayoutProvider, useWorkspaceLayout } from '../../frame/workspace-layout';
import type { Invoke } from '../../bridge';
import { NotebookController } from '../controller/controller';
import type { NotebookView } from '../controller/view';
import { DocumentStage } from '../document/DocumentStage';
import { Workspace, type WorkspaceHandle } from '../Workspace';
import { InNotebook } from './notebook';
import { mount } from './page';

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

// Notebook n1 opened from a fake service and its document stage mounted.
export async function mountStage(service: { invoke: (name: string, args?: object) => Promise<unknown> }) {
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke as Invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared((await service.invoke('open_notebook', { notebookId: 'n1' })) as NotebookView);
  controller.setCurrent('n1');
  return { controller, page: await mount(<StagePage controller={controller} />) };
}
