// Mounts one corrector screen in a stand-in for the root: the place moves
// as the screen asks, commands go to a scripted back end, and every move and
// taken page is recorded for the test to read.
import { expect } from 'vitest';
import { act, useMemo, useState, type ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import { ShellProvider, type CorrectorShell, type TakenFor } from '../shell';
import { PageIndex } from '../page-index';
import type { Destination, Place } from '../place';
import type { ScriptedCommands } from './scripted-commands';
import { baseShell, settle } from './shell-for-tests';
import type { TakingSource } from '../pages/taking';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface MountedScreen {
  container: HTMLElement;
  place: () => Place;
  moves: Array<{ to: Destination | 'back' | 'home'; replace?: boolean }>;
  taken: Array<{ file: File; source: TakingSource; takenFor?: TakenFor }>;
  pageIndex: PageIndex;
  unmount: () => void;
}

export async function mountScreen(
  Screen: ComponentType,
  start: Place,
  commands: ScriptedCommands,
  layout: Partial<Pick<CorrectorShell, 'wide' | 'desktop' | 'phone' | 'account' | 'takeAccountStatus' | 'showIntro' | 'tabReports'>> = {},
): Promise<MountedScreen> {
  const moves: MountedScreen['moves'] = [];
  const taken: MountedScreen['taken'] = [];
  const pageIndex = new PageIndex(() => commands.invoke('list_page_markings', {}));
  let shown = start;

  function Host() {
    const [place, setPlace] = useState<Place>(start);
    shown = place;
    const shell = useMemo<CorrectorShell>(
      () =>
        baseShell(commands, {
          ...layout,
          place,
          go_to(to, replace) {
            moves.push({ to, replace });
            setPlace({ ...to, depth: replace ? place.depth : place.depth + 1 } as Place);
          },
          go_back: () => void moves.push({ to: 'back' }),
          go_home: () => void moves.push({ to: 'home' }),
          pageIndex,
          takePage: (file, source, takenFor) => void taken.push({ file, source, takenFor }),
        }),
      [place],
    );
    return (
      <ShellProvider value={shell}>
        <Screen />
      </ShellProvider>
    );
  }

  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  await act(async () => root.render(<Host />));
  return {
    container,
    place: () => shown,
    moves,
    taken,
    pageIndex,
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}

export { settle };

export function textOf(container: HTMLElement): string {
  return container.textContent ?? '';
}

export function buttonNamed(container: HTMLElement, name: string): HTMLButtonElement {
  const button = [...container.querySelectorAll('button')].find(
    (b) => b.getAttribute('aria-label') === name || b.textContent === name,
  );
  if (!button) throw new Error(`No button ${name}`);
  return button;
}

export async function click(element: HTMLElement): Promise<void> {
  await act(async () => element.click());
}

// Presses a button that starts work from the focus, as a key does, and finds
// it holding while the work is under way: focused, said to be unavailable
// but not disabled (which would drop the focus); then presses it once more,
// a press the caller finds ignored.
export async function pressWhileItWorks(button: HTMLButtonElement, press: (button: HTMLButtonElement) => Promise<void> = click): Promise<void> {
  button.focus();
  await press(button);
  expect(button.getAttribute('aria-disabled')).toBe('true');
  expect(button.disabled).toBe(false);
  expect(document.activeElement).toBe(button);
  await press(button);
}

export async function chooseFile(input: HTMLInputElement, file: File): Promise<void> {
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => input.dispatchEvent(new Event('change', { bubbles: true })));
}

// Types into a field as a person would: React sees the change.
export async function typeInto(input: HTMLInputElement, text: string): Promise<void> {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
  await act(async () => input.dispatchEvent(new Event('input', { bubbles: true })));
}
