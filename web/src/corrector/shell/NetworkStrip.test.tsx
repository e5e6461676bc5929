import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { NetworkStrip, type ListenProgress } from './NetworkStrip';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;

afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  vi.useRealTimers();
  document.body.innerHTML = '';
});

async function strip() {
  let send: (event: Record<string, unknown>) => void = () => {};
  const listen: ListenProgress = async (handler) => {
    send = handler;
    return () => {};
  };
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<NetworkStrip listen={listen} />));
  return {
    event: (event: Record<string, unknown>) => act(async () => send(event)),
    line: () => document.querySelector('[role="status"]')?.textContent ?? null,
    dialog: () => document.querySelector('[role="dialog"]'),
    buttons: () => document.querySelectorAll('button').length,
  };
}

const SAVED = 'Your pages are saved in your account. Enter on any device and everything is there.';

describe('NetworkStrip', () => {
  it('says what the network and the carrying report, offline first', async () => {
    const s = await strip();
    expect(s.line()).toBeNull();
    await s.event({ kind: 'carry', stage: 'sending' });
    expect(s.line()).toBe('Saving your pages to your account…');
    await s.event({ kind: 'network', online: false });
    expect(s.line()).toBe('Offline: you can see what you have already opened. To write and check, connect.');
    await s.event({ kind: 'network', online: true });
    await s.event({ kind: 'carry', stage: 'failed' });
    expect(s.line()).toBe("I couldn't save your pages to your account yet. I'll try again in a minute.");
    await s.event({ kind: 'pagesChanged' });
    expect(s.line()).toBe("I couldn't save your pages to your account yet. I'll try again in a minute.");
  });

  it('offers no question on "ask", whose answer the program does not serve, and shows a later "carried" for 6 seconds', async () => {
    const s = await strip();
    await s.event({ kind: 'carry', stage: 'sending' });
    await s.event({ kind: 'carry', stage: 'ask' });
    expect([s.dialog(), s.buttons(), s.line()]).toEqual([null, 0, null]);

    vi.useFakeTimers();
    await s.event({ kind: 'carried' });
    await act(async () => vi.advanceTimersByTime(5_999));
    expect(s.line()).toBe(SAVED);
    await act(async () => vi.advanceTimersByTime(1));
    expect(s.line()).toBeNull();
  });
});
