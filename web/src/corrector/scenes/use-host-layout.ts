// The width of a scene's host and the layout it calls for, followed as the
// host is resized.
import { useEffect, useState, type RefObject } from 'react';
import { layoutMode, type LayoutMode } from './timeline';

export function useHostLayout(host: RefObject<HTMLElement>) {
  const [width, setWidth] = useState(640);
  const [mode, setMode] = useState<LayoutMode>('roomy');
  useEffect(() => {
    const element = host.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      const measured = Math.round(entry.contentRect.width);
      setWidth(measured);
      setMode((was) => layoutMode(measured, was));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [host]);
  return { width, mode };
}
