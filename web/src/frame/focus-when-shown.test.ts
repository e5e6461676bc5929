// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { focusWhenShown } from './focus-when-shown';

// Waits until the page's changes have been seen (a mutation observer's
// answer comes in a microtask) and a frame has passed.
const drawn = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

function heading(text: string): HTMLElement {
  const element = document.createElement('h1');
  element.textContent = text;
  return element;
}

let stop: (() => void) | null = null;
afterEach(() => {
  stop?.();
  stop = null;
  document.body.replaceChildren();
});

describe('focus given to what a move brings', () => {
  const find = () => document.querySelector<HTMLElement>('main h1');

  it('waits for the element, focuses it, and focuses it again when the page draws it anew', async () => {
    const pressed = document.body.appendChild(document.createElement('button'));
    pressed.focus();
    stop = focusWhenShown(find);
    await drawn();
    expect(document.activeElement).toBe(pressed);
    // The page comes later than the next frame (a loaded machine).
    const main = document.body.appendChild(document.createElement('main'));
    pressed.remove();
    main.append(heading('A blank page'));
    await drawn();
    expect(document.activeElement).toBe(find());
    // The layout settles and draws the heading anew: the focus follows it
    // instead of falling to the body.
    main.replaceChildren(heading('A blank page'));
    await drawn();
    expect(document.activeElement).toBe(find());
    expect(find()?.tabIndex).toBe(-1);
  });

  it.each([
    ['a key pressed', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab' }))],
    ['the focus moved elsewhere', () => document.body.appendChild(document.createElement('input')).focus()],
  ])('lets the focus be once %s', async (_name, act) => {
    const main = document.body.appendChild(document.createElement('main'));
    main.append(heading('First'));
    stop = focusWhenShown(find);
    await drawn();
    expect(document.activeElement).toBe(find());
    act();
    const before = document.activeElement;
    main.replaceChildren(heading('Second'));
    await drawn();
    expect(document.activeElement).not.toBe(find());
    if (before !== document.body && before?.isConnected) expect(document.activeElement).toBe(before);
  });
});
