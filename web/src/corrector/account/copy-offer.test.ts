// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import { scriptedCommands } from '../testing/scripted-commands';
import type { AccountStatus } from './account-status';
import { NEW_ACCOUNT_SECONDS, askCopyOffer, copyOfferDue, dismissCopyOffer, type CopyOfferInputs } from './copy-offer';

const NOW = 2_000_000_000;
const SIGNED_IN: AccountStatus = { service: true, signedIn: true, account: 'u1', contact: null, shown: null, locale: null };
const DUE: CopyOfferInputs = {
  storeReady: true,
  account: SIGNED_IN,
  offered: false,
  justEntered: 'u1',
  pages: 0,
  created: NOW - NEW_ACCOUNT_SECONDS,
  nowSeconds: NOW,
};

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('the copy offer', () => {
  it('is due when every condition holds, and the age of the account is unknown', () => {
    expect(copyOfferDue(DUE)).toBe(true);
    expect(copyOfferDue({ ...DUE, created: null })).toBe(true);
  });

  it.each<[string, Partial<CopyOfferInputs>]>([
    ['the store not ready', { storeReady: false }],
    ['nobody signed in', { account: { ...SIGNED_IN, signedIn: false } }],
    ['already offered', { offered: true }],
    ['another account just entered', { justEntered: 'u2' }],
    ['nobody just entered', { justEntered: null }],
    ['pages in the account', { pages: 1 }],
    ['the page count unknown', { pages: null }],
    ['an account made within the day', { created: NOW - NEW_ACCOUNT_SECONDS + 1 }],
  ])('is not due with %s', (_name, change) => {
    expect(copyOfferDue({ ...DUE, ...change })).toBe(false);
  });

  it('asks the service only once the local conditions hold, and is put away for good by either answer', async () => {
    const commands = scriptedCommands({ copy_sizes: { pages: 0 }, account_view: { ok: true, account: { created: 1 } } });
    expect(await askCopyOffer(commands.invoke, SIGNED_IN, NOW)).toBe(false);
    expect(commands.calls).toEqual([]);

    sessionStorage.setItem(KEYS.copyJustEntered, 'u1');
    expect(await askCopyOffer(commands.invoke, SIGNED_IN, NOW)).toBe(true);

    dismissCopyOffer();
    expect(localStorage.getItem(KEYS.copyOffered)).toBe('1');
    expect(sessionStorage.getItem(KEYS.copyJustEntered)).toBeNull();
    expect(await askCopyOffer(commands.invoke, SIGNED_IN, NOW)).toBe(false);
  });
});
