import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { buttonNamed, click, mountScreen, settle, textOf, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';
import { NO_SERVICE, type AccountStatus } from '../account/account-status';
import { KELVRA_VERSION, SUPPORT_ADDRESS } from './contact';
import { TalkScreen } from './TalkScreen';

let mounted: MountedScreen | null = null;

afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

const SIGNED_IN: AccountStatus = { ...NO_SERVICE, service: true, signedIn: true, account: 'u1', contact: 'ana@x.pt', shown: 'Ana' };

async function talk(script: Record<string, Reply | Reply[]>, from?: string, account = SIGNED_IN) {
  const commands = scriptedCommands({ account_view: { ok: true, account: { number: '482917', devices: [] } }, ...script });
  mounted = await mountScreen(TalkScreen, { screen: 'talk', depth: 1, ...(from ? { from } : {}) }, commands, { account });
  await settle();
  return commands;
}

async function write(text: string) {
  const field = mounted!.container.querySelector('textarea')!;
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
  await act(async () => field.dispatchEvent(new Event('input', { bubbles: true })));
}

describe('writing to the team', () => {
  it('sends the message with where it was written from and the device, and says what goes with it', async () => {
    const commands = await talk({ account_help_message: { ok: true } }, 'How do I enter my account?');
    const text = textOf(mounted!.container);
    expect(text).toContain('Write what is happening. We answer at ana@x.pt');
    expect(text).toContain('Your Kelvra number482 917');
    expect(text).toContain('«How do I enter my account?»');
    expect(text).toContain('None of your pages is sent.');
    expect(mounted!.container.querySelector('textarea')!.maxLength).toBe(2000);
    await write('O código não chega.');
    await click(buttonNamed(mounted!.container, 'Send'));
    expect(commands.callsOf('account_help_message')).toEqual([
      { text: 'O código não chega.', from: 'How do I enter my account?', device: `Kelvra ${KELVRA_VERSION} · phone` },
    ]);
    expect(textOf(mounted!.container)).toContain('Message sent');
  });

  it.each<[string, Reply, string]>([
    ['help_limit', { ok: false, refused: 'help_limit' }, 'You have already sent three messages today. The team has them all; tomorrow you can write another.'],
    ['help_long', { ok: false, refused: 'help_long' }, 'The message is over 2000 letters. Shorten it a little and send it again.'],
    ['session', { ok: false, refused: 'session' }, `Enter your account, or try again in a moment. If it still fails, write to ${SUPPORT_ADDRESS}.`],
  ])('words "%s" and keeps the message', async (_name, reply, sentence) => {
    await talk({ account_help_message: reply });
    await write('Olá');
    await click(buttonNamed(mounted!.container, 'Send'));
    expect(mounted!.container.querySelector('[role=alert]')?.textContent).toBe(sentence);
    expect(mounted!.container.querySelector('textarea')!.value).toBe('Olá');
  });

  it('reads a failed call as offline, and names "Help" when it came from nowhere', async () => {
    const commands = await talk({});
    commands.fail('account_help_message', 'offline');
    expect(textOf(mounted!.container)).toContain('Where you are writing fromHelp');
    await write('Olá');
    await click(buttonNamed(mounted!.container, 'Send'));
    expect(mounted!.container.querySelector('[role=alert]')?.textContent).toBe(
      "Kelvra couldn't be reached. The message stays here: send it when you are online.",
    );
  });

  it('gives the address and the site’s contacts without an account', async () => {
    const commands = await talk({ open_external_link: null }, undefined, NO_SERVICE);
    expect(textOf(mounted!.container)).toContain('Without an account, or unable to enter, write to us at this address.');
    expect(textOf(mounted!.container)).toContain(SUPPORT_ADDRESS);
    await click(buttonNamed(mounted!.container, 'Contacts on the site'));
    expect(commands.callsOf('open_external_link')).toEqual([{ url: 'https://kelvra.app/contactos' }]);
    expect(commands.callsOf('account_view')).toEqual([]);
  });
});
