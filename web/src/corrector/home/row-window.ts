// A long list draws only the rows near the view. The rows keep their places:
// the list is padded above and below by the height of the rows not drawn, so
// its height, its scroll position and the scroll bar stay those of the whole
// list. Heights are measured as rows are drawn; a row never drawn counts as
// the average of those measured.
//
// A row with the focus stays drawn with its neighbours wherever the list is
// scrolled, so that the keys go on from it to the next row and back; a row
// that gets the focus is scrolled into view by the browser, and the window
// follows the scroll. The keys that bring the focus into the list from
// before it land on its first row, from after it on its last, as they would
// if every row were drawn.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type FocusEvent, type RefObject } from 'react';
import { flushSync } from 'react-dom';

// The height a row is taken to have before any is measured (the row's own
// height and the gap after it).
export const ROW_PITCH_GUESS_PX = 82;
// Drawn beyond the view on each side, so that a quick scroll finds rows.
const OVERSCAN_PX = 600;
// Drawn before the view is known.
const FIRST_DRAWN_ROWS = 24;

// The top of every row and, last, the height of the whole list, from the
// pitch of each row (its height and the gap after it).
function rowOffsets(pitches: readonly number[]): number[] {
  const offsets = new Array<number>(pitches.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < pitches.length; i += 1) offsets[i + 1] = offsets[i] + pitches[i];
  return offsets;
}

