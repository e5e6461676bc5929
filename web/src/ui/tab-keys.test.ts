// @vitest-environment jsdom
import type { KeyboardEvent } from 'react';
import { describe, expect, it } from 'vitest';
import { tabListKeys } from './tab-keys';

const TABS = ['a', 'b', 'c'] as const;

// The key pressed on a tablist of three whose tab `from` is chosen: the tab
// chosen after it, the tab focused, and whether the key was taken.
function press(key: string, from: (typeof TABS)[number]) {
  const list = document.createElement('div');
  for (const name of TABS) {
    const tab = document.createElement('button');
    tab.setAttribute('role', 'tab');
    tab.textContent = name;
    list.append(tab);
  }
  document.body.replaceChildren(list);
  let chosen: string = from;
  let taken = false;
  const event = { key, currentTarget: list, preventDefault: () => (taken = true) } as unknown as KeyboardEvent<HTMLElement>;
  tabListKeys(TABS, from, (value) => (chosen = value))(event);
  const focused = document.activeElement?.getAttribute('role') === 'tab' ? document.activeElement.textContent : null;
  return { chosen, focused, taken };
}

describe('the keys of a tablist', () => {
  it.each([
    ['ArrowRight', 'a', 'b'],
    ['ArrowDown', 'c', 'a'],
    ['ArrowLeft', 'a', 'c'],
    ['ArrowUp', 'b', 'a'],
    ['Home', 'c', 'a'],
    ['End', 'a', 'c'],
  ] as const)('%s from %s chooses and focuses %s', (key, from, to) => {
    expect(press(key, from)).toEqual({ chosen: to, focused: to, taken: true });
  });

  it('leaves other keys to the page', () => {
    expect(press('Enter', 'b')).toEqual({ chosen: 'b', focused: null, taken: false });
  });
});
