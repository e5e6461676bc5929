// The tab's end of the desk: a corrector running in a frame of the live
// session tells the desk where it is, how far it is scrolled, what the
// student selects and that the student is writing, and goes back or
// restores its scroll when the desk asks. The screens report the rest
// through the shell's `tabReports`.
import { useEffect, useRef, type RefObject } from 'react';
import type { PageIndex } from '../page-index';
import type { Place } from '../place';
import { tabLink, type TabLink } from './desk-messages';
import { TabReporter } from './tab-reports';

// A restored scroll is applied at these moments, as the screen fills in.
export const SCROLL_RESTORE_AT_MS = [60, 400, 1200] as const;
// The scroll position is told once it has been still this long.
export const SCROLL_TOLD_AFTER_MS = 300;

// Both halves of a tab's end: the link and what the screens report through it.
export interface DeskTabEnd {
  link: TabLink;
  reports: TabReporter;
}

export function deskTabEnd(tab: string, view: Window = window): DeskTabEnd {
  const link = tabLink(tab, view);
  return { link, reports: new TabReporter(link) };
}

// What the student is doing counts as writing: typing into a field, or the
// pen or finger on a drawing surface.
function isWriting(event: Event): boolean {
  if (event.type === 'input') return true;
  const target = event.target as Element | null;
  return typeof target?.closest === 'function' && target.closest('svg, canvas') !== null;
}

export function useDeskTabLink(
  end: DeskTabEnd | null,
  place: Place,
  ready: boolean,
  goBack: () => void,
  scroller: RefObject<HTMLElement>,
  pages: PageIndex,
): void {
  const link = end?.link ?? null;
  const reports = end?.reports ?? null;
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
      } else reports?.hear(type, data);
    });
    return () => {
      stop();
      timers.forEach(clearTimeout);
    };
  }, [link, reports, scroller]);

  // What the student selects, and that the student is writing.
  useEffect(() => {
    if (reports === null) return undefined;
    const onSelection = () => reports.pointed('selection', String(document.getSelection?.() ?? ''));
    const onWriting = (event: Event) => {
      if (isWriting(event)) reports.working();
    };
    document.addEventListener('selectionchange', onSelection);
    document.addEventListener('input', onWriting, true);
    document.addEventListener('pointerdown', onWriting, true);
    return () => {
      document.removeEventListener('selectionchange', onSelection);
      document.removeEventListener('input', onWriting, true);
      document.removeEventListener('pointerdown', onWriting, true);
    };
  }, [reports]);

  // A listing of the pages that differs from the one before means a marking
  // changed, here or elsewhere.
  useEffect(() => {
    if (reports === null) return undefined;
    let before: string | null = null;
    return pages.subscribe(() => {
      if (!pages.loaded) return;
      const now = JSON.stringify(pages.pages);
      if (before !== null && now !== before) reports.changed();
      before = now;
    });
  }, [reports, pages]);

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
    reports?.askLit();
  }, [link, reports, ready]);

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