// The first row whose bottom lies below `y`.
function rowAt(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

interface RowRange {
  start: number;
  end: number;
}

// The rows that meet the band from `top` to `bottom` (list coordinates).
function rowsInBand(offsets: readonly number[], top: number, bottom: number): RowRange {
  const count = offsets.length - 1;
  if (count === 0 || bottom <= 0 || top >= offsets[count]) return { start: 0, end: 0 };
  const start = rowAt(offsets, Math.max(0, top));
  const end = Math.min(count, rowAt(offsets, bottom) + 1);
  return { start, end };
}

// The nearest ancestor that scrolls vertically, or the window.
function scrollerOf(element: Element): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

// The part of the list on screen, in list coordinates; null when the
// browser lays nothing out.
function viewOf(list: HTMLElement, scroller: HTMLElement | null, overscan: number): { top: number; bottom: number } | null {
  const box = scroller?.getBoundingClientRect();
  const top = Math.max(0, box?.top ?? 0);
  const bottom = Math.min(window.innerHeight, box?.bottom ?? window.innerHeight);
  if (bottom <= top) return null;
  const listTop = list.getBoundingClientRect().top;
  return { top: top - listTop - overscan, bottom: bottom - listTop + overscan };
}

export interface DrawnRow {
  index: number;
  // Set on a row drawn outside the window (the focused one and its
  // neighbours): it stands where it would in the whole list.
  style?: CSSProperties;
}

export interface RowWindow {
  listRef: RefObject<HTMLUListElement>;
  rows: DrawnRow[];
  listStyle: CSSProperties;
  onFocus(event: FocusEvent<HTMLElement>): void;
  onBlur(event: FocusEvent<HTMLElement>): void;
  onPointerDown(): void;
}

// Calls `changed` whenever a row of the list changes size, the rows drawn
// later included.
function watchRowSizes(list: HTMLElement, changed: () => void): () => void {
  if (typeof ResizeObserver === 'undefined') return () => {};
  const resized = new ResizeObserver(changed);
  const watched = new Set<Element>();
  const watch = () => {
    for (const item of list.children) {
      if (watched.has(item)) continue;
      watched.add(item);
      resized.observe(item);
    }
    for (const item of watched) {
      if (item.parentElement === list) continue;
      watched.delete(item);
      resized.unobserve(item);
    }
  };
  watch();
  const drawn = new MutationObserver(watch);
  drawn.observe(list, { childList: true });
  return () => {
    drawn.disconnect();
    resized.disconnect();
  };
}

const sameRange = (a: RowRange, b: RowRange) => a.start === b.start && a.end === b.end;

// `keys` name the rows in order; a height is remembered by key.
export function useRowWindow(keys: readonly string[]): RowWindow {
  const listRef = useRef<HTMLUListElement>(null);
  const heights = useRef(new Map<string, number>());
  const [measured, setMeasured] = useState(0);
  const [range, setRange] = useState<RowRange>({ start: 0, end: Math.min(keys.length, FIRST_DRAWN_ROWS) });
  const [focused, setFocused] = useState<string | null>(null);
  // The row the focus is moved to once it is drawn.
  const moveFocus = useRef<string | null>(null);
  // A pointer pressed in the list: the focus that follows is not the keys'.
  const pointing = useRef(false);

  // The element the list scrolls in (null: the window), found once drawn.
  const scroller = useRef<HTMLElement | null>(null);

  // `measured` counts the measurements that changed a height.
  const offsets = useMemo(() => {
    let sum = 0;
    let count = 0;
    for (const height of heights.current.values()) {
      sum += height;
      count += 1;
    }
    const guess = count > 0 ? sum / count : ROW_PITCH_GUESS_PX;
    return rowOffsets(keys.map((key) => heights.current.get(key) ?? guess));
  }, [keys, measured]);

  // The window as it stands for this list, clamped to its rows.
  const start = Math.min(range.start, keys.length);
  const end = Math.min(Math.max(range.end, start), keys.length);
  const focusedAt = focused === null ? -1 : keys.indexOf(focused);

  const rows: DrawnRow[] = [];
  const outside = (index: number): DrawnRow => ({
    index,
    style: { position: 'absolute', top: offsets[index], left: 0, right: 0 },
  });
  const kept = focusedAt < 0 ? [] : [focusedAt - 1, focusedAt, focusedAt + 1].filter((i) => i >= 0 && i < keys.length);
  for (const index of kept) if (index < start) rows.push(outside(index));
  for (let index = start; index < end; index += 1) rows.push({ index });
  for (const index of kept) if (index >= end) rows.push(outside(index));

  const total = offsets[keys.length];
  const listStyle: CSSProperties = {
    position: 'relative',
    paddingTop: offsets[start],
    paddingBottom: total - offsets[end],
  };

  // The latest offsets, for the scroll handler.
  const latest = useRef(offsets);
  latest.current = offsets;

  const follow = useCallback(() => {
    const list = listRef.current;
    if (list === null) return;
    const view = viewOf(list, scroller.current, OVERSCAN_PX);
    if (view === null) return;
    const next = rowsInBand(latest.current, view.top, view.bottom);
    setRange((current) => (sameRange(current, next) ? current : next));
  }, []);

  // Measures the rows drawn in the flow of the list; a changed height moves
  // the rows below it.
  const measure = useCallback(() => {
    const list = listRef.current;
    if (list === null) return;
    const gap = parseFloat(getComputedStyle(list).rowGap) || 0;
    let changed = false;
    for (const item of list.children) {
      const key = (item as HTMLElement).dataset.rowKey;
      if (key === undefined || (item as HTMLElement).style.position === 'absolute') continue;
      const height = item.getBoundingClientRect().height;
      if (height <= 0) continue;
      const pitch = height + gap;
      if (Math.abs((heights.current.get(key) ?? 0) - pitch) < 0.5) continue;
      heights.current.set(key, pitch);
      changed = true;
    }
    if (changed) setMeasured((count) => count + 1);
  }, []);

  // After every draw: measure what was drawn, then fit the window to the view.
  useLayoutEffect(() => {
    measure();
    follow();
    // A focused row taken away (by a filter) leaves without a blur.
    if (focused !== null && moveFocus.current === null && !listRef.current?.contains(document.activeElement)) setFocused(null);
    const key = moveFocus.current;
    if (key === null) return;
    moveFocus.current = null;
    for (const item of listRef.current?.children ?? []) {
      if ((item as HTMLElement).dataset.rowKey === key) item.querySelector<HTMLElement>('button, [tabindex]')?.focus();
    }
  });

  // A row grows or shrinks after it is drawn (its line typeset, its
  // thumbnail read); the scroller moves; the window is resized.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return undefined;
    scroller.current = scrollerOf(list);
    const target: HTMLElement | Window = scroller.current ?? window;
    // The rows scrolled into view are drawn before the frame that shows them.
    const onScroll = () => flushSync(follow);
    // A key pressed after a pointer that brought no focus moves the focus.
    const unpoint = () => {
      pointing.current = false;
    };
    target.addEventListener('scroll', onScroll, { passive: true });
    window.addEventListener('resize', onScroll);
    document.addEventListener('keydown', unpoint, true);
    const stopWatching = watchRowSizes(list, measure);
    follow();
    return () => {
      stopWatching();
      target.removeEventListener('scroll', onScroll);
      window.removeEventListener('resize', onScroll);
      document.removeEventListener('keydown', unpoint, true);
    };
  }, [follow, measure]);

  const keyOfEvent = (event: FocusEvent<HTMLElement>): string | null => {
    const item = (event.target as Element).closest?.('[data-row-key]');
    return item instanceof HTMLElement && item.parentElement === listRef.current ? (item.dataset.rowKey ?? null) : null;
  };
  const latestKeys = useRef(keys);
  latestKeys.current = keys;
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const key = keyOfEvent(event);
    const byPointer = pointing.current;
    pointing.current = false;
    const list = listRef.current;
    const from = event.relatedTarget;
    const all = latestKeys.current;
    if (key !== null && !byPointer && list !== null && from instanceof Node && !list.contains(from) && all.length > 0) {
      const before = (from.compareDocumentPosition(list) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
      const end = before ? all[0] : all[all.length - 1];
      if (end !== key) {
        moveFocus.current = end;
        setFocused(end);
        return;
      }
    }
    setFocused(key);
  }, []);
  const onPointerDown = useCallback(() => {
    pointing.current = true;
  }, []);
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    const next = event.relatedTarget;
    if (next instanceof Node && listRef.current?.contains(next)) return;
    setFocused(null);
  }, []);

  return { listRef, rows, listStyle, onFocus, onBlur, onPointerDown };
}
