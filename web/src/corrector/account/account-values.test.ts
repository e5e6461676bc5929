// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { KEYS, installAccountValuesBridge, type Notice } from '../../storage/disk';
import { scriptedCommands } from '../testing/scripted-commands';
import { NO_SERVICE, type AccountStatus } from './account-status';
import { followAccountValues, installAccountValues } from './account-values';

const SIGNED_IN: AccountStatus = { service: true, signedIn: true, account: 'u1', contact: null, shown: null, locale: null };

afterEach(() => {
  installAccountValuesBridge(null);
  localStorage.clear();
});

function follow(status: AccountStatus, local: Record<string, unknown>) {
  const commands = scriptedCommands({ account_local: local, account_local_set: { ok: true } });
  installAccountValues(commands.invoke);
  const notices: Notice[] = [];
  const reload = vi.fn();
  const outcome = followAccountValues(status, { addNotice: (n) => notices.push(n), reload, now: () => 7 });
  return { commands, notices, reload, outcome };
}

describe('following the signed-in account', () => {
  it("tells that the device's pages moved into the first account, and hands its values over without a reload", async () => {
    localStorage.setItem(KEYS.voice, 'rex');
    const { commands, notices, reload, outcome } = follow(SIGNED_IN, { account: 'u1', fresh: true, moved: true, values: {} });
    expect(await outcome).toBe('moved');
    expect(notices).toEqual([
      expect.objectContaining({ id: 'moved-u1', title: 'Your pages are in your account', action: { label: 'See the pages', to: 'notebook' } }),
    ]);
    expect(reload).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(commands.callsOf('account_local_set')).toHaveLength(1));
    expect(commands.callsOf('account_local_set')[0]).toMatchObject({ account: 'u1', movedSeen: true, values: { [KEYS.voice]: 'rex' } });
  });

  it("takes another account's values into use by reloading", async () => {
    localStorage.setItem(KEYS.localAccount, 'u0');
    const { notices, reload, outcome } = follow(SIGNED_IN, { account: 'u1', fresh: false, moved: false, values: { [KEYS.voice]: 'rex' } });
    expect(await outcome).toBe('loaded');
    expect(localStorage.getItem(KEYS.voice)).toBe('rex');
    expect(notices).toEqual([]);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('clears the values on signing out, and leaves them alone without a service', async () => {
    localStorage.setItem(KEYS.localAccount, 'u1');
    localStorage.setItem(KEYS.voice, 'rex');
    expect(await follow(NO_SERVICE, {}).outcome).toBeNull();
    expect(localStorage.getItem(KEYS.voice)).toBe('rex');

    const { reload, outcome } = follow({ ...SIGNED_IN, signedIn: false, account: null }, {});
    expect(await outcome).toBe('cleared');
    expect(localStorage.getItem(KEYS.voice)).toBeNull();
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
