// The keys of a tablist: the arrows move to the next or previous tab (round
// the ends), Home and End to the first and last; the tab reached is chosen
// and takes the focus, so that only the chosen tab is a Tab stop.
import type { KeyboardEvent } from 'react';

export function tabListKeys<T>(values: readonly T[], value: T, onChange: (value: T) => void) {
  return (event: KeyboardEvent<HTMLElement>) => {
    const at = values.indexOf(value);
    let next: number | null = null;
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') next = (at + 1) % values.length;
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') next = (at - 1 + values.length) % values.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = values.length - 1;
    if (next === null) return;
    event.preventDefault();
    onChange(values[next]);
    event.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')[next]?.focus();
  };
}
