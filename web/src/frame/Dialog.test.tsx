import { afterEach, describe, expect, it } from 'vitest';
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { Dialog } from './Dialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
});

function Opened() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Study as a function
      </button>
      <Dialog open={open} onOpenChange={setOpen} title="Study as a function">
        <button type="button" onClick={() => setOpen(false)}>
          Done
        </button>
      </Dialog>
    </>
  );
}

describe('the frame dialog', () => {
  // A button pressed with the pointer does not take the focus in every
  // engine (nor in this test's document): the dialog knows it was pressed.
  it('gives the focus back to the button that opened it, focused or only pressed', async () => {
    const container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    await act(async () => root!.render(<Opened />));
    const opener = container.querySelector('button')!;
    for (const focusFirst of [true, false]) {
      if (focusFirst) opener.focus();
      else (document.activeElement as HTMLElement | null)?.blur();
      await act(async () => opener.click());
      expect(document.querySelector('[role="dialog"]')).not.toBeNull();
      await act(async () => [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find((b) => b.textContent === 'Done')!.click());
      await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
      expect(document.querySelector('[role="dialog"]')).toBeNull();
      expect(document.activeElement).toBe(opener);
    }
  });
});
