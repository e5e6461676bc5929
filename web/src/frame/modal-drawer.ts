// A drawer that covers a compact window is modal while it is open: all that
// stands beside it on the way up to the body is inert, but for what closes it
// (its scrim); the focus moves into it, to `focusId`, and goes back where it
// was when the drawer closes.
import { useEffect } from 'react';

export function useModalDrawer(drawerId: string | null, focusId: string | null, keepSelector: string): void {
  useEffect(() => {
    if (drawerId === null) return;
    const drawer = document.getElementById(drawerId);
    if (drawer === null) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const made: Element[] = [];
    for (let node: Element = drawer; node.parentElement !== null && node !== document.body; node = node.parentElement) {
      for (const sibling of node.parentElement.children) {
        if (sibling === node || sibling.hasAttribute('inert') || sibling.matches(keepSelector)) continue;
        sibling.setAttribute('inert', '');
        made.push(sibling);
      }
    }
    (document.getElementById(focusId ?? drawerId) ?? drawer).focus();
    return () => {
      for (const element of made) element.removeAttribute('inert');
      if (opener !== null && (drawer.contains(document.activeElement) || document.activeElement === document.body)) opener.focus();
    };
  }, [drawerId, focusId, keepSelector]);
}
