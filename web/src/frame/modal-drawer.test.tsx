import { act, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it } from 'vitest';
import { useModalDrawer } from './modal-drawer';

let open: (shown: boolean) => void = () => {};

function Screen() {
  const [shown, setShown] = useState(false);
  open = setShown;
  useModalDrawer(shown ? 'drawer' : null, 'drawer-heading', '.scrim');
  return (
    <main>
      <button type="button" id="opener">
        Write
      </button>
      <section id="stage">stage</section>
      <aside id="drawer">
        <h2 id="drawer-heading" tabIndex={-1}>
          Source
        </h2>
      </aside>
      <button type="button" className="scrim">
        Close
      </button>
    </main>
  );
}

describe('a modal drawer', () => {
  it('makes the rest inert but its scrim, takes the focus, and gives both back on closing', () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    const holder = document.createElement('div');
    const beside = document.createElement('header');
    document.body.replaceChildren(beside, holder);
    const root = createRoot(holder);
    act(() => root.render(<Screen />));
    const inert = () => [...document.querySelectorAll('[inert]')].map((element) => element.id || element.tagName.toLowerCase());

    document.getElementById('opener')!.focus();
    act(() => open(true));
    expect(inert()).toEqual(['header', 'opener', 'stage']);
    expect(document.activeElement?.id).toBe('drawer-heading');

    act(() => open(false));
    expect(inert()).toEqual([]);
    expect(document.activeElement?.id).toBe('opener');
    act(() => root.unmount());
  });
});
