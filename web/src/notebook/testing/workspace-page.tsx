// The whole notebook workspace, as the notebook page lays it out, for tests
// that drive the stage and the companion together; and the stage alone.
import { useRef, useSyncExternalStore } from 'react';
import { WorkspaceLayoutProvider, useWorkspaceLayout } from '../../frame/workspace-layout';
import type { NotebookController } from '../controller/controller';
import { DocumentStage } from '../document/DocumentStage';
import { Workspace, type WorkspaceHandle } from '../Workspace';
import { InNotebook } from './notebook';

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
