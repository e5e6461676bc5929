// Reading a saved guide, and opening and leaving it in the stage.
import { useCallback, useRef } from 'react';
import type { WorkspaceLayoutController } from '../../frame/workspace-layout';
import type { NotebookController } from '../controller/controller';
import { useLatestRead, type LatestRead } from '../latest-read';
import type { GuidePosition, GuideRecord } from './guide';
import type { MathStage } from './use-math-stage';

// Null without a guide to read; a read of another guide replaces this one.
export function useGuideRecord(
  controller: NotebookController,
  notebookId: string,
  guideId: string | null,
): LatestRead<GuideRecord> | null {
  return useLatestRead(guideId === null ? null : `${notebookId}:${guideId}`, () =>
    controller.readGuide(notebookId, guideId as string),
  );
}

export interface GuideNavigation {
  open: (guideId: string, stepId?: string | null) => Promise<void>;
  close: (position: GuidePosition) => Promise<void>;
}

// Opening a guide leaves the parameter where the student let go of it and
// brings the whole layout back from a focused panel; leaving it gives the
// focus back to whatever opened it.
export function useGuideNavigation(
  controller: NotebookController,
  stage: MathStage,
  layout: WorkspaceLayoutController,
): GuideNavigation {
  const opener = useRef<HTMLElement | null>(null);
  const open = useCallback(
    async (guideId: string, stepId: string | null = null) => {
      opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      stage.stopAnimation();
      await stage.keepPending();
      if (await controller.openGuide(guideId, stepId)) await layout.returnToLayout();
    },
    [controller, stage, layout],
  );
  const close = useCallback(
    async (position: GuidePosition) => {
      await controller.setGuideView({ ...position, open: false });
      const target = opener.current;
      opener.current = null;
      requestAnimationFrame(() => {
        if (target?.isConnected) target.focus();
      });
    },
    [controller],
  );
  return { open, close };
}
