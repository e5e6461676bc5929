import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { act } from 'react';
import { setDeviceKind } from '../../texts/device';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, chooseFile, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { copyToRestore, setCopyToRestore } from './copy-source';
import { CopiedScreen, MeScreen } from './MeScreen';

const LAST_MADE = Date.parse('2026-12-10T12:00:00Z') / 1000;
const PAGES = [
  { notebookId: 'a', updatedAt: '2026-12-18T10:00:00Z' },
  { notebookId: 'b', updatedAt: '2026-12-11T10:00:00Z' },
  { notebookId: 'c', updatedAt: '2026-12-01T10:00:00Z' },
];
const SIZES = { pages: 3, photographs: 2, lastMade: LAST_MADE, pagesAtLast: 3, withPhotographs: 12_600_000, withoutPhotographs: 999_999 };
const MADE = { ok: true, path: '/cache/kelvra-copias/u1/Kelvra-copy-2026-12-20.kelvra', name: 'Kelvra-copy-2026-12-20.kelvra', bytes: 9, made: 1_766_000_000, pages: 3, photographs: 0, withPhotographs: false };

let mounted: MountedScreen | null = null;

beforeAll(() => setDeviceKind('linux', 800));
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  setCopyToRestore(null);
});

async function openMe(script: Record<string, Reply | Reply[]>, copy = false) {
  const commands = scriptedCommands({ list_page_markings: [PAGES], copy_sizes: SIZES, ...script });
  mounted = await mountScreen(MeScreen, copy ? { screen: 'me', depth: 1, copy: true } : { screen: 'me', depth: 1 }, commands);
  await settle();
  return commands;
}

const sheet = () => document.querySelector<HTMLElement>('.cx-copy-sheet');
const sheetButton = (name: string) => buttonNamed(sheet()!, name);
const alertText = () => sheet()?.querySelector('[role=alert]')?.textContent ?? null;

describe('the copies card', () => {
  it('shows the pages, the last copy and what was written since, and the sizes beside the choices', async () => {
    await openMe({});
    const card = mounted!.container.querySelector('.cx-copies')!.textContent;
    expect(card).toContain('3 pages, which exist only on this computer');
    expect(card).toContain('Last copy');
    expect(card).toContain('Thursday, December 10');
    expect(card).toContain('Written since then2');

    await click(buttonNamed(mounted!.container, 'Save a copy'));
    const choices = [...sheet()!.querySelectorAll('.cx-copy-choice')].map((choice) => choice.textContent);
    expect(choices).toEqual([
      'With the photographsEverything, as it is on this computer.13 MB',
      'Without the photographsEach page as it was read and checked, without the image.1000 KB',
    ]);
  });

  it.each([
    ['no pages', { ...SIZES, pages: 0, lastMade: null }, [], 'You have no pages on this computer yet.'],
    ['no copy yet', { ...SIZES, lastMade: null }, PAGES, 'Last copyNone yet'],
    ['nothing written since', { ...SIZES, lastMade: Date.parse('2026-12-19T00:00:00Z') / 1000 }, PAGES, 'Written since thenNone'],
    ['sizes that fail', new CommandFailure('unknown_command'), PAGES, "3 pages, which exist only on this computerI couldn't see how large a copy would be. Try again later."],
  ])('%s', async (_name, sizes, pages, text) => {
    await openMe({ copy_sizes: sizes, list_page_markings: [pages] });
    const { container } = mounted!;
    expect(container.querySelector('.cx-copies')!.textContent).toContain(text);
    expect([...container.querySelectorAll('button')].some((b) => b.textContent === 'Save a copy')).toBe(pages.length > 0);
  });

  it('a chosen copy file goes to restore', async () => {
    await openMe({});
    const file = new File(['copy'], 'Kelvra-copy-2026-12-01.kelvra');
    await chooseFile(mounted!.container.querySelector<HTMLInputElement>('input[type=file]')!, file);
    expect(mounted!.moves).toEqual([{ to: { screen: 'restore' }, replace: undefined }]);
    expect(copyToRestore()).toEqual({ kind: 'file', file });
  });
});

it('on a computer the made-copy screen leads to Me', async () => {
  mounted = await mountScreen(CopiedScreen, { screen: 'copied', depth: 2 }, scriptedCommands());
  expect(mounted.moves).toEqual([{ to: { screen: 'me' }, replace: true }]);
});

