// The tab's end of the desk: a corrector running in a frame of the live
// session tells the desk where it is and how far it is scrolled, and goes
// back or restores its scroll when the desk asks.
import { useEffect, useMemo, useRef, type RefObject } from 'react';
import type { Place } from '../place';
import { tabLink } from './desk-messages';

// A restored scroll is applied at these moments, as the screen fills in.
export const SCROLL_RESTORE_AT_MS = [60, 400, 1200] as const;
// The scroll position is told once it has been still this long.
export const SCROLL_TOLD_AFTER_MS = 300;

export function useDeskTabLink(
  tab: string | null,
  place: Place,
  ready: boolean,
  goBack: () => void,
  scroller: RefObject<HTMLElement>,
): void {
  const link = useMemo(() => (tab === null ? null : tabLink(tab)), [tab]);
  const back = useRef(goBack);
  back.current = goBack;

  useEffect(() => {
    if (link === null) return undefined;
    const timers: ReturnType<typeof setTimeout>[] = [];
    const stop = link.hear((type, data) => {
      if (type === 'back') back.current();
      else if (type === 'scroll' && typeof data.scroll === 'number') {
        const top = data.scroll;
        for (const at of SCROLL_RESTORE_AT_MS) {
          timers.push(setTimeout(() => scroller.current && (scroller.current.scrollTop = top), at));
        }
      }
    });
    return () => {
      stop();
      timers.forEach(clearTimeout);
    };
  }, [link, scroller]);

  useEffect(() => {
    if (link === null) return;
    const { depth: _depth, ...kept } = place;
    link.tell('place', { place: kept });
  }, [link, place]);

  const drawn = useRef(false);
  useEffect(() => {
    if (link === null || !ready || drawn.current) return;
    drawn.current = true;
    link.tell('drawn');
  }, [link, ready]);

  useEffect(() => {
    const element = scroller.current;
    if (link === null || !element) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onScroll = () => {
      clearTimeout(timer);
      timer = setTimeout(() => link.tell('scrolled', { scroll: Math.round(element.scrollTop) }), SCROLL_TOLD_AFTER_MS);
    };
    element.addEventListener('scroll', onScroll);
    return () => {
      clearTimeout(timer);
      element.removeEventListener('scroll', onScroll);
    };
  }, [link, scroller]);
}
