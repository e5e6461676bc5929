import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, click, pressWhileItWorks, settle, typeInto } from '../testing/mount-screen';
import type { AccountStatus } from './account-status';
import { KEYS } from '../../storage/disk';
import { SignInScreen } from './SignInScreen';
import type { Destination } from '../place';

const ROWS = [
  { id: 'u1', shown: 'a•••@x.pt', initial: 'A', pages: 3, current: false, carried: true },
  { id: 'u2', shown: '+351 ••• ••• 789', initial: '', pages: null, current: false, carried: true },
];
const ENTERED = { ok: true, account: 'u1', status: { service: true, signedIn: true, account: 'u1', shown: 'a•••@x.pt' } };

let root: Root | null = null;
let container: HTMLElement;

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
  sessionStorage.clear();
});

async function open(script: Record<string, Reply | Reply[]>) {
  const commands = scriptedCommands(script);
  const entered: AccountStatus[] = [];
  const helped: Destination[] = [];
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(<SignInScreen invoke={commands.invoke} onEntered={(s) => entered.push(s)} onOpenHelp={(d) => helped.push(d)} />),
  );
  await settle();
  return { commands, entered, helped };
}

const field = (selector: string) => container.querySelector<HTMLInputElement>(selector)!;
const button = (name: string) => buttonNamed(container, name);
const alertText = () => container.querySelector('[role=alert]')?.textContent ?? null;

async function sendTo(address: string) {
  await typeInto(field('input[type=email]'), address);
  await click(button('Send the code'));
}

