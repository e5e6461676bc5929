// Rendering a panel into the test page and driving it as the student does.
import { afterEach } from 'vitest';
import { act, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const unmounts: (() => void)[] = [];

export function unmountAll(): void {
  for (const unmount of unmounts.splice(0)) unmount();
}

afterEach(unmountAll);

export async function mount(element: ReactElement): Promise<HTMLElement> {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => root.render(element));
  unmounts.push(() => {
    act(() => root.unmount());
    container.remove();
  });
  return container;
}

// Lets the page run (timers, the lazily loaded renderer) until `check` holds.
// The limit is time on the clock, generous enough for a test run sharing a
// busy machine: a lazily loaded module can take seconds to arrive there.
const kUntilLimitMs = 30_000;
export async function until(what: string, check: () => boolean): Promise<void> {
  const start = Date.now();
  for (;;) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    if (check()) return;
    if (Date.now() - start > kUntilLimitMs) throw new Error(`waited for ${what}`);
  }
}

export const button = (container: Element, name: string): HTMLButtonElement | null =>
  [...container.querySelectorAll('button')].find((entry) => entry.textContent === name) ?? null;

// A button the student cannot use now: disabled, or busy with its work,
// where it keeps the focus and ignores its presses. Undefined for no button.
export const unavailable = (target: HTMLButtonElement | null | undefined): boolean | undefined =>
  target ? target.disabled || target.getAttribute('aria-disabled') === 'true' : undefined;

export async function click(container: Element, name: string): Promise<void> {
  const target = button(container, name);
  if (!target) throw new Error(`no button ${name}`);
  await act(async () => target.click());
}

export function typeQuestion(container: Element, text: string): HTMLTextAreaElement {
  const field = container.querySelector('textarea') as HTMLTextAreaElement;
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set?.call(field, text);
  act(() => void field.dispatchEvent(new Event('input', { bubbles: true })));
  return field;
}

type Field = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

// Types a value into a field, or picks an option of a select, as the student does.
export function enter(field: Field, value: string) {
  const prototype = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value')?.set?.call(field, value);
  act(() => void field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true })));
}

// The field of the label whose caption is `text`.
export const labelled = (page: Element, text: string) =>
  [...page.querySelectorAll('label')].find((label) => label.querySelector('span')?.textContent === text)?.querySelector('input, select, textarea') as Field;

// Picks the option shown as `text` in the select of the label `caption`.
export function choose(page: Element, caption: string, text: string) {
  const field = labelled(page, caption);
  if (!(field instanceof HTMLSelectElement)) throw new Error(`no choice ${caption}`);
  const option = [...field.options].find((entry) => entry.textContent === text);
  if (!option) throw new Error(`no option ${text} of ${caption}: ${[...field.options].map((entry) => entry.textContent).join(', ')}`);
  enter(field, option.value);
}

// The text of the option a select of the label `caption` shows.
export const chosen = (page: Element, caption: string): string | null => {
  const field = labelled(page, caption);
  return field instanceof HTMLSelectElement ? (field.selectedOptions[0]?.textContent ?? null) : null;
};
