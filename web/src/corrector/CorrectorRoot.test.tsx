import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { fileBytes } from '../notebook/pages/bytes';
import type { CorrectorShell } from './shell';
import type { ImagePlatform } from './pages/preparation';
import { scriptedCommands, type Reply, type ScriptedCommands } from './testing/scripted-commands';
import CorrectorRoot from './CorrectorRoot';
import { copyToRestore } from './me/copy-source';
import { allTopics } from './learn/topics';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Every screen is replaced by a marker naming it, which also hands the test
// the shell the root gave it.
const screens = vi.hoisted(() => ({
  shell: null as CorrectorShell | null,
  module: async (exportName: string, marker: string) => {
    const { createElement } = await import('react');
    const { useShell } = await import('./shell');
    const Stub = (props: { notebookId?: string }) => {
      screens.shell = useShell();
      return createElement('p', { 'data-screen': props.notebookId ? `${marker}:${props.notebookId}` : marker });
    };
    return { [exportName]: Stub };
  },
}));
vi.mock('./home/HomeScreen', () => screens.module('HomeScreen', 'home'));
vi.mock('./home/PageList', () => screens.module('PageList', 'pageList'));
vi.mock('./pages/PageHost', () => screens.module('PageHost', 'pageHost'));
vi.mock('./pages/KeepingScreen', () => screens.module('KeepingScreen', 'keeping'));
vi.mock('./practice/PracticeScreen', () => screens.module('PracticeScreen', 'practice'));
vi.mock('./write/WriteScreen', () => screens.module('WriteScreen', 'write'));
vi.mock('./me/MeScreen', async () => ({ ...(await screens.module('MeScreen', 'me')), ...(await screens.module('CopiedScreen', 'copied')) }));
vi.mock('./me/RestoreScreen', () => screens.module('RestoreScreen', 'restore'));
vi.mock('./help/HelpScreen', () => screens.module('HelpScreen', 'help'));
vi.mock('./talk/TalkScreen', () => screens.module('TalkScreen', 'talk'));
// The live session counts how often it is mounted.
const live = vi.hoisted(() => ({ mounts: 0 }));
vi.mock('./live/LiveScreen', async () => {
  const { createElement, useEffect } = await import('react');
  const { useShell } = await import('./shell');
  return {
    LiveScreen: () => {
      screens.shell = useShell();
      useEffect(() => void (live.mounts += 1), []);
      return createElement('p', { 'data-live': 'live' }, 'live');
    },
  };
});
// The film stands in as a marker that holds its entry and ends when asked.
const intro = vi.hoisted(() => ({ onBack: 0, finish: null as null | (() => void) }));
vi.mock('./intro/IntroFilm', async () => {
  const { createElement, useEffect } = await import('react');
  const { KEYS, INTRO_VERSION, writeLocal } = await import('../storage/disk');
  return {
    default: function Film({ onDone, hold }: { onDone: () => void; hold: (onBack: () => void) => { remove(): Promise<void> } }) {
      useEffect(() => {
        const entry = hold(() => (intro.onBack += 1));
        intro.finish = () => {
          writeLocal(KEYS.introSeen, INTRO_VERSION);
          void entry.remove().then(onDone);
        };
      }, []);
      return createElement('div', { 'data-intro': '' });
    },
  };
});

const READY = { status: 'ready', platform: 'linux', debug: false, startedAtMs: 1_000, interface: 'corrector' };
const never: Reply = () => new Promise(() => {});

let root: Root | null = null;
let container: HTMLElement;

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('kelvra-intro-seen', '0.1');
  screens.shell = null;
  intro.onBack = 0;
  intro.finish = null;
});

afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  container?.remove();
});

