// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NoticeStore } from '../notices';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import { Updates } from './updates';

const NOW = 1_800_000_000_000;
const MINUTE = 60_000;

const offer = (version = '0.1.8', more: Record<string, unknown> = {}) => ({
  version,
  notes: 'Marks come faster. Also fixes.\n\nSecond part.',
  size: 1000,
  how: 'restart',
  store: null,
  ...more,
});
const status = (stage: string, more: Record<string, unknown> = {}) => ({
  stage,
  version: '0.1.8',
  received: 0,
  total: 1000,
  why: null,
  installed: '0.1.7',
  ...more,
});

class Page extends EventTarget {
  visibilityState: DocumentVisibilityState = 'visible';
}

function setUp(script: Record<string, Reply | Reply[]>) {
  const commands = scriptedCommands(script);
  const notices = new NoticeStore(() => Date.now());
  const updates = new Updates({ invoke: commands.invoke, notices });
  return { commands, notices, updates };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});

afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

describe('checking', () => {
  it('turns an offer into the found state and one unread notice, however often it is checked', async () => {
    const { updates, notices } = setUp({ update_check: offer(), update_status: status('none', { version: null, total: null }) });
    await updates.check();
    await updates.check();
    expect(updates.state.offer?.version).toBe('0.1.8');
    expect(updates.state.status).toEqual({ stage: 'found', version: '0.1.8', received: 0, total: 1000, why: null, installed: '0.1.7' });
    expect(notices.notices).toEqual([
      {
        id: 'update-0.1.8',
        kind: 'update',
        title: 'New version · 0.1.8',
        text: 'Marks come faster.',
        action: { label: 'Update', to: 'update' },
        at: NOW,
        read: false,
      },
    ]);
  });

  it('words the notice of an offer without notes, and of one the store has', async () => {
    const { updates, notices } = setUp({ update_check: offer('0.2.0', { notes: '', how: 'store', store: 'https://apps.example/k' }), update_status: status('none') });
    await updates.check();
    expect(notices.notices[0]).toMatchObject({ text: 'There is a new version of Kelvra.', action: { label: 'Open the App Store', to: 'update' } });
  });

  it('removes the notices of versions the running program already is, and keeps newer ones', async () => {
    const { updates, notices } = setUp({ update_check: null, update_status: status('none', { installed: '0.1.8' }) });
    const at = (id: string) => ({ id, kind: 'update' as const, title: id, text: '', action: { label: 'Update', to: 'update' }, at: NOW, read: false });
    notices.add([at('update-0.1.7'), at('update-0.1.8'), at('update-0.1.9'), at('moved-a1')]);
    await updates.check();
    expect(notices.notices.map((n) => n.id).sort()).toEqual(['moved-a1', 'update-0.1.9']);
    expect(updates.state.offer).toBeNull();
  });

  it('ends silently when the check fails, and counts a failed status as none', async () => {
    const { updates, commands, notices } = setUp({ update_check: [new CommandFailure('update_unavailable'), offer()], update_status: new CommandFailure('update_unavailable') });
    await updates.check();
    expect(commands.callsOf('update_status')).toHaveLength(0);
    expect(updates.state.offer).toBeNull();
    await updates.check();
    expect(updates.state.status).toMatchObject({ stage: 'found', version: '0.1.8', total: 1000 });
    expect(notices.notices).toHaveLength(1);
  });

  it('checks at once, every 30 minutes, and on focus or being shown only 5 minutes after the last', async () => {
    const { updates, commands } = setUp({ update_check: null, update_status: status('none') });
    const target = new EventTarget();
    const page = new Page();
    const stop = updates.watch({ target, page });
    const checks = () => commands.callsOf('update_check').length;
    await vi.advanceTimersByTimeAsync(0);
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(4 * MINUTE);
    target.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(0);
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(MINUTE);
    page.visibilityState = 'hidden';
    page.dispatchEvent(new Event('visibilitychange'));
    target.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(0);
    expect(checks()).toBe(1);
    page.visibilityState = 'visible';
    page.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(checks()).toBe(2);
    await vi.advanceTimersByTimeAsync(25 * MINUTE);
    expect(checks()).toBe(3);
    stop();
    await vi.advanceTimersByTimeAsync(60 * MINUTE);
    target.dispatchEvent(new Event('focus'));
    expect(checks()).toBe(3);
  });
});

