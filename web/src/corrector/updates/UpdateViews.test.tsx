import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { NoticeStore } from '../notices';
import { scriptedCommands, type Reply, type ScriptedCommands } from '../testing/scripted-commands';
import { settle } from '../testing/shell-for-tests';
import { pressWhileItWorks } from '../testing/mount-screen';
import { Updates } from './updates';
import { UpdateDialogs, UpdateRailButton, UpdateSection } from './UpdateViews';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const NOTES = 'Marks come faster.\nAnd clearer.\n\nCopies keep their photographs.';
const offer = (more: Record<string, unknown> = {}) => ({ version: '0.1.8', notes: NOTES, size: 3_145_728, how: 'restart', store: null, ...more });
const status = (stage: string, more: Record<string, unknown> = {}) => ({
  stage,
  version: '0.1.8',
  received: 0,
  total: 3_145_728,
  why: null,
  installed: '0.1.7',
  ...more,
});

let root: Root | null = null;
let container: HTMLElement;

afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  container?.remove();
  localStorage.clear();
});

async function shown(script: Record<string, Reply | Reply[]>): Promise<{ updates: Updates; commands: ScriptedCommands }> {
  const commands = scriptedCommands(script);
  const updates = new Updates({ invoke: commands.invoke, notices: new NoticeStore() });
  await updates.check();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(
      <>
        <UpdateSection updates={updates} />
        <UpdateRailButton updates={updates} />
        <UpdateDialogs updates={updates} />
      </>,
    ),
  );
  return { updates, commands };
}

const section = () => container.querySelector('section');
const sectionTexts = () => [...(section()?.querySelectorAll('p, button') ?? [])].map((e) => e.textContent);
const dialog = () => document.querySelector<HTMLElement>('[role=dialog]');
const buttonIn = (scope: ParentNode | null, label: string) =>
  [...(scope?.querySelectorAll('button') ?? [])].find((b) => b.textContent === label || b.getAttribute('aria-label') === label)!;
const click = async (element: Element) => {
  await act(async () => (element as HTMLElement).click());
  await settle();
};

describe('the side column section', () => {
  it.each([
    ['found', status('found'), ['New version · 0.1.8', "What's new", 'Update']],
    ['fetching, 42%', status('fetching', { received: 1_321_206 }), ['Downloading 0.1.8', '42% · You can keep working.']],
    ['fetching, size unknown', status('fetching', { total: 0 }), ['Downloading 0.1.8', 'You can keep working.']],
    ['ready', status('ready'), ['0.1.8 is ready', 'It is installed when you restart.', 'Restart and update']],
    ['refused by the check', status('failed', { why: 'signature' }), ['0.1.8 was not installed', 'It did not pass the check.']],
    ['not installed', status('failed', { why: 'install' }), ["I couldn't install 0.1.8", 'Close Kelvra and open it again.']],
    ['not downloaded', status('failed', { why: 'network' }), ["I couldn't download 0.1.8", "I'll try again later.", 'Try again']],
  ])('%s', async (_, answer, texts) => {
    await shown({ update_check: offer(), update_status: answer });
    expect(sectionTexts()).toEqual(texts);
    expect(section()?.getAttribute('aria-label')).toBe(texts[0]);
  });

  it('shows how far a download got, and a moving bar when its size is unknown', async () => {
    await shown({ update_check: offer(), update_status: status('fetching', { received: 1_321_206 }) });
    expect(container.querySelector('progress')?.getAttribute('value')).toBe('42');
    act(() => root!.unmount());
    root = null;
    container.remove();
    await shown({ update_check: offer(), update_status: status('fetching', { total: 0 }) });
    expect(container.querySelector('progress')?.hasAttribute('value')).toBe(false);
    expect(container.querySelector('progress')?.getAttribute('aria-label')).toBe('Downloading 0.1.8');
  });

  it('offers no notes without any, and nothing at all before an offer or for the other roads', async () => {
    await shown({ update_check: offer({ notes: '' }), update_status: status('found') });
    expect(sectionTexts()).toEqual(['New version · 0.1.8', 'Update']);
    for (const script of [{ update_check: null }, { update_check: offer({ how: 'installer' }) }, { update_check: offer({ how: 'store' }) }]) {
      act(() => root!.unmount());
      container.remove();
      await shown({ ...script, update_status: status('found') });
      expect(section()).toBeNull();
      expect(buttonIn(container, 'New version 0.1.8')).toBeUndefined();
    }
  });

  it('"Try again" downloads again and "Restart and update" puts the version in place', async () => {
    const again = await shown({ update_check: offer(), update_status: status('failed', { why: 'network' }), update_fetch: status('ready') });
    await click(buttonIn(section(), 'Try again'));
    expect(again.commands.callsOf('update_fetch')).toHaveLength(1);
    expect(sectionTexts()).toEqual(['0.1.8 is ready', 'It is installed when you restart.', 'Restart and update']);
    again.commands.answer('update_apply', new Promise(() => {}));
    // While the program restarts, the button waits: it keeps the focus and a
    // second press asks for nothing.
    await pressWhileItWorks(buttonIn(section(), 'Restart and update'), click);
    expect(again.commands.callsOf('update_apply')).toHaveLength(1);
  });
});

describe("what's new", () => {
  it('opens from the section or the rail with the notes, and closes with "Later"', async () => {
    const { commands } = await shown({ update_check: offer(), update_status: status('found'), update_fetch: status('fetching') });
    expect(dialog()).toBeNull();
    await click(buttonIn(section(), "What's new"));
    expect(dialog()?.querySelector('h2')?.textContent).toBe("What's new in 0.1.8");
    expect([...dialog()!.querySelectorAll('.dialog-body p')].map((p) => p.textContent)).toEqual([
      'Version 0.1.8 · 3 MB',
      'Marks come faster. And clearer.',
      'Copies keep their photographs.',
      'Your pages and what you have learned stay as they are.',
    ]);
    await click(buttonIn(dialog(), 'Later'));
    expect(dialog()).toBeNull();

    await click(buttonIn(container, 'New version 0.1.8'));
    await click(buttonIn(dialog(), 'Update'));
    expect(commands.callsOf('update_fetch')).toHaveLength(1);
    expect(dialog()?.textContent).toContain('Downloading 0.1.8');
  });
});

describe("the installer's sheet", () => {
  it('downloads, waits, hands the version over and says what the system asks', async () => {
    const { updates, commands } = await shown({
      update_check: offer({ how: 'installer' }),
      update_status: [status('none'), status('ready')],
      update_fetch: status('fetching'),
      update_apply: { state: 'allow' },
    });
    await act(async () => void updates.act());
    expect(dialog()?.querySelector('h2')?.textContent).toBe('There is a new version of Kelvra');
    await pressWhileItWorks(buttonIn(dialog(), "Install when it's done"), click);
    await settle(550);
    await settle();
    expect(commands.callsOf('update_apply')).toHaveLength(1);
    expect(dialog()?.textContent).toContain('Allow installing apps on the screen that opened, then come back here.');
    expect(buttonIn(dialog(), 'Install')).toBeDefined();
  });
});
