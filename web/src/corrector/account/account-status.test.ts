// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { LOCALE_KEY, resetLocaleForTesting } from '../../texts/locales';
import { AccountStatusWatch, STATUS_EVERY_MS, TOUCH_VIEW_AFTER_MS, readAccountStatus, type AccountStatus } from './account-status';

const SIGNED_IN = { service: true, signedIn: true, account: 'u1', contact: 'ana@x.pt', shown: 'a•••@x.pt', locale: 'en-US' };

describe('reading the account status', () => {
  it.each([
    [null, { service: false, signedIn: false }],
    [{ service: false, signedIn: true, account: 'u1' }, { service: false, signedIn: false, account: null }],
    [{ service: true }, { service: true, signedIn: false, account: null }],
    [{ service: true, signedIn: false, account: 'u1' }, { service: true, signedIn: false, account: null }],
    [SIGNED_IN, SIGNED_IN],
  ])('%j', (answer, expected) => {
    expect(readAccountStatus(answer)).toMatchObject(expected);
  });
});

describe('keeping the status current', () => {
  let watch: AccountStatusWatch | null = null;
  const target = new EventTarget();
  const page = Object.assign(new EventTarget(), { visibilityState: 'visible' as DocumentVisibilityState });

  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.setItem(LOCALE_KEY, 'en-US');
    resetLocaleForTesting();
  });
  afterEach(() => {
    watch?.stop();
    watch = null;
    vi.useRealTimers();
    localStorage.clear();
    resetLocaleForTesting();
  });

  function start(script: Record<string, unknown>) {
    const commands = scriptedCommands(script);
    const seen: AccountStatus[] = [];
    const reload = vi.fn();
    watch = new AccountStatusWatch({ invoke: commands.invoke, onStatus: (s) => seen.push(s), reload, target, page });
    return { commands, seen, reload };
  }

  it('asks at once, every thirty minutes, on focus and when the window shows again', async () => {
    const { commands, seen } = start({ account_status: SIGNED_IN });
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.callsOf('account_status')).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(STATUS_EVERY_MS - 1);
    expect(commands.callsOf('account_status')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(commands.callsOf('account_status')).toHaveLength(2);

    target.dispatchEvent(new Event('focus'));
    page.visibilityState = 'hidden';
    page.dispatchEvent(new Event('visibilitychange'));
    page.visibilityState = 'visible';
    page.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(commands.callsOf('account_status')).toHaveLength(4);
    expect(seen.at(-1)).toMatchObject({ signedIn: true, account: 'u1' });

    watch!.stop();
    target.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(STATUS_EVERY_MS);
    expect(commands.callsOf('account_status')).toHaveLength(4);
  });

  it('counts a failed call as no service', async () => {
    const { seen } = start({});
    await vi.advanceTimersByTimeAsync(0);
    expect(seen).toEqual([expect.objectContaining({ service: false })]);
  });

  it("switches to the account's language and reloads, but only for an offered one that differs", async () => {
    const { seen, reload } = start({ account_status: [{ ...SIGNED_IN, locale: 'fr-FR' }, { ...SIGNED_IN, locale: 'pt-BR' }] });
    await vi.advanceTimersByTimeAsync(0);
    expect(reload).not.toHaveBeenCalled();
    expect(seen).toHaveLength(1);

    target.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(0);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(LOCALE_KEY)).toBe('pt-BR');
    expect(seen).toHaveLength(1);
  });

  it("asks for the account's view a moment after a touch, then the status again", async () => {
    const { commands } = start({ account_status: SIGNED_IN, account_view: { ok: true } });
    await vi.advanceTimersByTimeAsync(0);
    watch!.touch();
    await vi.advanceTimersByTimeAsync(TOUCH_VIEW_AFTER_MS - 1);
    expect(commands.callsOf('account_view')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(commands.calls.map((call) => call.name)).toEqual(['account_status', 'account_view', 'account_status']);
  });
});
