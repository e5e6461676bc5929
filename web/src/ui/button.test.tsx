import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { Button } from './button';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

// A dialog's body: "Review" works, and its review is drawn above the button.
let finish: () => void = () => {};
function Reviewing() {
  const [busy, setBusy] = useState(false);
  const [reviewed, setReviewed] = useState(false);
  finish = () => {
    setReviewed(true);
    setBusy(false);
  };
  return (
    <div className="dialog-body">
      {reviewed ? <p className="review">The review</p> : null}
      <Button busy={busy} onClick={() => setBusy(true)}>
        Review
      </Button>
      <Button>Cancel</Button>
    </div>
  );
}

describe('a busy button', () => {
  it.each([
    ['kept the focus', true],
    ['was left', false],
  ])('brought back into view once its work is drawn, when it %s', (_name, focused) => {
    const scrolled = vi.fn();
    Object.defineProperty(HTMLElement.prototype, 'scrollIntoView', { configurable: true, value: scrolled });
    const container = document.body.appendChild(document.createElement('div'));
    root = createRoot(container);
    act(() => root!.render(<Reviewing />));
    const [review, cancel] = container.querySelectorAll('button');
    review.focus();
    act(() => review.click());
    expect(review.getAttribute('aria-disabled')).toBe('true');
    if (!focused) cancel.focus();
    act(() => finish());
    expect(container.querySelector('.review')).not.toBeNull();
    expect(scrolled.mock.contexts).toEqual(focused ? [review] : []);
    if (focused) expect(scrolled).toHaveBeenCalledWith({ block: 'nearest' });
  });
});
