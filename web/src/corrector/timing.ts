// Timing marks the timing runs read (performance marks); a browser without
// user timing records nothing and loses nothing.
import { useEffect, useRef } from 'react';

const canMark = () => typeof performance !== 'undefined' && typeof performance.mark === 'function';

// A timing mark for the timing runs, at once.
export function markNow(name: string): void {
  if (canMark()) performance.mark(name);
}

// A timing mark once what React has just committed is on screen: the task
// queued from the next animation frame runs right after that frame's paint.
export function markPainted(name: string): void {
  if (!canMark()) return;
  const mark = () => performance.mark(name);
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(mark, 0));
  else mark();
}

// Marks the first paint at which `ready` holds.
export function usePaintedOnce(name: string, ready: boolean): void {
  const done = useRef(false);
  useEffect(() => {
    if (!ready || done.current) return;
    done.current = true;
    markPainted(name);
  }, [name, ready]);
}
