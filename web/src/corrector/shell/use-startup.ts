// How the store opened: the start-up answer, asked for once and again on a
// retry, the platform it names, and how long the program took to open.
import { useCallback, useEffect, useRef, useState } from 'react';
import { onComputer, setDeviceKind } from '../../texts/device';
import type { Invoke } from '../shell';

const PHONE_PLATFORMS: ReadonlySet<string> = new Set(['ios', 'android']);

export interface StartAnswer {
  status?: unknown;
  error?: { code?: unknown; message?: unknown } | null;
  platform?: unknown;
  debug?: unknown;
  startedAtMs?: unknown;
}

const record = (value: unknown): Record<string, unknown> =>
  typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};

function blockedBy(failure: unknown): StartAnswer {
  const { code, message } = record(failure);
  return { status: 'blocked', error: { code: code ?? null, message: message ?? (failure instanceof Error ? failure.message : null) } };
}

export function useStartup(invoke: Invoke, now: () => number) {
  const [startup, setStartup] = useState<StartAnswer | null>(null);
  const [retrying, setRetrying] = useState(false);
  const [openedInSeconds, setOpenedInSeconds] = useState<number | null>(null);
  const [platform, setPlatform] = useState({ desktop: false, phone: false });
  const openedTimed = useRef(false);

  const applyStartup = useCallback(
    (answer: StartAnswer) => {
      setStartup(answer);
      // A failed start-up names no platform; the device stays as it was.
      if (typeof answer.platform === 'string') {
        setDeviceKind(answer.platform, Math.min(window.screen?.width ?? 0, window.screen?.height ?? 0));
        setPlatform({ desktop: onComputer(), phone: PHONE_PLATFORMS.has(answer.platform) });
      }
      if (!openedTimed.current && typeof answer.startedAtMs === 'number') {
        openedTimed.current = true;
        setOpenedInSeconds(Math.max(0, now() - answer.startedAtMs) / 1000);
      }
    },
    [now],
  );

  useEffect(() => {
    let alive = true;
    invoke('startup_status').then(
      (answer) => alive && applyStartup(record(answer)),
      (failure) => alive && applyStartup(blockedBy(failure)),
    );
    return () => {
      alive = false;
    };
  }, [invoke, applyStartup]);

  const retry = () => {
    setRetrying(true);
    invoke('retry_open_store')
      .then((answer) => applyStartup(record(answer)))
      .catch(() => {
        // Nothing changes: the button can be pressed again.
      })
      .finally(() => setRetrying(false));
  };

  return { startup, retrying, openedInSeconds, platform, retry };
}