async function settle() {
  for (let i = 0; i < 4; i++) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

// Hashing runs off the test's clock, so some steps take longer than a few turns.
async function until(condition: () => boolean) {
  for (let i = 0; i < 200 && !condition(); i++) await settle();
  expect(condition()).toBe(true);
}

async function mount({
  width = 800,
  state = null as unknown,
  script = {} as Record<string, Reply | Reply[]>,
  images,
  setup,
  listenCopyOpened = async () => () => {},
  deskTab = null as { tab: string; place: unknown } | null,
}: {
  width?: number;
  state?: unknown;
  script?: Record<string, Reply | Reply[]>;
  images?: ImagePlatform;
  setup?: (commands: ScriptedCommands) => void;
  listenCopyOpened?: (handler: () => void) => Promise<() => void>;
  deskTab?: { tab: string; place: unknown } | null;
} = {}) {
  Object.defineProperty(window, 'innerWidth', { value: width, configurable: true, writable: true });
  window.history.replaceState(state, '');
  const commands = scriptedCommands({ startup_status: READY, list_page_markings: [[]], ...script });
  setup?.(commands);
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<CorrectorRoot invoke={commands.invoke} listen={async () => () => {}} listenCopyOpened={listenCopyOpened} images={images} now={() => 3_500} deskTab={deskTab} />));
  await settle();
  return commands;
}

const shownScreen = () => container.querySelector('[data-screen]')?.getAttribute('data-screen') ?? container.textContent;
const names = (commands: ScriptedCommands) => commands.calls.map((call) => call.name);
const button = (label: string) =>
  [...container.querySelectorAll('button')].find((b) =>
    [b.getAttribute('aria-label'), b.textContent?.trim(), b.querySelector('.cx-side-label')?.textContent].includes(label),
  )!;
const click = async (element: Element) => {
  await act(async () => (element as HTMLElement).click());
  await settle();
};

describe('choosing the screen', () => {
  it.each([
    ['no answer yet', { startup_status: never }, null, 800, 'Opening your pages…'],
    ['the store still opening', { startup_status: { status: 'opening' } }, null, 800, 'Opening your pages…'],
    ['a blocked store', { startup_status: { status: 'blocked', error: { code: 'storage_corrupt', message: 'The store is damaged.' } } }, null, 800, "I couldn't open your pages.The store is damaged.Try again"],
    ['home', {}, null, 800, 'home'],
    ['a page, narrow', {}, { screen: 'page', notebookId: 'n1', depth: 1 }, 800, 'pageHost:n1'],
    ['an explanation, narrow', {}, { screen: 'explanation', notebookId: 'n2', exercise: 0, line: 1, depth: 2 }, 800, 'pageHost:n2'],
    ['a reading, wide', {}, { screen: 'reading', notebookId: 'n1', depth: 1 }, 1200, 'pageList'],
    ['the notebook, narrow', {}, { screen: 'notebook', depth: 1 }, 800, 'pageList'],
    ['practice of a slip with exercises', {}, { screen: 'practice', slip: 'moved-keeps-sign', from: 'page', depth: 1 }, 800, 'practice'],
    ['practice of a slip without', {}, { screen: 'practice', slip: 'no-such-slip', from: 'page', depth: 1 }, 800, 'home'],
    ['writing', {}, { screen: 'write', depth: 1 }, 1200, 'write'],
    ['a screen this build lacks', {}, { screen: 'nowhere', depth: 1 }, 1200, 'home'],
    ['me', {}, { screen: 'me', depth: 1, copy: true }, 1200, 'me'],
    ['restoring a copy', {}, { screen: 'restore', depth: 2 }, 800, 'restore'],
    ['a made copy', {}, { screen: 'copied', depth: 2 }, 800, 'copied'],
    ['the help', {}, { screen: 'help', depth: 1, article: 'ajuda-sem-rede' }, 800, 'help'],
    ['writing to the team', {}, { screen: 'talk', depth: 1 }, 800, 'talk'],
    ['the help while nobody has entered', { account_status: { service: true, signedIn: false } }, { screen: 'help', depth: 1 }, 800, 'help'],
    ['writing to the team while nobody has entered', { account_status: { service: true, signedIn: false } }, { screen: 'talk', depth: 1 }, 800, 'talk'],
  ])('%s', async (_name, script, state, width, expected) => {
    await mount({ script, state, width });
    expect(shownScreen()).toBe(expected);
  });

  it('a failed start-up counts as blocked, asks nothing else, and "Try again" opens the store', async () => {
    const commands = await mount({
      script: { retry_open_store: [{ status: 'blocked' }, READY] },
      setup: (c) => c.fail('startup_status', 'storage_unavailable'),
    });
    expect(container.textContent).toContain("I couldn't open your pages.");
    expect(names(commands)).toEqual(['startup_status']);

    await click(button('Try again'));
    expect(container.textContent).toContain("I couldn't open your pages.");
    await click(button('Try again'));
    expect(shownScreen()).toBe('home');
    expect(names(commands)).toEqual(['startup_status', 'retry_open_store', 'retry_open_store', 'account_status', 'update_check', 'list_page_markings', 'copy_opened']);
  });
});

