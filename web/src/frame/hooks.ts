// Small behaviours the frame lends to its pages: a history of pages, a guard
// against input-method composition, a message list that follows the newest
// message unless the reader scrolled away, and work put off until what was
// just committed is on screen.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';

export type FramePage = 'desk' | 'workspace' | 'discover' | 'studio' | 'journal';

export interface History<T> {
  entries: T[];
  index: number;
}

const same = <T,>(a: T, b: T) => JSON.stringify(a) === JSON.stringify(b);

// Going to the current entry changes nothing; going elsewhere drops the
// forward entries and appends.
export function pushEntry<T>(history: History<T>, entry: T): History<T> {
  if (same(history.entries[history.index], entry)) return history;
  return { entries: [...history.entries.slice(0, history.index + 1), entry], index: history.index + 1 };
}

export function moveIndex<T>(history: History<T>, by: number): History<T> {
  const index = Math.min(history.entries.length - 1, Math.max(0, history.index + by));
  return index === history.index ? history : { ...history, index };
}

export function usePageHistory(initial: FramePage = 'desk') {
  const [history, setHistory] = useState<History<FramePage>>({ entries: [initial], index: 0 });
  return {
    page: history.entries[history.index],
    canGoBack: history.index > 0,
    canGoForward: history.index < history.entries.length - 1,
    navigate: useCallback((page: FramePage) => setHistory((current) => pushEntry(current, page)), []),
    goBack: useCallback(() => setHistory((current) => moveIndex(current, -1)), []),
    goForward: useCallback(() => setHistory((current) => moveIndex(current, 1)), []),
  };
}

// Keys pressed within this long after a composition ended still belong to it
// (some input methods send the confirming Enter right after).
export const COMPOSITION_TAIL_MS = 30;
const COMPOSING_KEY_CODE = 229;

export function useCompositionGuard() {
  const composing = useRef(false);
  const endedAt = useRef(-Infinity);
  const onCompositionStart = useCallback(() => {
    composing.current = true;
  }, []);
  const onCompositionEnd = useCallback(() => {
    composing.current = false;
    endedAt.current = performance.now();
  }, []);
  const isComposing = useCallback((event: KeyboardEvent | globalThis.KeyboardEvent) => {
    const native = 'nativeEvent' in event ? event.nativeEvent : event;
    return (
      composing.current ||
      native.isComposing ||
      native.keyCode === COMPOSING_KEY_CODE ||
      performance.now() - endedAt.current < COMPOSITION_TAIL_MS
    );
  }, []);
  return { onCompositionStart, onCompositionEnd, isComposing };
}

// The list counts as following the newest message while its bottom is this
// close to the view.
export const PINNED_DISTANCE = 48;

export function useStickToLatest(contentKey: unknown) {
  const ref = useRef<HTMLDivElement | null>(null);
  const pinned = useRef(true);
  const generation = useRef(0);
  const [showLatest, setShowLatest] = useState(false);

  const scrollToBottom = useCallback(() => {
    const element = ref.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, []);

  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const onScroll = () => {
      pinned.current = element.scrollHeight - element.scrollTop - element.clientHeight <= PINNED_DISTANCE;
      setShowLatest(!pinned.current);
    };
    element.addEventListener('scroll', onScroll);
    const observer =
      typeof MutationObserver === 'function'
        ? new MutationObserver(() => {
            if (pinned.current) requestAnimationFrame(scrollToBottom);
          })
        : null;
    observer?.observe(element, { childList: true, subtree: true, characterData: true });
    return () => {
      element.removeEventListener('scroll', onScroll);
      observer?.disconnect();
    };
  }, [scrollToBottom]);

  useEffect(() => {
    generation.current += 1;
    if (pinned.current) scrollToBottom();
  }, [contentKey, scrollToBottom]);

  const jumpToLatest = useCallback(() => {
    pinned.current = true;
    setShowLatest(false);
    scrollToBottom();
  }, [scrollToBottom]);

  // Called before older messages are added above: puts the first visible
  // message back where it was once they are in.
  const captureAnchor = useCallback(() => {
    const element = ref.current;
    const taken = generation.current;
    if (!element) return () => {};
    const wasPinned = pinned.current;
    const top = element.getBoundingClientRect().top;
    const anchor = [...element.querySelectorAll<HTMLElement>('[data-message-id]')].find(
      (message) => message.getBoundingClientRect().bottom > top,
    );
    const id = anchor?.dataset.messageId ?? null;
    const offset = anchor ? anchor.getBoundingClientRect().top - top : 0;
    const scrollTop = element.scrollTop;
    return () => {
      requestAnimationFrame(() => {
        if (generation.current !== taken + 1 && generation.current !== taken) return;
        if (!element.isConnected || ref.current !== element) return;
        pinned.current = wasPinned;
        const again = id ? element.querySelector<HTMLElement>(`[data-message-id="${CSS.escape(id)}"]`) : null;
        if (again) element.scrollTop += again.getBoundingClientRect().top - element.getBoundingClientRect().top - offset;
        else element.scrollTop = scrollTop;
      });
    };
  }, []);

  return { ref, jumpToLatest, showLatest, captureAnchor };
}

// Runs `work` once what React has just committed is on screen: the task
// queued from the next animation frame runs right after that frame's paint.
// Where nothing is painted it runs at once. Answers a way to call it off.
export function afterPaint(work: () => void): () => void {
  if (typeof requestAnimationFrame !== 'function') {
    work();
    return () => {};
  }
  let timer: ReturnType<typeof setTimeout> | null = null;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
  };
}
