// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { focusWhenShown, keepFocusOnPage } from './focus-when-shown';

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

describe('focus kept on the page', () => {
  const find = () => document.querySelector<HTMLElement>('main h1');

  it('goes to the heading when what held it goes, and stays on the body the student left it on', async () => {
    const main = document.body.appendChild(document.createElement('main'));
    const form = main.appendChild(document.createElement('form'));
    const send = form.appendChild(document.createElement('button'));
    send.focus();
    stop = keepFocusOnPage(find);
    form.remove();
    await drawn();
    // The heading of what the form made comes a moment later.
    main.append(heading('The item'));
    await drawn();
    expect(document.activeElement).toBe(find());
    // Left on the body by the student: a later change moves nothing.
    find()?.blur();
    main.append(document.createElement('p'));
    await drawn();
    expect(document.activeElement).toBe(document.body);
  });
});
