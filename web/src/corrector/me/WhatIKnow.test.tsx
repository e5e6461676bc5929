import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setDeviceKind } from '../../texts/device';
import { slipWordsFor } from '../../texts/slips';
import { KEYS, readLocal, writeLocal } from '../../storage/disk';
import { readPageSummaries } from '../home/summaries';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { MeScreen } from './MeScreen';
import { usualMistakes } from './WhatIKnow';

const DAY = 86_400_000;
const NOW = Date.now();
const at = (daysAgo: number) => new Date(NOW - daysAgo * DAY).toISOString();
const PAGES = [
  { notebookId: 'a', updatedAt: at(1), slips: ['minus-square'] },
  { notebookId: 'b', updatedAt: at(3), slips: ['moved-keeps-sign', 'not-a-slip', 'add-first'] },
  { notebookId: 'c', updatedAt: at(20), slips: ['add-first', 'add-first'] },
  { notebookId: 'd', updatedAt: at(2), slips: ['minus-square', 'moved-keeps-sign', 'minus-square'] },
];

let mounted: MountedScreen | null = null;

beforeAll(() => setDeviceKind('linux', 800));
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  localStorage.clear();
});

it('the usual mistakes count recent pages once each, leave out unknown codes and order by pages, then latest', () => {
  const summaries = readPageSummaries(PAGES)!;
  const found = usualMistakes(summaries, new Date(NOW), slipWordsFor('en'));
  expect(found.map(({ slip, pages, share }) => [slip, pages, share])).toEqual([
    // Two pages each: the latest page of "minus-square" is newer (a, 1 day).
    ['minus-square', 2, 1],
    ['moved-keeps-sign', 2, 1],
    // Page c is older than 14 days.
    ['add-first', 1, 0.5],
  ]);
  expect(found.every((entry) => entry.title !== entry.slip)).toBe(true);
  expect(usualMistakes([], new Date(NOW), slipWordsFor('en'))).toEqual([]);
});

async function openMe(script: Record<string, Reply | Reply[]> = {}) {
  const commands = scriptedCommands({ list_page_markings: [PAGES], copy_sizes: { pages: 4 }, delete_page: {}, ...script });
  mounted = await mountScreen(MeScreen, { screen: 'me', depth: 1 }, commands);
  await settle();
  return commands;
}

describe('Me from the pages', () => {
  it('shows the slips with their pages, and a slip with exercises opens practice', async () => {
    await openMe();
    const section = mounted!.container.querySelector<HTMLElement>('.cx-me-mistakes')!;
    expect(section.textContent).toContain('Where you usually go wrong · last 14 days');
    expect(section.querySelectorAll('li')).toHaveLength(3);
    const practisable = [...section.querySelectorAll<HTMLButtonElement>('button.cx-me-mistake')];
    expect(practisable.length).toBeGreaterThan(0);
    await click(practisable[practisable.length - 1]!);
    expect(mounted!.moves).toEqual([{ to: { screen: 'practice', slip: 'moved-keeps-sign', from: 'list' }, replace: undefined }]);
  });

  it('"Your pages" counts the pages and opens the list', async () => {
    await openMe();
    const row = mounted!.container.querySelector<HTMLButtonElement>('.cx-me-pages')!;
    expect(row.textContent).toBe('Your pages4');
    await click(row);
    expect(mounted!.moves).toEqual([{ to: { screen: 'notebook' }, replace: undefined }]);
  });

  it('"Help" says it opens without a network, and opens the help', async () => {
    await openMe();
    const row = mounted!.container.querySelectorAll<HTMLButtonElement>('.cx-me-pages')[1];
    expect(row.textContent).toBe("HelpQuestions and answers, with Kelvra's screens. It opens without a network.");
    await click(row);
    expect(mounted!.moves).toEqual([{ to: { screen: 'help' }, replace: undefined }]);
  });

  it('deleting everything deletes each page in turn, then forgets the associations and the paths', async () => {
    writeLocal(KEYS.paths, JSON.stringify({ asked: {}, chosen: {}, places: {} }));
    writeLocal(KEYS.practicePages, JSON.stringify({ a: { slip: 'minus-square', exercise: 'e1' } }));
    let deleted = 0;
    const commands = await openMe({
      list_page_markings: () => (deleted === 0 ? PAGES : []),
      delete_page: () => ((deleted += 1), {}),
    });
    const asked = commands.callsOf('list_page_markings').length;
    await click(buttonNamed(mounted!.container, 'Delete everything I know about you'));
    expect(document.body.textContent).toContain('4 pages, and what was learned from them, will be deleted.');
    await click(buttonNamed(document.body, 'Delete everything'));
    await settle();
    // Newest first, as the list shows them.
    expect(commands.callsOf('delete_page')).toEqual(['a', 'd', 'b', 'c'].map((notebookId) => ({ notebookId })));
    expect(readLocal(KEYS.paths)).toBeNull();
    expect(readLocal(KEYS.practicePages)).toBeNull();
    expect(commands.callsOf('list_page_markings').length).toBeGreaterThan(asked);
    expect(mounted!.container.querySelector('.cx-me-pages')!.textContent).toBe('Your pages0');
  });

  it('a failed deletion stops there, says so and keeps the paths', async () => {
    const paths = JSON.stringify({ asked: {}, chosen: {}, places: {} });
    writeLocal(KEYS.paths, paths);
    const commands = await openMe({ delete_page: [{}, new CommandFailure('storage_unavailable')] });
    await click(buttonNamed(mounted!.container, 'Delete everything I know about you'));
    await click(buttonNamed(document.body, 'Delete everything'));
    await settle();
    expect(commands.callsOf('delete_page')).toEqual([{ notebookId: 'a' }, { notebookId: 'd' }]);
    expect(readLocal(KEYS.paths)).toBe(paths);
    expect(mounted!.container.textContent).toContain("Kelvra couldn't answer. Try again in a moment.");
  });
});

it('Me shows the introduction again from its entry beside the pages and the help', async () => {
  let shown = 0;
  mounted = await mountScreen(MeScreen, { screen: 'me', depth: 1 }, scriptedCommands({ list_page_markings: [PAGES] }), {
    showIntro: () => (shown += 1),
  });
  await settle();
  await click(buttonNamed(mounted.container, 'Watch the introduction again54 seconds, with music. You can skip it at any moment.'));
  expect(shown).toBe(1);
});
