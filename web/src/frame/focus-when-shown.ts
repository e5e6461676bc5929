// Gives the focus to an element a move brings, however long the page takes
// to draw it: the element is looked for once the move is drawn (the next
// frame) and again each time the page changes, and given the focus as soon
// as it is there. A layout that settles
// after its first frame (a narrow window measured, a workspace loaded) may
// draw it anew; while the focus would then fall to the page's body it is
// given to the new one. The wait ends when the student acts (a key or a
// pointer pressed), when the focus is moved somewhere else, or when it is
// called off.
export function focusWhenShown(find: () => HTMLElement | null, options: { scroll?: boolean } = {}): () => void {
  // What had the focus when the move was asked for, and what this gave it
  // to: the focus still on either has not been moved by anyone else.
  const before = document.activeElement;
  let placed: HTMLElement | null = null;
  let ended = false;
  const attempt = () => {
    if (ended) return;
    const active = document.activeElement;
    const free = active === null || active === document.body || active === before || active === placed;
    if (!free) {
      end();
      return;
    }
    const target = find();
    if (!target || target === active) return;
    if (!target.hasAttribute('tabindex') && target.tabIndex < 0) target.tabIndex = -1;
    target.focus({ preventScroll: true });
    if (options.scroll) target.scrollIntoView?.({ block: 'nearest' });
    placed = target;
  };
  const observer = new MutationObserver(attempt);
  const frame = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(attempt) : null;
  const end = () => {
    if (ended) return;
    ended = true;
    observer.disconnect();
    if (frame !== null) cancelAnimationFrame(frame);
    window.removeEventListener('keydown', end, true);
    window.removeEventListener('pointerdown', end, true);
  };
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden', 'inert', 'class'] });
  window.addEventListener('keydown', end, true);
  window.addEventListener('pointerdown', end, true);
  if (frame === null) attempt();
  return end;
}

// Keeps the focus on the page when what held it goes (a form that closes
// as it is sent, an editor replaced by the item it made): the focus would
// fall to the page's body, and goes to what `find` answers instead. A focus
// the student leaves on the body (a click on blank paper) is left there.
// Answers a way to stop.
export function keepFocusOnPage(find: () => HTMLElement | null): () => void {
  let held: Element | null = document.activeElement;
  const focused = (event: FocusEvent) => {
    if (event.target instanceof Element) held = event.target;
  };
  const check = () => {
    const active = document.activeElement;
    if (held === null || held.isConnected || (active !== null && active !== document.body)) return;
    // The page may draw what takes the focus a moment later.
    const target = find();
    if (!target) return;
    held = null;
    if (!target.hasAttribute('tabindex') && target.tabIndex < 0) target.tabIndex = -1;
    target.focus({ preventScroll: true });
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true });
  document.addEventListener('focusin', focused, true);
  return () => {
    observer.disconnect();
    document.removeEventListener('focusin', focused, true);
  };
}
