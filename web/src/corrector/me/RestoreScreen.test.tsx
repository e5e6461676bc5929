import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setDeviceKind } from '../../texts/device';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, chooseFile, click, mountScreen, settle, textOf, type MountedScreen } from '../testing/mount-screen';
import { copyToRestore, setCopyToRestore, type CopySource } from './copy-source';
import { RestoreScreen } from './RestoreScreen';

const MADE = new Date(2026, 11, 10, 9, 5).getTime() / 1000;
const READ = { ok: true, app: '0.1.7', shown: '', made: MADE, pages: 3, photographs: 1, withPhotographs: true, missing: 2, kept: 1 };
const RESTORED = {
  ok: true,
  entered: 2,
  total: 5,
  kept: 1,
  enteredIds: ['n1', 'n2'],
  learnt: { 'kelvra-lesson-pages': JSON.stringify({ n1: { theme: 'equations', lesson: 'moving' } }) },
};
const FILE = new File([new Uint8Array(10)], 'Kelvra-copy-2026-12-10.kelvra');

let mounted: MountedScreen | null = null;

beforeAll(() => setDeviceKind('linux', 800));
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  setCopyToRestore(null);
  localStorage.clear();
});

async function openRestore(source: CopySource | null, script: Record<string, Reply | Reply[]>) {
  setCopyToRestore(source);
  const commands = scriptedCommands({ list_page_markings: [[]], copy_receive: { ok: true, id: 'r-1', received: 10 }, copy_read: READ, ...script });
  mounted = await mountScreen(RestoreScreen, { screen: 'restore', depth: 1 }, commands);
  await settle();
  return commands;
}

const shown = () => textOf(mounted!.container);