const summary = (n: number) => ({
  notebookId: `nb-${n}`,
  updatedAt: `2026-01-0${n}T10:00:00Z`,
  firstLine: '',
  thumbnailAssetId: 'asset',
});
const PAGES = [1, 2, 3, 4, 5].map(summary);
const column = () => container.querySelector('nav[aria-label="Places"]');
const recentPages = () => [...container.querySelectorAll('.cx-side-page')] as HTMLElement[];
const current = () => [...container.querySelectorAll('[aria-current="page"]')].map((e) => e.textContent);

describe('the account', () => {
  it('is asked about once the store is ready, and the pages once it says they can be listed', async () => {
    const commands = await mount({ script: { account_status: { service: false } } });
    expect(names(commands).slice(0, 2)).toEqual(['startup_status', 'account_status']);
    expect(names(commands)).toContain('list_page_markings');
    expect(shownScreen()).toBe('home');
  });

  it('puts the sign-in in front of every screen while nobody has entered, and entering leads home', async () => {
    const signedIn = { service: true, signedIn: true, account: 'u1', shown: 'a•••@x.pt', locale: null };
    const commands = await mount({
      state: { screen: 'me', depth: 1 },
      script: {
        account_status: { service: true, signedIn: false },
        list_page_markings: [PAGES, PAGES],
        account_list: { ok: true, accounts: [{ id: 'u1', shown: 'a•••@x.pt', initial: 'A', pages: 2, current: false, carried: true }] },
        account_send_code: { ok: true },
        account_sign_in: { ok: true, account: 'u1', status: signedIn },
        account_view: { ok: true },
      },
    });
    expect(container.textContent).toContain('Enter or create an account');
    // Nobody's pages are asked for, so nothing is refused and nothing shown.
    expect(names(commands)).not.toContain('list_page_markings');
    expect(container.querySelector('.cx-side-page, .cx-rows, .cx-left-card')).toBeNull();

    await click(container.querySelector('.cx-account-row')!);
    const code = container.querySelector<HTMLInputElement>('.cx-account-code')!;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(code, '123456');
    await act(async () => code.dispatchEvent(new Event('input', { bubbles: true })));
    await click(button('Enter'));
    expect(shownScreen()).toBe('home');
    expect(screens.shell?.account).toMatchObject({ signedIn: true, account: 'u1' });
    // The entered account's pages are listed afresh.
    expect(names(commands).slice(names(commands).indexOf('account_sign_in'))).toContain('list_page_markings');
  });
});

describe('an account without an e-mail address', () => {
  it('is asked for one before anything else is shown', async () => {
    const signedIn = { service: true, signedIn: true, account: 'u1', shown: null, locale: null };
    await mount({ script: { account_status: signedIn, account_view: { ok: true, account: { email_needed: true } } } });
    await until(() => container.textContent?.includes('Your account needs an email') === true);
  });
});

describe('the copy offer', () => {
  it('shows right after entering an account with no pages, once', async () => {
    sessionStorage.setItem('kelvra-copy-just-entered', 'u1');
    const signedIn = { service: true, signedIn: true, account: 'u1', shown: 'a•••@x.pt', locale: null };
    await mount({ script: { account_status: signedIn, copy_sizes: { pages: 0 }, account_view: { ok: true, account: { email_needed: false } } } });
    await until(() => container.textContent?.includes('Do you have a copy of your pages?') === true);
    await click(button('Start without it'));
    expect(shownScreen()).toBe('home');
    expect(localStorage.getItem('kelvra-copy-offered')).toBe('1');
    expect(sessionStorage.getItem('kelvra-copy-just-entered')).toBeNull();
  });

  it('is put away when a copy the program was opened with arrives, and restore opens', async () => {
    sessionStorage.setItem('kelvra-copy-just-entered', 'u1');
    const signedIn = { service: true, signedIn: true, account: 'u1', shown: 'a•••@x.pt', locale: null };
    let announce = () => {};
    await mount({
      script: {
        account_status: signedIn,
        copy_sizes: { pages: 0 },
        account_view: { ok: true, account: { email_needed: false } },
        copy_opened: [null, { id: 'c-1', name: 'Copy.kelvra' }],
      },
      listenCopyOpened: async (handler) => {
        announce = handler;
        return () => {};
      },
    });
    await until(() => container.textContent?.includes('Do you have a copy of your pages?') === true);
    await act(async () => announce());
    await settle();
    expect(shownScreen()).toBe('restore');
    expect(localStorage.getItem('kelvra-copy-offered')).toBe('1');
  });
});

