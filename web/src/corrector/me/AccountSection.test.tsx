import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setDeviceKind } from '../../texts/device';
import { LOCALE_KEY, resetLocaleForTesting } from '../../texts/locales';
import type { AccountStatus } from '../account/account-status';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { MeScreen } from './MeScreen';
import { LanguageChoice } from './LanguageChoice';

const SIGNED_IN: AccountStatus = { service: true, signedIn: true, account: 'u1', contact: 'ana@x.pt', shown: 'a•••@x.pt', locale: 'en-US' };
const SIGNED_OUT = { service: true, signedIn: false };
const NOW_SECONDS = Math.floor(Date.now() / 1000);
const VIEW = {
  ok: true,
  account: {
    created: 1,
    email_needed: false,
    number: '123456',
    devices: [
      { id: 'd1', name: 'Linux', seen: NOW_SECONDS, this: true, let_go: false },
      { id: 'd2', name: 'Phone of Ana', seen: NOW_SECONDS, this: false, let_go: false },
      { id: 'd3', name: 'Old tablet', seen: 1, this: false, let_go: true },
    ],
  },
};
const ROW = { id: 'u1', shown: 'a•••@x.pt', initial: 'A', pages: 2, current: true, carried: true };

let mounted: MountedScreen | null = null;
beforeAll(() => setDeviceKind('linux', 800));
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  localStorage.clear();
  resetLocaleForTesting();
});

async function openMe(script: Record<string, Reply | Reply[]>, account: AccountStatus = SIGNED_IN) {
  const commands = scriptedCommands({ list_page_markings: [[]], copy_sizes: { pages: 0 }, ...script });
  const taken: unknown[] = [];
  mounted = await mountScreen(MeScreen, { screen: 'me', depth: 1 }, commands, {
    account,
    takeAccountStatus: (status) => void taken.push(status),
  });
  await settle();
  return { commands, taken };
}

const text = () => mounted!.container.textContent ?? '';
const dialog = () => document.querySelector<HTMLElement>('[role=dialog], [role=alertdialog]')!;

describe("Me's account", () => {
  it('shows the devices still using the account, this one by name, and the address entered with', async () => {
    await openMe({ account_view: VIEW });
    expect(text()).toContain('Me · a•••@x.pt');
    expect(text()).toContain('This device');
    expect(text()).toContain('Phone of Ana');
    expect(text()).not.toContain('Old tablet');
    expect(text()).toContain('Last used today');
    expect(text()).toContain('You entered with a•••@x.pt');
    expect(text()).not.toContain('Offline');
  });

  it('says it shows what this device knows when the service cannot be reached', async () => {
    await openMe({ account_view: { ok: false, refused: 'offline' } });
    expect(text()).toContain('Offline: we show what this device knows.');
    expect(text()).toContain('You entered with a•••@x.pt');
  });

  it('is not shown signed out, nor is "Switch account"', async () => {
    const { commands } = await openMe({}, { ...SIGNED_IN, signedIn: false, service: true, shown: null });
    expect(text()).not.toContain('Switch account');
    expect(text()).not.toContain('Leave this account');
    expect(commands.callsOf('account_view')).toEqual([]);
  });

  it.each(['Switch account', 'Leave this account'])('"%s" signs out and hands the status on', async (name) => {
    const { commands, taken } = await openMe({ account_view: VIEW, account_sign_out: { ok: true, status: SIGNED_OUT } });
    await click(buttonNamed(mounted!.container, name));
    expect(commands.callsOf('account_sign_out')).toHaveLength(1);
    expect(taken).toEqual([expect.objectContaining({ service: true, signedIn: false })]);
  });

  it('removes the account from this device after asking', async () => {
    const { commands, taken } = await openMe({
      account_view: VIEW,
      account_list: { ok: true, accounts: [ROW] },
      account_forget: { ok: true, accounts: [], status: SIGNED_OUT },
    });
    await click(buttonNamed(mounted!.container, 'Remove this account from this device'));
    expect(dialog().textContent).toContain('Remove the account a•••@x.pt from this device?');
    await click(buttonNamed(dialog(), 'Remove'));
    await settle();
    expect(commands.callsOf('account_forget')).toEqual([{ id: 'u1' }]);
    expect(taken).toEqual([expect.objectContaining({ signedIn: false })]);
  });

  it('offers to save a copy first when pages of the account exist only here', async () => {
    const { commands } = await openMe({ account_view: VIEW, account_list: { ok: true, accounts: [{ ...ROW, carried: false }] } });
    await click(buttonNamed(mounted!.container, 'Remove this account from this device'));
    await click(buttonNamed(dialog(), 'Save a copy first'));
    expect(mounted!.place()).toMatchObject({ screen: 'me', copy: true });
    expect(commands.callsOf('account_forget')).toEqual([]);

    await click(buttonNamed(mounted!.container, 'Remove this account from this device'));
    await click(buttonNamed(dialog(), 'Remove without saving'));
    expect(dialog().textContent).toContain('were never saved to the account');
  });

  it('deletes the account only from its warning, and shows a refusal', async () => {
    const { commands, taken } = await openMe({ account_view: VIEW, account_delete: [{ ok: false, refused: 'offline' }, { ok: true, status: SIGNED_OUT }] });
    await click(buttonNamed(mounted!.container, 'Delete the account'));
    expect(dialog().textContent).toContain('It cannot be undone.');
    await click(buttonNamed(dialog(), 'Delete everything'));
    expect(text()).toContain("Kelvra couldn't be reached.");
    expect(taken).toEqual([]);

    await click(buttonNamed(mounted!.container, 'Delete the account'));
    await click(buttonNamed(dialog(), 'Delete everything'));
    expect(commands.callsOf('account_delete')).toHaveLength(2);
    expect(taken).toEqual([expect.objectContaining({ signedIn: false })]);
  });
});

describe('the language choice', () => {
  async function openChoice(script: Record<string, Reply | Reply[]>, account: AccountStatus) {
    localStorage.setItem(LOCALE_KEY, 'en-US');
    resetLocaleForTesting();
    const reload = vi.fn();
    const commands = scriptedCommands(script);
    const Choice = () => (
      <LanguageChoice invoke={commands.invoke} signedIn={account.signedIn} offered={['en-US', 'pt-BR']} reload={reload} />
    );
    mounted = await mountScreen(Choice, { screen: 'me', depth: 1 }, commands, { account });
    return { commands, reload };
  }
  const portuguese = () => [...mounted!.container.querySelectorAll('button')].find((b) => b.textContent !== 'English (US)' && b.getAttribute('aria-pressed') === 'false')!;

  it('tells the account first, and on failure changes nothing and offers to try again', async () => {
    const { commands, reload } = await openChoice({ account_locale: [{ ok: false, refused: 'offline' }, { ok: true }] }, SIGNED_IN);
    await click(portuguese());
    expect(text()).toContain('The language could not be changed: your account could not be reached.');
    expect(reload).not.toHaveBeenCalled();
    expect(localStorage.getItem(LOCALE_KEY)).toBe('en-US');

    await click(buttonNamed(mounted!.container, 'Try again'));
    expect(commands.callsOf('account_locale')).toEqual([{ locale: 'pt-BR' }, { locale: 'pt-BR' }]);
    expect(localStorage.getItem(LOCALE_KEY)).toBe('pt-BR');
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('signed out, stores the language and reloads without asking anyone', async () => {
    const { commands, reload } = await openChoice({}, { ...SIGNED_IN, signedIn: false });
    await click(portuguese());
    expect(commands.calls).toEqual([]);
    expect(localStorage.getItem(LOCALE_KEY)).toBe('pt-BR');
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
