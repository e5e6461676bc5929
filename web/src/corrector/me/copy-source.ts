// The copy the restore screen reads: a file the student chose, or a copy the
// program was opened with (the shell has already received it under an id).
// The restore place holds no fields, so the source waits here until the
// screen takes it.
import { useEffect, useRef } from 'react';
import { listenCopyOpened, type CommandAnswer, type Unlisten } from '../../bridge';
import type { Invoke } from '../shell';
import type { Destination } from '../place';

export type CopySource = { kind: 'file'; file: File } | { kind: 'opened'; id: string; name: string };

let waiting: CopySource | null = null;

export function setCopyToRestore(source: CopySource | null): void {
  waiting = source;
}

export const copyToRestore = (): CopySource | null => waiting;

// An answer of `copy_opened`: {id, name}, both texts, or nothing.
export function openedCopyOf(answer: CommandAnswer<'copy_opened'>): CopySource | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { id, name } = answer;
  return typeof id === 'string' && id !== '' && typeof name === 'string' ? { kind: 'opened', id, name } : null;
}

export type ListenCopyOpened = (handler: () => void) => Promise<Unlisten>;

export const listenCopies: ListenCopyOpened = (handler) => listenCopyOpened(() => handler());

// Once the store is ready and someone is signed in, and again whenever the
// shell announces a copy opened with the program, asks for the copy and
// goes to restore it. Failures are ignored: the copy stays with the shell.
export function useOpenedCopies(
  active: boolean,
  invoke: Invoke,
  listen: ListenCopyOpened,
  go_to: (destination: Destination) => void,
): void {
  const go = useRef(go_to);
  go.current = go_to;
  useEffect(() => {
    if (!active) return undefined;
    let alive = true;
    // An answer is never dropped, even after the effect is left: the shell
    // hands each opened copy out once.
    const ask = () => {
      invoke('copy_opened').then(
        (answer) => {
          const copy = openedCopyOf(answer);
          if (!copy) return;
          setCopyToRestore(copy);
          go.current({ screen: 'restore' });
        },
        () => {},
      );
    };
    ask();
    let unlisten: Unlisten | null = null;
    void listen(ask).then((stop) => {
      if (alive) unlisten = stop;
      else stop();
    });
    return () => {
      alive = false;
      unlisten?.();
    };
  }, [active, invoke, listen]);
}
