// A tracked computation of the service, one at a time: each run gets a new
// request id, a new run and leaving cancel the running one, and an answer
// that a newer run superseded is dropped (null).
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../texts/errors';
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

// A workspace's operations under its profile, one running per channel (a
// graph, a table, the chosen operation): a new request cancels the
// running one of its channel, and leaving cancels them all. An answer that
// a newer request superseded is dropped (null).
export function useOperationRunner(controller: NotebookController, notebookId: string, profile: string) {
  const running = useRef(new Map<string, { requestId: string; count: number }>());
  const counter = useRef(0);
  const cancel = useCallback(
    (requestId: string) => void controller.call('cancel_math_operation', { notebookId, requestId }).catch(() => {}),
    [controller, notebookId],
  );
  const run = useCallback(
    async (channel: string, request: Record<string, unknown>): Promise<{ answer: unknown } | null> => {
      const previous = running.current.get(channel);
      if (previous) cancel(previous.requestId);
      const requestId = newUuid();
      const count = ++counter.current;
      running.current.set(channel, { requestId, count });
      const latest = () => running.current.get(channel)?.count === count;
      try {
        const answer = await controller.call('run_math_operation', { notebookId, requestId, profile, ...request });
        return latest() ? { answer } : null;
      } catch (refusal) {
        if (latest()) throw refusal;
        return null;
      } finally {
        if (latest()) running.current.delete(channel);
      }
    },
    [controller, notebookId, profile, cancel],
  );
  useEffect(
    () => () => {
      for (const { requestId } of running.current.values()) cancel(requestId);
      running.current.clear();
    },
    [cancel],
  );
  return run;
}

// What one channel of a workspace last answered, for the item version and
// the request it was computed for.
export interface ChannelResult {
  versionId: string;
  request: Record<string, unknown>;
  result: unknown;
  failure: string | null;
}

// The operations of one item's workspace by channel, each answer kept with
// its request: what is shown belongs to the item version on show, and a
// shown result can be kept in Working by running its request once more as a
// working step.
export function useChannelResults(controller: NotebookController, notebookId: string, profile: string, versionId: string) {
  const run = useOperationRunner(controller, notebookId, profile);
  const [shown, setShown] = useState<Record<string, ChannelResult>>({});
  // Raised by `clear`: an answer to a request sent before is not shown.
  const cleared = useRef(new Map<string, number>());
  const show = useCallback(
    (channel: string, entry: Omit<ChannelResult, 'versionId'>) => setShown((before) => ({ ...before, [channel]: { versionId, ...entry } })),
    [versionId],
  );
  const calculate = useCallback(
    async (channel: string, request: Record<string, unknown>) => {
      const generation = cleared.current.get(channel) ?? 0;
      const still = () => (cleared.current.get(channel) ?? 0) === generation;
      try {
        const ran = await run(channel, request);
        if (ran && still()) show(channel, { request, result: isRecord(ran.answer) ? ran.answer.result : null, failure: null });
      } catch (refusal) {
        if (still()) show(channel, { request, result: null, failure: errorText(refusal) });
      }
    },
    [run, show],
  );
  // What a channel shows goes, and so does the answer it waits for.
  const clear = useCallback((channel: string) => {
    cleared.current.set(channel, (cleared.current.get(channel) ?? 0) + 1);
    setShown(({ [channel]: _gone, ...rest }) => rest);
  }, []);
  const current = (channel: string): ChannelResult | null => (shown[channel]?.versionId === versionId ? shown[channel] : null);
  const keep = async (channel: string, baseDocumentId: string) => {
    const entry = current(channel);
    if (!entry?.result) return;
    await controller.flushDrafts(notebookId);
    await controller.mutateFor(notebookId, 'append_working_step', { baseDocumentId, profile, ...entry.request }, true);
  };
  const refuse = useCallback((channel: string, failure: string) => show(channel, { request: {}, result: null, failure }), [show]);
  return { calculate, current, keep, refuse, clear };
}
