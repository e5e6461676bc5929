// The window's title: what the screen shows, then the program's name
// ("Line 2 wrong — Keyboard — Kelvra"). A screen may name itself; otherwise
// its heading names it.
import { useEffect } from 'react';

export const PROGRAM_NAME = 'Kelvra';
const SEPARATOR = ' — ';

let claimed: readonly string[] | null = null;
let heading = '';

function apply(): void {
  const parts = claimed ?? (heading === '' ? [] : [heading]);
  document.title = [...parts, PROGRAM_NAME].join(SEPARATOR);
}

// The title a screen gives itself while it is shown, most particular first.
export function useScreenTitle(parts: readonly string[]): void {
  const key = parts.join(SEPARATOR);
  useEffect(() => {
    claimed = key.split(SEPARATOR);
    apply();
    return () => {
      claimed = null;
      apply();
    };
  }, [key]);
}

// The words a heading shows, as read: a formula counts once, by its
// readable form, not by its drawing or its source.
export function headingText(element: Element): string {
  const copy = element.cloneNode(true) as Element;
  for (const hidden of copy.querySelectorAll('[aria-hidden="true"], annotation')) hidden.remove();
  return (copy.textContent ?? '').replace(/\s+/g, ' ').trim();
}

// Names the screen by its heading, for screens that give no title of their own.
export function titleFromHeading(text: string): void {
  if (text === heading) return;
  heading = text;
  apply();
}
