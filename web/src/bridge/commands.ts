// The one way the front end talks to the native back end.
import type { CommandAnswer, Invoke } from './command-map';
import { resolveTransport, type BridgeTransport, type Unlisten } from './transport';

export type { Unlisten } from './transport';

export const PROGRESS_EVENT = 'kelvra-progress';
export const CLOSE_REQUESTED_EVENT = 'kelvra-close-requested';
export const COPY_OPENED_EVENT = 'kelvra-copy-opened';

let cached: BridgeTransport | null | undefined;

function transport(): BridgeTransport | null {
  if (cached === undefined) cached = resolveTransport();
  return cached;
}

// Replaces the transport (tests), or with no argument looks it up again.
export function setTransportForTesting(next?: BridgeTransport | null): void {
  cached = next;
}

// True when the page runs inside the application's shell.
export function inShell(): boolean {
  return transport() !== null;
}

// True when no shell bridge is reachable (a plain browser).
export function withoutBridge(): boolean {
  return transport() === null;
}

// Calls a named command with its one argument object, wrapped as {args}.
// A failure rejects with the back end's error record. The answer is taken
// to be the shape the command map gives it.
export const invokeCommand: Invoke = (name, ...given) => {
  const bridge = transport();
  if (!bridge) return Promise.reject(new Error(`No shell to run ${name}.`));
  const [args = {}] = given;
  return bridge.invoke(name, { args }) as Promise<CommandAnswer<typeof name>>;
};

function listenTo(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  const bridge = transport();
  if (!bridge) return Promise.resolve(() => {});
  return bridge.listen(event, handler);
}

// Service events; the handler receives each event object.
export function listenProgress<E = Record<string, unknown>>(handler: (event: E) => void): Promise<Unlisten> {
  return listenTo(PROGRESS_EVENT, (payload) => handler(payload as E));
}

export interface ShellEvent<P = unknown> {
  event: string;
  payload: P;
}

// The handler receives the shell's event object (its payload is null).
export function listenCloseRequested(handler: (event: ShellEvent<null>) => void): Promise<Unlisten> {
  return listenTo(CLOSE_REQUESTED_EVENT, (payload) =>
    handler({ event: CLOSE_REQUESTED_EVENT, payload: (payload ?? null) as null }),
  );
}

export interface CopyOpened {
  id: string;
  name: string;
}

export function listenCopyOpened(handler: (copy: CopyOpened) => void): Promise<Unlisten> {
  return listenTo(COPY_OPENED_EVENT, (payload) => handler(payload as CopyOpened));
}
