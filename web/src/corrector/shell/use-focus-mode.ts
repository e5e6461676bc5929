// Focus mode, where the screen allows it: left when the screen no longer
// does, and on Escape unless a dialog stands above the screen.
import { useEffect, useState } from 'react';

export function useFocusMode(canFocus: boolean) {
  const [focusOn, setFocusOn] = useState(false);
  const focus = focusOn && canFocus;
  useEffect(() => {
    if (!canFocus) setFocusOn(false);
  }, [canFocus]);
  useEffect(() => {
    if (!focus) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !document.querySelector('[role="dialog"], [role="alertdialog"]')) setFocusOn(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [focus]);
  return { focus, setFocusOn };
}