describe('the side column', () => {
  it('offers Today, the notebook with its count and the four newest pages, and moves by the column rules', async () => {
    await mount({ width: 1200, script: { list_page_markings: [PAGES] } });
    expect(column()!.className).toContain('cx-side-full');
    expect(button('Notebook').textContent).toBe('Notebook5');
    expect(recentPages()).toHaveLength(4);
    expect(current()).toEqual(['Today']);

    await click(button('Notebook'));
    expect(window.history.state).toEqual({ screen: 'notebook', depth: 1 });
    expect(shownScreen()).toBe('pageList');
    await click(button('Notebook'));
    expect(window.history.state).toEqual({ screen: 'notebook', depth: 1 });

    await click(recentPages()[0]);
    expect(window.history.state).toEqual({ screen: 'page', notebookId: 'nb-5', depth: 2 });
    await click(recentPages()[0]);
    expect(window.history.state).toEqual({ screen: 'page', notebookId: 'nb-5', depth: 2 });
    expect(current()).toEqual(['Notebook5', recentPages()[0].textContent]);

    await click(button('Today'));
    expect(window.history.state).toBeNull();
    expect(shownScreen()).toBe('home');
  });

  it('offers Me last, marked also while a copy is restored', async () => {
    await mount({ width: 1200, state: { screen: 'restore', depth: 1 } });
    expect(current()).toEqual(['Me']);
    await click(button('Notebook'));
    expect(window.history.state).toEqual({ screen: 'notebook', depth: 2 });
    await click(button('Me'));
    expect(window.history.state).toEqual({ screen: 'me', depth: 2 });
    expect(shownScreen()).toBe('me');
    await click(button('Me'));
    expect(window.history.state).toEqual({ screen: 'me', depth: 2 });
  });

  it('offers the help, which always pushes and is a page without the column; talking to the team marks the help', async () => {
    await mount({ width: 1200, state: { screen: 'me', depth: 1 } });
    await click(button('Help'));
    expect(window.history.state).toEqual({ screen: 'help', depth: 2 });
    expect([shownScreen(), column()]).toEqual(['help', null]);
    await mount({ width: 1200, state: { screen: 'talk', depth: 1 } });
    expect(current()).toEqual(['Help']);
  });

  it('is a rail under 1,100 pixels that lays the column over the screen until Escape', async () => {
    await mount({ width: 1000 });
    expect(column()!.className).toContain('cx-rail');
    await click(button('Open the column'));
    expect(container.querySelector('.cx-veil')).not.toBeNull();
    expect(container.querySelector('.cx-side-over')).not.toBeNull();
    await act(async () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(container.querySelector('.cx-veil')).toBeNull();

    await click(button('Open the column'));
    await click(container.querySelector('.cx-veil')!);
    expect(container.querySelector('.cx-side-over')).toBeNull();
    await click(button('Open the column'));
    await click(container.querySelector('.cx-side-over .cx-side-item:not([aria-current])')!);
    expect([container.querySelector('.cx-side-over'), window.history.state]).toEqual([null, { screen: 'notebook', depth: 1 }]);
  });

  it('keeps its width within bounds in 16-pixel steps, and its folding', async () => {
    await mount({ width: 1200 });
    const handle = () => container.querySelector('[role="separator"]') as HTMLElement;
    const press = (key: string) => act(async () => handle().dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    await press('ArrowRight');
    expect([handle().getAttribute('aria-valuenow'), localStorage.getItem('kelvra-side-width')]).toEqual(['264', '264']);
    await press('End');
    await press('ArrowRight');
    expect(handle().getAttribute('aria-valuenow')).toBe('360');
    await press('Home');
    await press('ArrowLeft');
    expect(localStorage.getItem('kelvra-side-width')).toBe('200');

    await click(button('Fold the column'));
    expect([column()!.className.includes('cx-rail'), localStorage.getItem('kelvra-side-folded')]).toEqual([true, '1']);
    await click(button('Open the column'));
    expect([column()!.className.includes('cx-side-full'), localStorage.getItem('kelvra-side-folded')]).toEqual([true, '0']);
  });

  it('hides in focus mode where the screen allows it, and Escape leaves it', async () => {
    await mount({ width: 1200 });
    expect(button('Focus')).toBeUndefined();
    await mount({ width: 1200, state: { screen: 'notebook', depth: 1 } });
    await click(button('Focus'));
    expect(column()).toBeNull();
    expect(button('Leave focus Esc')).toBeDefined();
    await act(async () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(column()).not.toBeNull();
  });
});

describe('copies the program was opened with', () => {
  it('are asked for once the store is ready and at each announcement, and open restore', async () => {
    let announce = () => {};
    const commands = await mount({
      script: { copy_opened: [null, { id: 'c-1', name: 'Copy.kelvra' }] },
      listenCopyOpened: async (handler) => {
        announce = handler;
        return () => {};
      },
    });
    expect(commands.callsOf('copy_opened')).toHaveLength(1);
    expect(shownScreen()).toBe('home');

    await act(async () => announce());
    await settle();
    expect(commands.callsOf('copy_opened')).toHaveLength(2);
    expect(shownScreen()).toBe('restore');
    expect(window.history.state).toEqual({ screen: 'restore', depth: 1 });
    expect(copyToRestore()).toEqual({ kind: 'opened', id: 'c-1', name: 'Copy.kelvra' });
  });

  it('are not asked for while the store opens, and a failed ask changes nothing', async () => {
    const opening = await mount({ script: { startup_status: { status: 'opening' } } });
    expect(opening.callsOf('copy_opened')).toEqual([]);
    act(() => root!.unmount());
    root = null;
    container.remove();

    const commands = await mount({ setup: (c) => c.fail('copy_opened', 'unknown_command') });
    expect(commands.callsOf('copy_opened')).toHaveLength(1);
    expect(shownScreen()).toBe('home');
  });
});

describe('scroll memory', () => {
  it('starts a pushed screen at the top and lands back where each depth was left', async () => {
    await mount({ width: 1200, script: { list_page_markings: [PAGES] } });
    const scroller = container.querySelector('.cx') as HTMLElement;
    scroller.scrollTop = 120;
    await click(button('Notebook'));
    expect(scroller.scrollTop).toBe(0);
    scroller.scrollTop = 40;
    await click(recentPages()[1]);
    expect(scroller.scrollTop).toBe(0);
    await act(async () => window.history.back());
    await settle();
    expect([window.history.state?.screen, scroller.scrollTop]).toEqual(['notebook', 40]);
    await act(async () => window.history.back());
    await settle();
    expect(scroller.scrollTop).toBe(120);
  });
});

describe('notices', () => {
  it('counts the unread ones on the bell, marks them all read, and follows a notice', async () => {
    const notice = (id: string, at: number) => ({
      id,
      kind: 'update',
      title: `Title ${id}`,
      text: 'Text',
      action: { label: `Open ${id}`, to: 'notebook' },
      at,
      read: false,
    });
    localStorage.setItem('kelvra-notices', JSON.stringify([notice('a', 1_000), notice('b', 2_000)]));
    await mount({ width: 1200 });
    const bell = () => container.querySelector('.cx-bell') as HTMLElement;
    expect([bell().getAttribute('aria-label'), bell().querySelector('.cx-badge')!.textContent]).toEqual(['Notifications (2)', '2']);

    await click(bell());
    const inPanel = (label: string) => [...document.body.querySelectorAll('button')].find((b) => b.textContent === label)!;
    await click(inPanel('Open b'));
    expect(bell().getAttribute('aria-label')).toBe('Notifications (1)');
    expect(window.history.state).toEqual({ screen: 'notebook', depth: 1 });

    await click(bell());
    await click(inPanel('Mark all as read'));
    expect(bell().getAttribute('aria-label')).toBe('Notifications');
    expect(JSON.parse(localStorage.getItem('kelvra-notices')!).map((n: { read: boolean }) => n.read)).toEqual([true, true]);
  });

  it('tells of the rules of a topic a page practised, and the notice opens the topic', async () => {
    const [topic] = allTopics();
    const practised = { notebookId: 'p', updatedAt: '2026-12-19T10:00:00Z', practice: { slip: 'moved-keeps-sign', exercise: topic.lessons[0].exercises[0] } };
    await mount({ width: 1200, script: { list_page_markings: [[practised]] } });
    const bell = () => container.querySelector('.cx-bell') as HTMLElement;
    expect(bell().getAttribute('aria-label')).toBe('Notifications (1)');
    await click(bell());
    expect(document.body.textContent).toContain(`Two rules in ${topic.title}`);
    await click([...document.body.querySelectorAll('button')].find((b) => b.textContent === `Open ${topic.title}`)!);
    expect(window.history.state).toEqual({ screen: 'theme', theme: topic.id, depth: 1 });
  });
});

describe('updates', () => {
  const OFFER = { version: '0.1.8', notes: 'Faster marks. More.', size: 100, how: 'restart', store: null };
  const STATUS = { stage: 'none', version: null, received: 0, total: null, why: null, installed: '0.1.7' };

  it('an offer shows in the side column and the bell; its notice starts the download', async () => {
    const commands = await mount({
      width: 1200,
      script: {
        update_check: OFFER,
        update_status: [STATUS, { ...STATUS, stage: 'fetching', version: '0.1.8', received: 50, total: 100 }],
        update_fetch: { ...STATUS, stage: 'fetching', version: '0.1.8', total: 100, installed: '' },
      },
    });
    const side = () => container.querySelector('.cx-update')?.textContent;
    expect(side()).toBe("New version · 0.1.8What's newUpdate");
    expect(container.querySelector('.cx-bell')?.getAttribute('aria-label')).toBe('Notifications (1)');

    await click(container.querySelector('.cx-bell')!);
    const notice = [...document.body.querySelectorAll('.cx-notice')].find((n) => n.textContent?.includes('New version · 0.1.8'))!;
    expect(notice.textContent).toBe('New version · 0.1.8Faster marks.Update');
    await click(notice.querySelector('button')!);
    expect(commands.callsOf('update_fetch')).toHaveLength(1);
    expect(side()).toBe('Downloading 0.1.80% · You can keep working.');
    await act(() => new Promise((resolve) => setTimeout(resolve, 550)));
    expect(side()).toBe('Downloading 0.1.850% · You can keep working.');
  });

  it('are not asked about from a desk tab, whose window asks', async () => {
    const commands = await mount({ width: 1200, script: { update_check: OFFER, update_status: STATUS }, deskTab: { tab: 't1', place: { screen: 'notebook', depth: 0 } } });
    expect(commands.callsOf('update_check')).toHaveLength(0);
  });

  it('the folded rail offers a button that opens the notes', async () => {
    localStorage.setItem('kelvra-side-folded', '1');
    await mount({ width: 1200, script: { update_check: OFFER, update_status: STATUS } });
    await click(button('New version 0.1.8'));
    expect(document.body.querySelector('[role=dialog] h2')?.textContent).toBe("What's new in 0.1.8");
  });
});

describe('taking a page', () => {
  const images: ImagePlatform = {
    decode: async () => ({ width: 640, height: 480, close() {} }),
    resize: async (_, size) => ({ ...size, close() {} }),
    encodeJpeg: async () => new Blob([new Uint8Array([1, 2, 3])], { type: 'image/jpeg' }),
    bytesOf: fileBytes,
    previewUrl: () => '',
  };

  it.each([
    ['replaces the practice screen', { screen: 'practice', slip: 'moved-keeps-sign', from: 'page', depth: 1 }, 1],
    ['is pushed after the page list', { screen: 'notebook', depth: 1 }, 2],
  ])('keeps the page, records what it answers, and its reading %s', async (_name, state, depth) => {
    let finish = () => {};
    const commands = await mount({
      images,
      state,
      script: {
        list_page_markings: [[], [PAGES[0]]],
        create_notebook: { notebook: { id: 'nb-new' } },
        begin_page_import: { publicationToken: 'token' },
        write_page_import_chunk: null,
        open_notebook: { notebook: { revision: 3 } },
        finish_page_import: () => new Promise((resolve) => (finish = () => resolve(null))),
      },
    });
    const practice = { slip: 'moved-keeps-sign', exercise: 'mks-1' };
    await act(async () => screens.shell!.takePage(new File([new Uint8Array(5)], 'sheet.png', { type: 'image/png' }), 'camera', { practice }));
    await until(() => commands.callsOf('begin_page_import').length === 1);
    expect(shownScreen()).toBe('keeping');
    expect(commands.callsOf('create_notebook')[0]).toMatchObject({ title: 'Page 1970-01-01T00:00:03.500Z', notation: 'en' });
    // A computer's camera button chooses a file.
    expect(commands.callsOf('begin_page_import')[0]).toMatchObject({ name: 'sheet.jpg', mime: 'image/jpeg', origin: 'upload' });

    await until(() => commands.callsOf('finish_page_import').length === 1);
    await act(async () => finish());
    await until(() => shownScreen() !== 'keeping');
    expect(window.history.state).toEqual({ screen: 'reading', notebookId: 'nb-new', depth });
    expect(shownScreen()).toBe('pageHost:nb-new');
    expect(JSON.parse(localStorage.getItem('kelvra-practice-pages')!)).toEqual({ 'nb-new': practice });
    expect(names(commands).filter((name) => name === 'list_page_markings')).toHaveLength(2);
  });
});

describe('what the screens are given', () => {
  it('the opening time, the platform and learning help', async () => {
    await mount({ script: { startup_status: { ...READY, debug: true } } });
    const shell = screens.shell!;
    expect([shell.openedInSeconds, shell.debug, shell.desktop, shell.phone, shell.learningHelp]).toEqual([2.5, true, true, false, true]);
    await act(async () => shell.setLearningHelp(false));
    expect([screens.shell!.learningHelp, localStorage.getItem('kelvra-learning-help')]).toEqual([false, '0']);
  });

  it('files dragged over the window are never opened in its place', async () => {
    await mount();
    const dragged = (type: string, types: string[]) => {
      const event = new Event(type, { cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: { types } });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect([dragged('dragover', ['Files']), dragged('drop', ['Files']), dragged('dragover', ['text/plain'])]).toEqual([true, true, false]);
  });
});

describe('the live session', () => {
  const SIGNED_IN = { service: true, signedIn: true, account: 'u1', shown: 'Ana', locale: null };
  beforeEach(() => {
    live.mounts = 0;
  });

  it('is offered first in the column with an account, and stays mounted under the other screens', async () => {
    await mount({ width: 1200, script: { account_status: SIGNED_IN, account_view: { ok: true, account: {} } } });
    const entries = [...column()!.querySelectorAll('.cx-side-label')].map((label) => label.textContent);
    expect(entries[0]).toBe('Kelvra Live');
    await click(button('Kelvra Live'));
    expect(window.history.state).toEqual({ screen: 'live', depth: 1 });
    expect(column()).toBeNull();
    const kept = container.querySelector<HTMLElement>('.cx-live-kept')!;
    expect([kept.hidden, kept.inert]).toEqual([false, false]);

    await act(async () => screens.shell!.go_to({ screen: 'me' }));
    await settle();
    expect(shownScreen()).toBe('me');
    expect([kept.isConnected, kept.hidden, kept.inert]).toEqual([true, true, true]);
    await act(async () => screens.shell!.go_to({ screen: 'live' }));
    await settle();
    expect(kept.hidden).toBe(false);
    expect(live.mounts).toBe(1);
  });

  it('is neither offered nor shown without a signed-in account', async () => {
    await mount({ width: 1200, state: { screen: 'live', depth: 1 }, script: { account_status: { service: false } } });
    expect(shownScreen()).toBe('home');
    expect(button('Kelvra Live')).toBeUndefined();
    expect(container.querySelector('.cx-live-kept')).toBeNull();
  });

  it('runs a desk tab on its own history, without the column, telling the desk where it is', async () => {
    const told: unknown[] = [];
    const onMessage = (event: MessageEvent) => told.push(event.data);
    window.addEventListener('message', onMessage);
    try {
      await mount({ width: 1200, deskTab: { tab: 't1', place: { screen: 'notebook', depth: 0 } } });
      expect(shownScreen()).toBe('pageList');
      expect(column()).toBeNull();
      expect(screens.shell?.deskTab).toBe('t1');
      await act(async () => screens.shell!.go_to({ screen: 'me' }));
      await settle();
      expect(window.history.state).toBeNull();
      expect(JSON.parse(sessionStorage.getItem('kelvra-tab-t1')!)).toEqual({
        stack: [{ screen: 'notebook', depth: 0 }, { screen: 'me', depth: 1 }],
        at: 1,
      });
      expect(told).toContainEqual({ source: 'kelvra-tab', tab: 't1', type: 'place', place: { screen: 'me' } });
      expect(told).toContainEqual({ source: 'kelvra-tab', tab: 't1', type: 'drawn' });
      expect(told).toContainEqual({ source: 'kelvra-tab', tab: 't1', type: 'asks', asks: 'lit' });
      // Asked to finish with nothing pending, the tab answers at once.
      const fromDesk = { source: 'kelvra-desk', tab: 't1', type: 'finish' };
      await act(async () => window.dispatchEvent(new MessageEvent('message', { origin: window.location.origin, source: window, data: fromDesk })));
      await settle();
      expect(told).toContainEqual({ source: 'kelvra-tab', tab: 't1', type: 'finished' });
    } finally {
      window.removeEventListener('message', onMessage);
      sessionStorage.clear();
    }
  });
});

describe('the introduction', () => {
  const filmShown = () => document.querySelector('[data-intro]') !== null;

  it('plays over the first start; its entry is pushed and taken away without moving the place', async () => {
    localStorage.removeItem('kelvra-intro-seen');
    await mount({ state: { screen: 'notebook', depth: 1 } });
    await until(filmShown);
    expect(window.history.state).toEqual({ screen: 'notebook', depth: 1, overlay: 'intro' });
    await act(async () => intro.finish!());
    await until(() => !filmShown());
    expect([shownScreen(), window.history.state, localStorage.getItem('kelvra-intro-seen')]).toEqual(['pageList', { screen: 'notebook', depth: 1 }, '0.1']);
  });

  it('takes going back as its own while shown', async () => {
    localStorage.removeItem('kelvra-intro-seen');
    await mount({ state: { screen: 'me', depth: 1 } });
    await until(filmShown);
    expect(window.history.state).toEqual({ screen: 'me', depth: 1, overlay: 'intro' });
    await act(async () => window.history.back());
    await until(() => intro.onBack === 1);
    expect(shownScreen()).toBe('me');
  });

  it.each([
    ['seen in this version', () => {}],
    ['stored by an older version', () => localStorage.setItem('kelvra-intro-seen', '0.0')],
  ])('is not shown when %s, unless asked from Me', async (name, store) => {
    store();
    await mount();
    await settle();
    expect(filmShown()).toBe(name !== 'seen in this version');
    if (filmShown()) return;
    await act(async () => screens.shell!.showIntro());
    await until(filmShown);
  });

  it('is never shown in a desk tab, not even from Me', async () => {
    localStorage.removeItem('kelvra-intro-seen');
    try {
      await mount({ deskTab: { tab: 't9', place: null } });
      await act(async () => screens.shell!.showIntro());
      await settle();
      expect(filmShown()).toBe(false);
    } finally {
      sessionStorage.clear();
    }
  });

  it('counts a storage that cannot be read as seen', async () => {
    localStorage.removeItem('kelvra-intro-seen');
    const getItem = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('refused');
    });
    try {
      await mount();
      await settle();
      expect(filmShown()).toBe(false);
    } finally {
      getItem.mockRestore();
    }
  });
});
