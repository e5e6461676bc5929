// The corrector's one polite live region. It is mounted once, with the root,
// and only its text changes: a region mounted together with its text is
// announced unreliably, so screens never mount their own for what changes
// under the student's hands (a mark while typing, a line kept, a page gone).
import { Fragment, useEffect, useState, type ReactNode } from 'react';

type Listener = (said: ReactNode) => void;

const listeners = new Set<Listener>();

// What was said in the current task, said together once it ends: two
// announcements of one change (a mark and the note it brings) would else
// leave only the last in the region.
let batch: ReactNode[] = [];

// Says `said` through the live region; without a root mounted, nothing.
export function announce(said: ReactNode): void {
  batch.push(said);
  if (batch.length > 1) return;
  queueMicrotask(() => {
    const parts = batch;
    batch = [];
    const content = parts.length === 1 ? parts[0] : parts.map((part, at) => <Fragment key={at}>{at > 0 ? ' ' : null}{part}</Fragment>);
    for (const listener of listeners) listener(content);
  });
}

// Says `text` whenever it changes to another sentence: for a note that a
// screen shows as a result of what the student did.
export function useAnnounced(text: string | null): void {
  useEffect(() => {
    if (text !== null) announce(text);
  }, [text]);
}

export function Announcer() {
  const [said, setSaid] = useState<{ content: ReactNode; count: number }>({ content: null, count: 0 });
  useEffect(() => {
    const listener: Listener = (content) => setSaid((last) => ({ content, count: last.count + 1 }));
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }, []);
  // The same words twice in a row are still a change of text, so that they
  // are said again: every other announcement ends in a no-break space.
  return (
    <div className="visually-hidden" role="status" aria-live="polite" aria-atomic="true" data-announcer="">
      {said.content}
      {said.count % 2 === 1 ? '\u00a0' : null}
    </div>
  );
}
