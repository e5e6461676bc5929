import { beforeAll, expect, it, vi } from 'vitest';
import { act } from 'react';
import { commandStandIn } from '../../bridge/testing/command-stand-in';
import { click, mount, until } from '../testing/page';
import type { PageEntry } from './use-source-pages';
import { VersionsDialog } from './VersionsDialog';

beforeAll(() => {
  URL.createObjectURL = () => 'blob:page';
});

const PAGE = { pageId: 'p1', pageVersionId: 'v60', name: 'board.jpg' } as PageEntry;
const preview = { id: 'a1', byteLength: 0, mime: 'image/jpeg' };
const version = (n: number) => ({
  version: { id: `v${n}`, name: n === 60 ? 'retake.jpg' : 'board.jpg', createdAt: '2026-12-19T16:57:51Z' },
  preview,
  readingId: n === 60 ? 'r1' : null,
});

it('pages through the versions, newest first, with the chosen one’s reading and what is retained', async () => {
  const read = vi.fn(async (name: string, args: object) => {
    const given = args as { beforeOrdinal?: number; readingId?: string };
    if (name === 'read_page_reading') return { id: given.readingId, text: 'x^2 = 4' };
    if (given.beforeOrdinal === undefined) return { versions: Array.from({ length: 50 }, (_, at) => version(60 - at)), nextOrdinal: 11 };
    return { versions: Array.from({ length: 10 }, (_, at) => version(10 - at)), nextOrdinal: null };
  });
  await mount(<VersionsDialog read={commandStandIn(read)} notebookId="n1" page={PAGE} retainedBytes={3_460_000} open onOpenChange={() => {}} />);
  const dialog = document.querySelector('[role="dialog"]') as HTMLElement;
  await until('the first page of versions', () => dialog.querySelectorAll('li').length === 50);
  const lines = () => [...dialog.querySelectorAll('li')].map((node) => node.textContent?.split(' · ').slice(0, 2).join(' · '));
  expect(lines().slice(0, 2)).toEqual(['Latest · retake.jpg', 'Earlier · board.jpg']);
  await until('the latest reading', () => dialog.textContent?.includes('x^2 = 4') === true);
  expect(dialog.textContent).toContain('3.3 MiB of source images retained in this notebook.');

  await click(dialog, 'Earlier versions');
  await until('the older versions', () => dialog.querySelectorAll('li').length === 60);
  expect(read.mock.calls.filter(([name]) => name === 'list_page_versions').map(([, args]) => args)).toEqual([
    { notebookId: 'n1', pageId: 'p1' },
    { notebookId: 'n1', pageId: 'p1', beforeOrdinal: 11 },
  ]);
  expect([...dialog.querySelectorAll('button')].some((node) => node.textContent === 'Earlier versions')).toBe(false);
  const oldest = [...dialog.querySelectorAll('li button')].at(-1) as HTMLButtonElement;
  await act(async () => oldest.click());
  expect(oldest.getAttribute('aria-pressed')).toBe('true');
  expect(dialog.textContent).toContain('No reading saved with this version.');
});
