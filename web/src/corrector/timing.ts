// Timing marks the timing runs read (performance marks); a browser without
// user timing records nothing and loses nothing.
import { useEffect, useRef } from 'react';
import { afterPaint } from '../frame/hooks';

const canMark = () => typeof performance !== 'undefined' && typeof performance.mark === 'function';

// A timing mark for the timing runs, at once.
export function markNow(name: string): void {
  if (canMark()) performance.mark(name);
}

// A timing mark once what React has just committed is on screen.
export function markPainted(name: string): void {
  if (!canMark()) return;
  afterPaint(() => performance.mark(name));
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