describe('downloading', () => {
  it('asks for the status every 500 ms until the download is over', async () => {
    const { updates, commands } = setUp({
      update_check: offer(),
      update_status: [status('none'), status('fetching', { received: 400 }), status('fetching', { received: 900 }), status('ready', { received: 1000 })],
      update_fetch: status('fetching', { installed: '' }),
    });
    await updates.check();
    const fetched = updates.fetch();
    await vi.advanceTimersByTimeAsync(0);
    expect(updates.state.status).toMatchObject({ stage: 'fetching', received: 0 });
    await vi.advanceTimersByTimeAsync(499);
    expect(commands.callsOf('update_status')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(updates.state.status.received).toBe(400);
    await vi.advanceTimersByTimeAsync(1000);
    await fetched;
    expect(updates.state.status).toMatchObject({ stage: 'ready', received: 1000 });
    await vi.advanceTimersByTimeAsync(5000);
    expect(commands.callsOf('update_status')).toHaveLength(4);
  });

  it('follows a download the program already runs when a check finds it', async () => {
    const { updates, commands } = setUp({ update_check: offer(), update_status: [status('fetching', { received: 10 }), status('failed', { why: 'network' })] });
    await updates.check();
    await vi.advanceTimersByTimeAsync(500);
    expect(updates.state.status).toMatchObject({ stage: 'failed', why: 'network' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(commands.callsOf('update_status')).toHaveLength(2);
  });

  it('the notice starts the download only when nothing started yet; later it opens the notes', async () => {
    const { updates, commands } = setUp({ update_check: offer(), update_status: [status('none'), status('ready')], update_fetch: status('fetching') });
    await updates.check();
    const acted = updates.act();
    await vi.advanceTimersByTimeAsync(500);
    await acted;
    expect(commands.callsOf('update_fetch')).toHaveLength(1);
    await updates.act();
    expect(commands.callsOf('update_fetch')).toHaveLength(1);
    expect(updates.state.dialog).toBe('whatsNew');
  });

  it('the notice of another road opens the store page or the installer sheet', async () => {
    const store = setUp({ update_check: offer('0.1.8', { how: 'store', store: 'https://apps.example/k' }), update_status: status('none'), open_external_link: null });
    await store.updates.act();
    expect(store.commands.callsOf('open_external_link')).toEqual([{ url: 'https://apps.example/k' }]);
    expect(store.commands.callsOf('update_fetch')).toHaveLength(0);

    const installer = setUp({ update_check: offer('0.1.8', { how: 'installer' }), update_status: status('none') });
    await installer.updates.act();
    expect(installer.updates.state.dialog).toBe('installer');
  });
});

describe('putting the new version in place', () => {
  it.each([
    ['handed', { state: 'handed' }, 'handed', true],
    ['allow', { state: 'allow' }, 'allow', false],
    ['restarting', { state: 'restarting' }, null, true],
    ['no answer', null, null, true],
  ])('an answer %s', async (_, answer, handedOver, read) => {
    const { updates, notices } = setUp({ update_check: offer(), update_status: status('ready'), update_apply: answer });
    await updates.check();
    const outcome = await updates.apply();
    expect(outcome).toBe(handedOver ?? 'restarting');
    expect(updates.state.handedOver).toBe(handedOver);
    expect(notices.notices[0].read).toBe(read);
  });

  it('a failure asks the status again and shows it', async () => {
    const { updates, notices } = setUp({
      update_check: offer(),
      update_status: [status('ready'), status('failed', { why: 'install' })],
      update_apply: new CommandFailure('update_install_failed'),
    });
    await updates.check();
    expect(await updates.apply()).toBe('failed');
    expect(updates.state.status).toMatchObject({ stage: 'failed', why: 'install' });
    expect(updates.state.applying).toBe(false);
    expect(notices.notices[0].read).toBe(false);
  });

  it("the installer's road downloads, waits for the end, then hands the version over", async () => {
    const { updates, commands } = setUp({
      update_check: offer('0.1.8', { how: 'installer' }),
      update_status: [status('none'), status('fetching', { received: 500 }), status('ready')],
      update_fetch: status('fetching'),
      update_apply: { state: 'handed' },
    });
    await updates.check();
    const done = updates.installWhenDone();
    await vi.advanceTimersByTimeAsync(1000);
    expect(await done).toBe('handed');
    expect(commands.calls.map((c) => c.name)).toEqual(['update_check', 'update_status', 'update_fetch', 'update_status', 'update_status', 'update_apply']);
  });

  it("the installer's road stops at a failed download", async () => {
    const { updates, commands } = setUp({
      update_check: offer('0.1.8', { how: 'installer' }),
      update_status: [status('none'), status('failed', { why: 'signature' })],
      update_fetch: status('fetching'),
      update_apply: { state: 'handed' },
    });
    await updates.check();
    const done = updates.installWhenDone();
    await vi.advanceTimersByTimeAsync(500);
    expect(await done).toBeNull();
    expect(commands.callsOf('update_apply')).toHaveLength(0);
  });
});
