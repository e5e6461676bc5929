import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { CARRIED_SHOWN_MS, NetworkStrip, type ListenProgress } from './NetworkStrip';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';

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
const SAVING = 'Saving your pages to your account…';
const TAKEN = { ok: true };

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
    ['Save to my account', true, SAVING],
    ["Don't save", false, null],
  ])('asks on "ask"; "%s" sends keep %s and leaves the line %s', async (button, keep, line) => {
    const s = await strip({ account_carry_answer: TAKEN });
    await s.event({ kind: 'carry', stage: 'ask' });
    expect(s.dialog()?.textContent).toContain('Pages on this device');
    expect(s.dialog()?.textContent).toContain('These pages were made on this device before you entered. Save them to your account?');
    await s.press(button);
    expect(s.commands.callsOf('account_carry_answer')).toEqual([{ keep }]);
    expect([s.dialog(), s.line()]).toEqual([null, line]);
  });

  it.each([
    ['"unasked"', { ok: false, refused: 'unasked' }, "The question about this device's pages was already answered.", false],
    ['"offline"', { ok: false, refused: 'offline' }, "Kelvra couldn't be reached. Make sure you are online and try again.", true],
    ['"service"', { ok: false, refused: 'service' }, "Kelvra couldn't answer. Try again in a moment.", true],
    ['a failed call', new CommandFailure('io_error'), "Kelvra couldn't answer. Try again in a moment.", true],
  ])('does not send when the answer to keep the pages meets %s: it says why', async (_, reply, text, asksAgain) => {
    const s = await strip({ account_carry_answer: reply });
    await s.event({ kind: 'carry', stage: 'ask' });
    await s.press('Save to my account');
    expect(s.commands.callsOf('account_carry_answer')).toEqual([{ keep: true }]);
    expect(document.body.textContent).not.toContain(SAVING);
    // A question still open stays up, saying why; one no longer open goes,
    // and the line says why.
    if (asksAgain) expect([s.dialog()?.querySelector('[role="alert"]')?.textContent, s.line()]).toEqual([text, null]);
    else expect([s.dialog(), s.line()]).toEqual([null, text]);
  });

  it('drops the reason of a refused answer once carrying reports again', async () => {
    const s = await strip({ account_carry_answer: { ok: false, refused: 'unasked' } });
    await s.event({ kind: 'carry', stage: 'ask' });
    await s.press("Don't save");
    expect(s.line()).toBe("The question about this device's pages was already answered.");
    await s.event({ kind: 'carry', stage: 'sending' });
    expect(s.line()).toBe(SAVING);
    vi.useFakeTimers();
    await s.event({ kind: 'carried' });
    await act(async () => vi.advanceTimersByTime(CARRIED_SHOWN_MS));
    expect(s.line()).toBeNull();
  });

  it('keeps the question when its answer fails, and shows a later "carried" for 6 seconds', async () => {
    const s = await strip({ account_carry_answer: TAKEN });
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
