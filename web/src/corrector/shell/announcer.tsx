// The corrector's one polite live region. It is mounted once, with the root,
// and only its text changes: a region mounted together with its text is
// announced unreliably, so screens never mount their own for what changes
// under the student's hands (a mark while typing, a line kept, a page gone).
import { useEffect, useState, type ReactNode } from 'react';

type Listener = (said: ReactNode) => void;

const listeners = new Set<Listener>();

// Says `said` through the live region; without a root mounted, nothing.
export function announce(said: ReactNode): void {
  for (const listener of listeners) listener(said);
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
