import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { NetworkStrip, type ListenProgress } from './NetworkStrip';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;

afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  vi.useRealTimers();
  document.body.innerHTML = '';
});

async function strip(script: Record<string, Reply | Reply[]> = {}) {
  const commands = scriptedCommands(script);
  let send: (event: Record<string, unknown>) => void = () => {};
  const listen: ListenProgress = async (handler) => {
    send = handler;
    return () => {};
  };
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<NetworkStrip listen={listen} invoke={commands.invoke} />));
  return {
    event: (event: Record<string, unknown>) => act(async () => send(event)),
    line: () => document.querySelector('[role="status"]')?.textContent ?? null,
    dialog: () => document.querySelector('[role="alertdialog"]'),
    press: (name: string) =>
      act(async () => [...document.querySelectorAll('button')].find((button) => button.textContent === name)!.click()),
    commands,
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

  it.each([
    ['Save to my account', true, 'Saving your pages to your account…'],
    ["Don't save", false, null],
  ])('asks on "ask"; "%s" sends keep %s and leaves the line %s', async (button, keep, line) => {
    const s = await strip({ account_carry_answer: null });
    await s.event({ kind: 'carry', stage: 'ask' });
    expect(s.dialog()?.textContent).toContain('Pages on this device');
    expect(s.dialog()?.textContent).toContain('These pages were made on this device before you entered. Save them to your account?');
    await s.press(button);
    expect(s.commands.callsOf('account_carry_answer')).toEqual([{ keep }]);
    expect([s.dialog(), s.line()]).toEqual([null, line]);
  });

  it('keeps the question when its answer fails, and shows a later "carried" for 6 seconds', async () => {
    const s = await strip({ account_carry_answer: null });
    await s.event({ kind: 'carry', stage: 'ask' });
    s.commands.fail('account_carry_answer', 'offline');
    await s.press("Don't save");
    expect(s.dialog()).not.toBeNull();
    await s.press("Don't save");
    expect(s.dialog()).toBeNull();

    vi.useFakeTimers();
    await s.event({ kind: 'carried' });
    await act(async () => vi.advanceTimersByTime(5_999));
    expect(s.line()).toBe(SAVED);
    await act(async () => vi.advanceTimersByTime(1));
    expect(s.line()).toBeNull();
  });
});
