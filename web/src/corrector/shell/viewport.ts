// The window's width and the media preferences the layout follows.
import { useEffect, useState } from 'react';

// At this width the layout becomes wide and the column appears; at the
// second the column can stand open beside the screen.
export const WIDE_MIN_WIDTH = 900;
export const SIDE_OPEN_MIN_WIDTH = 1100;

// The width of `view`: a desk tab follows the window it is a frame of.
// A window that cannot be read stands in with this page's own.
export function useViewportWidth(view: Window = window): number {
  const widthOf = () => {
    try {
      return view.innerWidth;
    } catch {
      return window.innerWidth;
    }
  };
  const [width, setWidth] = useState(widthOf);
  useEffect(() => {
    const onResize = () => setWidth(widthOf());
    onResize();
    try {
      view.addEventListener('resize', onResize);
    } catch {
      window.addEventListener('resize', onResize);
    }
    return () => {
      try {
        view.removeEventListener('resize', onResize);
      } catch {
        // The other window is gone.
      }
      window.removeEventListener('resize', onResize);
    };
    // widthOf reads only `view`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [view]);
  return width;
}

function mediaList(query: string): MediaQueryList | null {
  try {
    return typeof window.matchMedia === 'function' ? window.matchMedia(query) : null;
  } catch {
    return null;
  }
}

export function useMedia(query: string): boolean {
  const [matches, setMatches] = useState(() => mediaList(query)?.matches ?? false);
  useEffect(() => {
    const list = mediaList(query);
    if (!list) return undefined;
    const onChange = () => setMatches(list.matches);
    onChange();
    list.addEventListener?.('change', onChange);
    return () => list.removeEventListener?.('change', onChange);
  }, [query]);
  return matches;
}
