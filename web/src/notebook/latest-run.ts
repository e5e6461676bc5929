// A tracked computation of the service, one at a time: each run gets a new
// request id, a new run and leaving cancel the running one, and an answer
// that a newer run superseded is dropped (null).
import { useCallback, useEffect, useRef } from 'react';
import { newUuid } from '../bridge/ids';
import type { NotebookController } from './controller/controller';

// The computations that run one at a time under a request id.
export type TrackedCommand = 'run_math_operation' | 'check_logic_proof' | 'save_logic_model';
import { isRecord } from './service-values';

export function useLatestRun(controller: NotebookController, notebookId: string) {
  const running = useRef<string | null>(null);
  const cancel = useCallback(() => {
    const requestId = running.current;
    running.current = null;
    if (requestId) void controller.call('cancel_math_operation', { notebookId, requestId }).catch(() => {});
  }, [controller, notebookId]);
  useEffect(() => cancel, [cancel]);
  const run = useCallback(
    async (command: TrackedCommand, args: Record<string, unknown>): Promise<Record<string, unknown> | null> => {
      cancel();
      const requestId = newUuid();
      running.current = requestId;
      try {
        const answer = await controller.call(command, { notebookId, requestId, ...args });
        return running.current === requestId && isRecord(answer) ? answer : null;
      } finally {
        if (running.current === requestId) running.current = null;
      }
    },
    [controller, notebookId, cancel],
  );
  return { run, cancel };
}