describe('the sign-in screen', () => {
  it('opens on the e-mail form without known accounts, and sends the code only for a written address', async () => {
    const { commands } = await open({ account_list: { ok: true, accounts: [] }, account_send_code: { ok: true } });
    expect(container.textContent).toContain('Enter or create an account');
    expect(button('Send the code').disabled).toBe(true);
    await typeInto(field('input[type=email]'), '   ');
    expect(button('Send the code').disabled).toBe(true);

    await sendTo(' ana@x.pt ');
    expect(commands.callsOf('account_send_code')).toEqual([{ to: 'ana@x.pt', locale: 'en-US' }]);
    expect(container.textContent).toContain('We sent a code to ana@x.pt');
    expect(button('Send another code in 60 s').disabled).toBe(true);
    // The step changed under the student's hands: the code's field takes the
    // focus, where the code goes next.
    expect(document.activeElement).toBe(field('.cx-account-code'));
  });

  // Pages made here before any account are in none: the screen says they
  // are kept and how to reach them, on every step, until one enters.
  it.each([
    ['none', { ok: true, accounts: [], deviceNotebooks: 0 }, null],
    ['an answer without the count', { ok: true, accounts: [] }, null],
    ['one page', { ok: true, accounts: [], deviceNotebooks: 1 }, 'The page already on this device is kept here. Enter an account and you can save it to that account.'],
    ['three pages', { ok: true, accounts: [], deviceNotebooks: 3 }, 'The 3 pages already on this device are kept here. Enter an account and you can save them to that account.'],
    ['a count that is no count', { ok: true, accounts: [], deviceNotebooks: -2 }, null],
  ])('says how the pages already on this device are reached (%s)', async (_name, listed, sentence) => {
    await open({ account_list: listed, account_send_code: { ok: true } });
    const shown = () => container.querySelector('.cx-device-pages')?.textContent ?? null;
    expect(shown()).toBe(sentence);
    await sendTo('ana@x.pt');
    expect(container.textContent).toContain('We sent a code to ana@x.pt');
    expect(shown()).toBe(sentence);
  });

  it('keeps six digits at most in the code field and enters only with all six', async () => {
    await open({ account_list: { ok: true, accounts: [] }, account_send_code: { ok: true } });
    await sendTo('ana@x.pt');
    const code = field('.cx-account-code');
    await typeInto(code, '12a3 4');
    expect(code.value).toBe('1234');
    expect(button('Enter').disabled).toBe(true);
    await typeInto(code, '12345678');
    expect(code.value).toBe('123456');
    expect(button('Enter').disabled).toBe(false);
  });

  // A button that starts work keeps the focus while the work is under way:
  // it says it is unavailable and takes no second press until the answer.
  it.each([
    ['"Send the code"', 'account_send_code', [], async () => {
      await typeInto(field('input[type=email]'), 'ana@x.pt');
      return button('Send the code');
    }],
    ['"Enter"', 'account_sign_in', [], async () => {
      await sendTo('ana@x.pt');
      await typeInto(field('.cx-account-code'), '123456');
      return button('Enter');
    }],
    ['a known account', 'account_send_code', ROWS, async () => container.querySelector<HTMLButtonElement>('.cx-account-row')!],
  ])('keeps the focus on %s while it works, and ignores its presses meanwhile', async (_name, command, accounts, ready) => {
    let answer: (reply: unknown) => void = () => {};
    const waiting = () => new Promise((resolve) => (answer = resolve));
    const { commands } = await open({
      account_list: { ok: true, accounts },
      account_send_code: command === 'account_send_code' ? waiting : { ok: true },
      account_sign_in: waiting,
    });
    const pressed = await ready();
    await pressWhileItWorks(pressed);
    expect(commands.callsOf(command)).toHaveLength(1);
    await act(async () => answer({ ok: false, refused: 'too_many' }));
    await settle();
    expect(pressed.getAttribute('aria-disabled')).toBeNull();
    expect(document.activeElement).toBe(pressed);
  });

  it('opens the code form on "wait" with its seconds counting down', async () => {
    await open({ account_list: { ok: true, accounts: [] }, account_send_code: { ok: false, refused: 'wait', seconds: 42 } });
    await sendTo('ana@x.pt');
    expect(alertText()).toBe('We sent a code a moment ago. You can ask for another in 42 seconds.');
    // A refusal of the sending is not the code field's.
    expect(field('.cx-account-code').getAttribute('aria-invalid')).toBeNull();
    expect(button('Send another code in 42 s').disabled).toBe(true);
    await settle(1100);
    expect(button('Send another code in 41 s').disabled).toBe(true);
  });

  it('stays on the e-mail form with the text of any other refusal', async () => {
    await open({ account_list: { ok: true, accounts: [] }, account_send_code: { ok: false, refused: 'too_many' } });
    await sendTo('ana@x.pt');
    expect(alertText()).toBe('You asked for many codes in a row. Wait an hour before asking for another.');
    expect(container.querySelector('.cx-account-code')).toBeNull();
  });

  it('says how many tries are left, frees "Send another code" once the code is used up, and enters with the right one', async () => {
    const { commands, entered } = await open({
      account_list: { ok: true, accounts: [] },
      account_send_code: { ok: true },
      account_sign_in: [{ ok: false, refused: 'code', left: 4 }, { ok: false, refused: 'code', left: 0 }, ENTERED],
    });
    await sendTo('ana@x.pt');
    const code = field('.cx-account-code');
    expect(code.getAttribute('aria-invalid')).toBeNull();
    await typeInto(code, '000000');
    await click(button('Enter'));
    expect(alertText()).toBe('That is not the code. You can try 4 more times.');
    expect(button('Send another code in 60 s').disabled).toBe(true);
    // The refusal is the field's: it is marked invalid and described by it.
    expect(code.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(code.getAttribute('aria-describedby') ?? '')?.textContent).toBe('That is not the code. You can try 4 more times.');

    await click(button('Enter'));
    expect(alertText()).toContain('it was the last try');
    expect(button('Send another code').disabled).toBe(false);

    await click(button('Enter'));
    expect(commands.callsOf('account_sign_in').at(-1)).toMatchObject({ to: 'ana@x.pt', code: '000000', deviceName: 'Linux', locale: 'en-US' });
    expect(sessionStorage.getItem(KEYS.copyJustEntered)).toBe('u1');
    expect(entered).toEqual([expect.objectContaining({ signedIn: true, account: 'u1' })]);
  });

  it('lists the known accounts; one with an initial is mailed a code at once, one without opens the e-mail form', async () => {
    const { commands } = await open({ account_list: { ok: true, accounts: ROWS }, account_send_code: { ok: true } });
    expect(container.textContent).toContain('Accounts on this device');
    expect(container.textContent).toContain('3 pages');
    expect(container.querySelector('[role=group][aria-label=Language]')).not.toBeNull();

    await click(container.querySelectorAll<HTMLButtonElement>('.cx-account-row')[1]);
    expect(commands.callsOf('account_send_code')).toEqual([]);
    expect(container.querySelector('input[type=email]')).not.toBeNull();
    expect(alertText()).toContain('entered with a phone number');

    await click(button('Back to the accounts'));
    await click(container.querySelectorAll<HTMLButtonElement>('.cx-account-row')[0]);
    expect(commands.callsOf('account_send_code')).toEqual([{ account: 'u1', locale: 'en-US' }]);
    expect(container.textContent).toContain('We sent a code to a•••@x.pt');
    expect(container.querySelector('[role=group][aria-label=Language]')).toBeNull();
  });

  it('removes an account after asking, and shows the list the answer gives', async () => {
    const { commands } = await open({
      account_list: { ok: true, accounts: ROWS },
      account_forget: { ok: true, accounts: [ROWS[0]], status: { service: true, signedIn: false } },
    });
    await click(button('Remove an account from this device'));
    await click(container.querySelectorAll<HTMLButtonElement>('.cx-account-row')[1]);
    const dialog = document.querySelector<HTMLElement>('[role=dialog], [role=alertdialog]')!;
    expect(dialog.textContent).toContain('Remove the account +351 ••• ••• 789 from this device?');
    expect(commands.callsOf('account_forget')).toEqual([]);

    await click(buttonNamed(dialog, 'Remove'));
    await settle();
    expect(commands.callsOf('account_forget')).toEqual([{ id: 'u2' }]);
    expect(container.querySelectorAll('.cx-account-row')).toHaveLength(1);
  });

  it('offers help on the screen: only the steps of its form, then all of them, then the whole article', async () => {
    const { commands, helped } = await open({ account_list: { ok: true, accounts: [] }, account_send_code: { ok: true }, account_help_count: null });
    await click(button('Help on this screen'));
    const steps = () => [...document.querySelectorAll('[role=dialog] .cx-help-steps li')].map((li) => li.getAttribute('value'));
    expect(document.querySelector('[role=dialog]')?.textContent).toContain('Help · On this screen');
    expect(steps()).toEqual(['1', '2']);
    expect(commands.callsOf('account_help_count')).toEqual([{ event: 'help', article: 'entrar-com-o-email', door: 'pergunta' }]);
    await click(buttonNamed(document.body, 'See all the steps'));
    expect(steps()).toEqual(['1', '2', '3', '4']);
    await click(buttonNamed(document.body, 'Open all the help'));
    expect(helped).toEqual([{ screen: 'help', subject: 'comecar', article: 'entrar-com-o-email' }]);

    await sendTo('ana@x.pt');
    await click(button('Help on this screen'));
    expect(steps()).toEqual(['3', '4']);
  });
});
