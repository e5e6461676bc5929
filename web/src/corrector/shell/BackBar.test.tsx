import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { ComponentType } from 'react';
import { setDeviceKind } from '../../texts/device';
import { HomeScreen } from '../home/HomeScreen';
import { PageList } from '../home/PageList';
import { MeScreen } from '../me/MeScreen';
import { PageHost } from '../pages/PageHost';
import type { Place } from '../place';
import { PracticeScreen } from '../practice/PracticeScreen';
import { TalkScreen } from '../talk/TalkScreen';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import { WriteScreen } from '../write/WriteScreen';

const SIZES = { pages: 0, photographs: 0, lastMade: null, pagesAtLast: 0, withPhotographs: 0, withoutPhotographs: 0 };
const WRITTEN = { notebook: { id: 'n1', revision: 1, updatedAt: '' }, pages: { entries: [] } };
const MARKING = {
  id: 'm1',
  verdict: { code: 'clean', exercise: 0 },
  exercises: [{ label: '', verdict: { code: 'clean' }, lines: [{ text: 'x=2', mark: { verdict: 'given' } }] }],
};
const Page = () => <PageHost notebookId="n1" />;

let mounted: MountedScreen | null = null;

beforeAll(() => setDeviceKind('linux', 800));
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

async function open(Screen: ComponentType, place: Place, script: Record<string, Reply | Reply[]> = {}, wide = false) {
  const commands = scriptedCommands({ list_page_markings: [[]], copy_sizes: SIZES, ...script });
  mounted = await mountScreen(Screen, place, commands, { wide });
  await settle();
  return mounted;
}

const backOf = (container: HTMLElement) => container.querySelector<HTMLButtonElement>('.cx-back-bar button[aria-label="Back"]');

describe('the narrow screens', () => {
  it.each<[string, ComponentType, Place, Record<string, Reply | Reply[]>]>([
    ['Me', MeScreen, { screen: 'me', depth: 1 }, {}],
    ['the page list', PageList, { screen: 'notebook', depth: 1 }, {}],
    ['the keyboard', WriteScreen, { screen: 'write', depth: 1 }, {}],
    ['by hand', WriteScreen, { screen: 'write', way: 'hand', depth: 1 }, {}],
    ['practice', PracticeScreen, { screen: 'practice', slip: 'moved-keeps-sign', from: 'list', depth: 1 }, {}],
    ['a marked page', Page, { screen: 'page', notebookId: 'n1', depth: 1 }, { open_notebook: WRITTEN, read_page_marking: MARKING }],
    ['a page that is gone', Page, { screen: 'page', notebookId: 'n1', depth: 1 }, { open_notebook: new CommandFailure('notebook_not_found') }],
  ])('%s: the back control goes back', async (_name, Screen, place, script) => {
    const { container, moves } = await open(Screen, place, script);
    const back = backOf(container);
    expect(back).not.toBeNull();
    await click(back!);
    expect(moves).toEqual([{ to: 'back' }]);
  });

  it('keep the marked page menu beside the back control', async () => {
    const { container } = await open(Page, { screen: 'page', notebookId: 'n1', depth: 1 }, { open_notebook: WRITTEN, read_page_marking: MARKING });
    expect(container.querySelector('.cx-back-bar [aria-label="More options"]')).not.toBeNull();
  });

  it('wide, leave the way back to the column', async () => {
    const { container } = await open(MeScreen, { screen: 'me', depth: 1 }, {}, true);
    expect(container.querySelector('.cx-back-bar')).toBeNull();
  });

  it('wide, keep the way back where the column has no entry to go back by: writing to the team', async () => {
    const { container, moves } = await open(TalkScreen, { screen: 'talk', depth: 2 }, {}, true);
    await click(backOf(container)!);
    expect(moves).toEqual([{ to: 'back' }]);
  });

  it('a page that is gone, even opened with nothing behind it, leads to Today', async () => {
    const { container, moves } = await open(Page, { screen: 'page', notebookId: 'n1', depth: 0 }, { open_notebook: new CommandFailure('notebook_not_found') });
    expect(container.textContent).toContain('This page is no longer here.');
    await click(buttonNamed(container, 'Go to Today'));
    expect(moves).toEqual([{ to: 'home' }]);
  });
});

describe('the narrow Today', () => {
  it('counts the unread notices on the Me button, and Me lists them', async () => {
    // Each a second older than the one before: the list shows the newest first.
    const now = Date.now();
    const notice = (id: string, read: boolean, age: number) => ({
      id, kind: 'copy', title: `Notice ${id}`, text: 'Text.', action: { label: 'Open', to: 'copy' }, at: now - age * 1000, read,
    });
    localStorage.setItem('kelvra-notices', JSON.stringify([notice('a', false, 0), notice('b', false, 1), notice('c', true, 2)]));
    try {
      const home = await open(HomeScreen, { screen: 'home', depth: 0 });
      expect(home.container.querySelector('.cx-head button')?.getAttribute('aria-label')).toBe('Me · 2 unread');
      home.unmount();
      const me = await open(MeScreen, { screen: 'me', depth: 1 });
      const listed = me.container.querySelector('section[aria-label="Notifications"]');
      expect([...listed!.querySelectorAll('.cx-notice-title')].map((title) => title.textContent)).toEqual(['Notice a', 'Notice b', 'Notice c']);
      await click(buttonNamed(listed as HTMLElement, 'Mark all as read'));
      expect(listed!.querySelector('.cx-notice-unread')).toBeNull();
    } finally {
      localStorage.removeItem('kelvra-notices');
    }
  });


  it.each<[string, Array<{ to: unknown }>]>([
    ['Me', [{ to: { screen: 'me' } }]],
    ['Notebook', [{ to: { screen: 'notebook' } }]],
    ['Today', [{ to: 'home' }]],
  ])('%s leads where it says', async (name, expected) => {
    const { container, moves } = await open(HomeScreen, { screen: 'home', depth: 0 });
    const button = name === 'Me' ? container.querySelector<HTMLButtonElement>('.cx-head button[aria-label="Me"]') : buttonNamed(container.querySelector('nav[aria-label="Places"]')!, name);
    await click(button!);
    expect(moves.map(({ to }) => ({ to }))).toEqual(expected);
  });
});
