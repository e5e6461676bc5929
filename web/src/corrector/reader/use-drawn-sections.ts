// A long chapter is drawn first around where it opens, then outwards a few
// sections at a time, so the first screen comes at once. A scroll to a block
// not drawn yet draws everything first and follows once it is.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import type { ChapterRecord } from '../library/model';
import type { ChapterIndex } from './chapter-index';

// Sections drawn either side of the opening one at first, then added on
// each side every few milliseconds.
export const SECTIONS_DRAWN_FIRST = 4;
export const SECTIONS_DRAWN_EACH_TIME = 6;
export const SECTIONS_DRAWN_EVERY_MS = 30;

// An id as it stands inside a quoted attribute selector.
const quoted = (id: string) => id.replace(/["\\]/g, '\\$&');

export function elementOf(root: HTMLElement | null, chapter: ChapterRecord, ordem: Map<string, number>, blockId: string): HTMLElement | null {
  if (!root) return null;
  // A block drawn inside another (an aside, a covered range) is found at the
  // nearest block before it that is drawn.
  for (let at = ordem.get(blockId) ?? -1; at >= 0; at -= 1) {
    const element = root.querySelector<HTMLElement>(`[data-block="${quoted(chapter.blocos[at].id)}"]`);
    if (element) return element;
  }
  return null;
}

export function useDrawnSections(
  scroller: RefObject<HTMLElement>,
  chapter: ChapterRecord,
  index: ChapterIndex,
  sectionOf: Map<string, number>,
  sectionCount: number,
  opening: number,
) {
  const [drawnFrom, setDrawnFrom] = useState(() => Math.max(0, opening - SECTIONS_DRAWN_FIRST));
  const [drawnTo, setDrawnTo] = useState(() => Math.min(sectionCount - 1, opening + SECTIONS_DRAWN_FIRST));
  const allDrawn = drawnFrom === 0 && drawnTo === sectionCount - 1;
  useEffect(() => {
    if (allDrawn) return undefined;
    const timer = setTimeout(() => {
      setDrawnFrom((from) => Math.max(0, from - SECTIONS_DRAWN_EACH_TIME));
      setDrawnTo((to) => Math.min(sectionCount - 1, to + SECTIONS_DRAWN_EACH_TIME));
    }, SECTIONS_DRAWN_EVERY_MS);
    return () => clearTimeout(timer);
  }, [allDrawn, drawnFrom, drawnTo, sectionCount]);
  const pendingScroll = useRef<{ block: string; where: ScrollLogicalPosition } | null>(null);
  // Read by the scroll below, which stays one function while sections are added.
  const drawnRange = useRef({ from: drawnFrom, to: drawnTo });
  drawnRange.current = { from: drawnFrom, to: drawnTo };

  const scrollTo = useCallback(
    (blockId: string, where: ScrollLogicalPosition = 'start') => {
      const section = sectionOf.get(blockId) ?? 0;
      if (section < drawnRange.current.from || section > drawnRange.current.to) {
        // Everything is drawn first; the scroll follows once it is.
        pendingScroll.current = { block: blockId, where };
        setDrawnFrom(0);
        setDrawnTo(sectionCount - 1);
        return;
      }
      elementOf(scroller.current, chapter, index.ordem, blockId)?.scrollIntoView?.({ block: where });
    },
    [chapter, index, sectionOf, sectionCount],
  );
  useLayoutEffect(() => {
    const pending = pendingScroll.current;
    if (pending === null || !allDrawn) return;
    pendingScroll.current = null;
    elementOf(scroller.current, chapter, index.ordem, pending.block)?.scrollIntoView?.({ block: pending.where });
  }, [allDrawn, chapter, index]);
  return { drawnFrom, drawnTo, scrollTo };
}