describe('restoring a copy', () => {
  it('sends the chosen file, says what would come in, restores it and joins what was learned', async () => {
    const commands = await openRestore({ kind: 'file', file: FILE }, { copy_restore: RESTORED });
    expect(commands.callsOf('copy_receive')).toEqual([{ id: '', offset: 0, bytes: 'AAAAAAAAAAAAAA==' }]);
    expect(commands.callsOf('copy_read')).toEqual([{ id: 'r-1' }]);
    expect(shown()).toContain('Kelvra-copy-2026-12-10.kelvra');
    expect(shown()).toContain('Made on Thursday, December 10, 09:05 · on this computer');
    expect(shown()).toContain('Pages in the copy3');
    expect(shown()).toContain("2 come in. They aren't on this computer.");
    expect(shown()).toContain('1 is already here. It stays as it is here.');
    expect(shown()).toContain('Restoring only adds. Nothing that is on this computer is deleted or changed.');

    const invalidate = vi.spyOn(mounted!.pageIndex, 'invalidate');
    await click(buttonNamed(mounted!.container, 'Restore 2 pages'));
    await settle();
    expect(commands.callsOf('copy_restore')).toEqual([{ id: 'r-1' }]);
    expect(invalidate).toHaveBeenCalled();
    expect(JSON.parse(localStorage.getItem('kelvra-lesson-pages')!)).toEqual({ n1: { theme: 'equations', lesson: 'moving' } });
    expect(shown()).toContain('2 pages came in');
    expect(shown()).toContain('You now have 5 pages on this computer.');
    expect(shown()).toContain('The page that was already here stayed as it was.');
    expect(shown()).toContain('In Learn, 1 lesson done elsewhere now counts here.');
    expect(shown()).toContain('Your choices (voice, appearance, notifications) stayed as they were on this computer.');
    expect(copyToRestore()).toBeNull();

    await click(buttonNamed(mounted!.container, 'Back to Me'));
    expect(mounted!.moves.at(-1)).toEqual({ to: { screen: 'me' }, replace: true });
  });

  it('a copy the program was opened with is read under its id, without sending anything', async () => {
    const commands = await openRestore({ kind: 'opened', id: 'opened-1', name: 'From the desktop.kelvra' }, { copy_read: { ...READ, missing: 0, kept: 3 } });
    expect(commands.callsOf('copy_receive')).toEqual([]);
    expect(commands.callsOf('copy_read')).toEqual([{ id: 'opened-1' }]);
    expect(shown()).toContain('From the desktop.kelvra');
    expect(shown()).toContain('All the pages of this copy are already on this computer.');
    expect([...mounted!.container.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Choose another file']);
  });

  const broken = 'The file is incomplete or was altered' + 'Nothing was changed on this computer. If you have another copy, choose that one.';
  it.each([
    ['newer', { copy_read: { ok: false, refused: 'newer' } }, 'This copy was made by a newer Kelvra' + 'Update the app and restore it afterward. Nothing was changed on this computer.' + 'Update Kelvra'],
    ['account', { copy_read: { ok: false, refused: 'account', shown: 'Ana' } }, 'This copy belongs to another account' + 'It was made in Ana, and it can only be restored to that account. Nothing was changed on this computer.' + 'Switch account'],
    ['broken', { copy_read: { ok: false, refused: 'broken' } }, broken],
    ['a chunk at the wrong offset', { copy_receive: { ok: false, refused: 'offset', received: 0 } }, broken],
    ['a refused restore', { copy_restore: { ok: false, refused: 'something' } }, broken],
    ['a failed read', { copy_read: new CommandFailure('unknown_command') }, "I couldn't restore the copy. Nothing was changed. Try again."],
    ['a failed receive', { copy_receive: new CommandFailure('unknown_command') }, "I couldn't restore the copy. Nothing was changed. Try again."],
    ['a failed restore', { copy_restore: new CommandFailure('store_busy') }, "I couldn't restore the copy. Nothing was changed. Try again."],
    ['a restore answer of another shape', { copy_restore: { ok: true, entered: 2 } }, "I couldn't restore the copy. Nothing was changed. Try again."],
  ])('%s', async (_name, script, text) => {
    await openRestore({ kind: 'file', file: FILE }, script);
    if ('copy_restore' in script) await click(buttonNamed(mounted!.container, 'Restore 2 pages'));
    await settle();
    const alert = mounted!.container.querySelector('[role=alert]');
    expect(alert?.textContent).toBe(`${text}Choose another file`);
    expect(localStorage.length).toBe(0);
  });

  it('a copy made by a newer Kelvra offers the update: asked for when none is known, then downloaded', async () => {
    const commands = await openRestore(
      { kind: 'file', file: FILE },
      {
        copy_read: { ok: false, refused: 'newer' },
        update_check: { version: '0.1.8', notes: '', size: null, how: 'restart', store: null },
        update_status: { stage: 'none', version: null, received: 0, total: null, why: null, installed: '0.1.7' },
        update_fetch: { stage: 'ready', version: '0.1.8', received: 9, total: 9, why: null, installed: '' },
      },
    );
    await click(buttonNamed(mounted!.container, 'Update Kelvra'));
    await settle();
    expect(commands.calls.map((call) => call.name).filter((name) => name.startsWith('update_'))).toEqual(['update_check', 'update_status', 'update_fetch']);
  });

  it('a copy of another account offers to switch to it, which signs out', async () => {
    const commands = await openRestore({ kind: 'file', file: FILE }, { copy_read: { ok: false, refused: 'account', shown: 'Ana' }, account_sign_out: { ok: true, status: { service: true, signedIn: false } } });
    await click(buttonNamed(mounted!.container, 'Switch account'));
    expect(commands.callsOf('account_sign_out')).toHaveLength(1);
  });

  it('another file starts again from the beginning', async () => {
    const commands = await openRestore({ kind: 'file', file: FILE }, { copy_read: [{ ok: false, refused: 'broken' }, READ], copy_receive: [{ ok: true, id: 'r-1' }, { ok: true, id: 'r-2' }] });
    const other = new File(['xyz'], 'Other.kelvra');
    await chooseFile(mounted!.container.querySelector<HTMLInputElement>('input[type=file]')!, other);
    await settle();
    expect(commands.callsOf('copy_receive').map(({ id, offset }) => ({ id, offset }))).toEqual([
      { id: '', offset: 0 },
      { id: '', offset: 0 },
    ]);
    expect(commands.callsOf('copy_read')).toEqual([{ id: 'r-1' }, { id: 'r-2' }]);
    expect(shown()).toContain('Other.kelvra');
  });

  it('without a copy to read it goes back at once', async () => {
    const commands = await openRestore(null, {});
    expect(mounted!.moves).toEqual([{ to: 'back' }]);
    expect(commands.calls.filter((call) => call.name.startsWith('copy_'))).toEqual([]);
  });
});
