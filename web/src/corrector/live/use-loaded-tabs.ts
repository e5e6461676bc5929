// Which of the desk's tabs are loaded: those kept (the active one and the
// recent ones), and one more, preloaded once every loaded tab has drawn. A
// tab that is let go draws again when it comes back.
import { useEffect, useMemo, useRef, useState } from 'react';
import { EMPTY_DESK, loadedTabs, nextToPreload, recentWith, type Desk } from './desk';

// Once every loaded tab has drawn, the next one is loaded after this pause.
export const PRELOAD_AFTER_MS = 600;

export function useLoadedTabs(desk: Desk | null) {
  const [recent, setRecent] = useState<string[]>([]);
  const [drawn, setDrawn] = useState<ReadonlySet<string>>(() => new Set());
  const drawnRef = useRef(drawn);
  drawnRef.current = drawn;
  const [preloaded, setPreloaded] = useState<string | null>(null);
  useEffect(() => {
    if (desk?.active) setRecent((list) => (list[0] === desk.active ? list : recentWith(list, desk.active)));
  }, [desk?.active]);


  const kept = useMemo(() => loadedTabs(desk ?? EMPTY_DESK, recent), [desk, recent]);
  const loaded = useMemo(() => {
    if (preloaded === null || kept.has(preloaded) || !desk?.tabs.some((tab) => tab.id === preloaded)) return kept;
    return new Set([...kept, preloaded]);
  }, [kept, preloaded, desk]);
  // A tab that is let go draws again when it comes back.
  useEffect(() => {
    setDrawn((set) => ([...set].every((id) => loaded.has(id)) ? set : new Set([...set].filter((id) => loaded.has(id)))));
  }, [loaded]);
  // Once every kept tab has drawn, the next one is loaded a moment later.
  useEffect(() => {
    if (desk === null || [...loaded].some((id) => !drawn.has(id))) return undefined;
    // One tab ahead at a time: the next after those kept, not one after another.
    const next = nextToPreload(desk, kept);
    if (next === null || next === preloaded) return undefined;
    const timer = setTimeout(() => setPreloaded(next), PRELOAD_AFTER_MS);
    return () => clearTimeout(timer);
  }, [desk, kept, loaded, drawn, preloaded]);
  return { kept, loaded, drawn, setDrawn, drawnRef };
}
