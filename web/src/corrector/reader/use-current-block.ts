// The current block of the reader: the first one in the band of the text
// that is watched, starting at the block the reader opens at.
import { useEffect, useState, type RefObject } from 'react';
import type { ChapterIndex } from './chapter-index';

// The band in which the current block is looked for: from 10 % below the top
// to 60 % above the bottom of the text.
export const CURRENT_BAND = '-10% 0px -60% 0px';
// The class of the sections the text is drawn in.
const SECTION_CLASS = 'rd-section';

export function useCurrentBlock(scroller: RefObject<HTMLElement>, index: ChapterIndex, wide: boolean, opening: string | null) {
  const [current, setCurrent] = useState<string | null>(opening);
  useEffect(() => {
    const root = scroller.current;
    if (!root || typeof IntersectionObserver === 'undefined' || typeof MutationObserver === 'undefined') return undefined;
    // The one observer watches the text's sections, and the blocks of those
    // that stand in the band: a long chapter has thousands of blocks, and
    // the browser works out where every watched element stands at each
    // frame of a scroll.
    const visible = new Set<string>();
    const inBand = new Set<Element>();
    const blocksOf = (section: Element) => section.querySelectorAll<HTMLElement>('[data-block]');
    const seen = new IntersectionObserver(
      (entries) => {
        for (const one of entries) {
          const target = one.target as HTMLElement;
          if (target.classList.contains(SECTION_CLASS)) {
            if (one.isIntersecting) {
              inBand.add(target);
              blocksOf(target).forEach((element) => seen.observe(element));
            } else {
              inBand.delete(target);
              blocksOf(target).forEach((element) => {
                seen.unobserve(element);
                visible.delete(element.dataset.block!);
              });
            }
            continue;
          }
          const id = target.dataset.block;
          if (id === undefined) continue;
          if (one.isIntersecting) visible.add(id);
          else visible.delete(id);
        }
        let best: string | null = null;
        for (const id of visible) {
          if (best === null || (index.ordem.get(id) ?? 0) < (index.ordem.get(best) ?? 0)) best = id;
        }
        if (best !== null) setCurrent(best);
      },
      { root, rootMargin: CURRENT_BAND },
    );
    // What is drawn since (sections added, a range opened, an aside
    // unfolded) is watched as it comes: a new section, and new blocks of a
    // section in the band (a section that comes into the band has its
    // blocks watched then).
    const watch = (node: Node) => {
      if (!(node instanceof HTMLElement)) return;
      if (node.classList.contains(SECTION_CLASS)) {
        seen.observe(node);
        return;
      }
      const section = node.closest(`.${SECTION_CLASS}`);
      if (section === null) {
        node.querySelectorAll(`.${SECTION_CLASS}`).forEach((element) => seen.observe(element));
        return;
      }
      if (!inBand.has(section)) return;
      if (node.dataset.block !== undefined) seen.observe(node);
      node.querySelectorAll('[data-block]').forEach((element) => seen.observe(element));
    };
    watch(root);
    const drawn = new MutationObserver((records) => {
      for (const record of records) record.addedNodes.forEach(watch);
    });
    drawn.observe(root, { childList: true, subtree: true });
    return () => {
      drawn.disconnect();
      seen.disconnect();
    };
    // A change of layout draws the text in another column.
  }, [index, wide]);
  return current;
}