describe('the copy sheet', () => {
  it('makes the copy without photographs, hands it and records that it was kept', async () => {
    const commands = await openMe({ copy_make: MADE, copy_hand: { kept: true }, copy_kept: { ok: true } }, true);
    const sizesAsked = commands.callsOf('copy_sizes').length;
    await click(sheet()!.querySelectorAll<HTMLInputElement>('input[type=radio]')[1]);
    await click(sheetButton('Save in…'));
    await settle();

    const [make] = commands.callsOf('copy_make');
    expect(make).toEqual({ withPhotographs: false, day: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/), id: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(commands.callsOf('copy_hand')).toEqual([{ path: MADE.path, name: MADE.name }]);
    expect(commands.callsOf('copy_kept')).toEqual([{ made: MADE.made, pages: 3, path: MADE.path }]);
    expect(sheet()).toBeNull();
    expect(mounted!.container.textContent).toContain('Saved. You can restore it whenever you like.');
    expect(mounted!.moves).toEqual([{ to: { screen: 'me' }, replace: true }]);
    expect(commands.callsOf('copy_sizes')).toHaveLength(sizesAsked + 1);
  });

  it('stopping sends copy_cancel with the copy id and leaves the sheet without an error', async () => {
    let finish: (value: unknown) => void = () => {};
    const commands = await openMe({ copy_make: () => new Promise((resolve) => (finish = resolve)), copy_cancel: { ok: true } }, true);
    await click(sheetButton('Save in…'));
    expect(sheet()!.textContent).toContain('Making the copy…');
    expect([...sheet()!.querySelectorAll<HTMLInputElement>('input[type=radio]')].every((radio) => radio.disabled)).toBe(true);
    expect([...sheet()!.querySelectorAll('button')].map((b) => b.textContent)).toContain('Stop');
    await act(async () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(sheet()).not.toBeNull();

    await click(sheetButton('Stop'));
    expect(commands.callsOf('copy_cancel')).toEqual([{ id: commands.callsOf('copy_make')[0].id }]);
    finish(new CommandFailure('copy_canceled', 'The copy was called off. No file was left.'));
    await settle();
    expect(sheet()).not.toBeNull();
    expect(alertText()).toBeNull();
    expect(sheet()!.textContent).not.toContain('Making the copy…');
    expect(commands.callsOf('copy_hand')).toEqual([]);
  });

  it('gives the focus to "Stop" while the copy is made, keeps it in the sheet while it is handed, and back to "Save in…" once it ends', async () => {
    let made: (value: unknown) => void = () => {};
    let handed: (value: unknown) => void = () => {};
    const replies = [() => new Promise((resolve) => (made = resolve)), () => new Promise((resolve) => (made = resolve))];
    await openMe({ copy_make: replies, copy_hand: () => new Promise((resolve) => (handed = resolve)), copy_cancel: { ok: true } }, true);
    const save = sheetButton('Save in…');
    save.focus();
    await click(save);
    expect(document.activeElement).toBe(sheetButton('Stop'));

    // Made: "Stop" goes while the shell's save dialog is open.
    await act(async () => made(MADE));
    expect(sheet()!.textContent).toContain('Making the copy…');
    expect(sheet()!.contains(document.activeElement)).toBe(true);
    // Closed without saving: the sheet is choosing again.
    await act(async () => handed({ kept: false }));
    expect(document.activeElement).toBe(sheetButton('Save in…'));

    // Stopped: "Save in…" again.
    await click(sheetButton('Save in…'));
    expect(document.activeElement).toBe(sheetButton('Stop'));
    await click(sheetButton('Stop'));
    await act(async () => made(new CommandFailure('copy_canceled', 'The copy was called off.')));
    expect(document.activeElement).toBe(sheetButton('Save in…'));
  });

  it.each([
    ['making fails', { copy_make: new CommandFailure('copy_error') }, "I couldn't make the copy. Nothing was changed. Try again.", 0],
    ['making answers nothing usable', { copy_make: { ok: true } }, "I couldn't make the copy. Nothing was changed. Try again.", 0],
    ['handing fails', { copy_make: MADE, copy_hand: new CommandFailure('unknown_command') }, 'The copy was not saved. Try again.', 0],
    ['recording fails', { copy_make: MADE, copy_hand: { kept: true }, copy_kept: new CommandFailure('signed_out') }, 'The copy was not saved. Try again.', 1],
    ['the save dialog is closed', { copy_make: MADE, copy_hand: { kept: false } }, null, 0],
  ])('%s', async (_name, script, problem, kept) => {
    const commands = await openMe(script, true);
    await click(sheetButton('Save in…'));
    await settle();
    expect(sheet()).not.toBeNull();
    expect(alertText()).toBe(problem);
    expect(commands.callsOf('copy_kept')).toHaveLength(kept);
    expect(mounted!.container.textContent).not.toContain('Saved.');
  });
});
