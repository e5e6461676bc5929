import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, click, typeInto } from '../testing/mount-screen';
import { EmailScreen } from './EmailScreen';

let root: Root | null = null;
let container: HTMLElement;

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
});

async function open(script: Record<string, Reply | Reply[]>) {
  const commands = scriptedCommands(script);
  const seen = { confirmed: 0, left: 0 };
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(<EmailScreen invoke={commands.invoke} onConfirmed={() => seen.confirmed++} onLeave={() => seen.left++} />),
  );
  return { commands, seen };
}

const field = (selector: string) => container.querySelector<HTMLInputElement>(selector)!;
const alertText = () => container.querySelector('[role=alert]')?.textContent ?? null;

describe('the e-mail screen', () => {
  it("sends the account's new address, then confirms it with the mailed code", async () => {
    const { commands, seen } = await open({
      account_email: { ok: true },
      account_email_confirm: [{ ok: false, refused: 'code', left: 2 }, { ok: true }],
    });
    await typeInto(field('input[type=email]'), 'ana@x.pt');
    await click(buttonNamed(container, 'Send the code'));
    expect(commands.callsOf('account_email')).toEqual([{ to: 'ana@x.pt' }]);

    await typeInto(field('.cx-account-code'), '123456');
    await click(buttonNamed(container, 'Enter'));
    expect(alertText()).toBe('That is not the code. You can try 2 more times.');
    expect(seen.confirmed).toBe(0);
    await click(buttonNamed(container, 'Enter'));
    expect(commands.callsOf('account_email_confirm')).toEqual([
      { to: 'ana@x.pt', code: '123456' },
      { to: 'ana@x.pt', code: '123456' },
    ]);
    expect(seen.confirmed).toBe(1);
  });

  it('stays on the address with a refusal, and can leave the account', async () => {
    const { seen } = await open({ account_email: { ok: false, refused: 'email_taken' } });
    await typeInto(field('input[type=email]'), 'ana@x.pt');
    await click(buttonNamed(container, 'Send the code'));
    expect(alertText()).toContain('That email already belongs to another account.');
    await click(buttonNamed(container, 'Leave this account'));
    expect(seen.left).toBe(1);
  });
});
