import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { act } from 'react';
import { setTransportForTesting } from '../../bridge';
import { button, click, mount, until, unavailable } from '../testing/page';
import { imageFile, openPages, pageService } from '../testing/page-service';
import { CaptureDialog } from './CaptureDialog';
import { PageTray, trayWindow } from './PageTray';

beforeAll(() => {
  URL.createObjectURL = () => 'blob:page';
});
afterEach(() => setTransportForTesting(undefined));

// A notebook of `count` pages named "page 1.jpg" onwards.
async function notebookOf(count: number) {
  const service = pageService();
  service.assets.set('a1', { bytes: new Uint8Array([1, 2, 3]), mime: 'image/jpeg' });
  for (let at = 1; at <= count; at += 1) {
    service.pages.push({ pageId: `p${at}`, pageVersionId: `v${at}`, name: `page ${at}.jpg`, quarterTurns: 0, assetId: 'a1' });
  }
  return { service, ...(await openPages(service)) };
}

const tileNames = (container: Element) => [...container.querySelectorAll('.page-tile-name')].map((node) => node.textContent);

describe('the page tray', () => {
  it('shows twelve pages at a time with the range and the way to the others', async () => {
    const { pages } = await notebookOf(21);
    const container = await mount(<PageTray pages={pages} />);
    expect(container.textContent).toContain('21 pages');
    expect(tileNames(container)).toEqual(Array.from({ length: 12 }, (_, at) => `${at + 1}. page ${at + 1}.jpg`));
    expect(container.textContent).toContain('1–12 of 21');
    expect(unavailable(button(container, 'Previous pages'))).toBe(true);

    await click(container, 'Next pages');
    expect(tileNames(container)).toEqual(Array.from({ length: 9 }, (_, at) => `${at + 13}. page ${at + 13}.jpg`));
    expect(container.textContent).toContain('13–21 of 21');
    expect(unavailable(button(container, 'Next pages'))).toBe(true);
    expect(container.querySelector('.page-tile-status')?.textContent).toBe('Original saved');
  });

  it.each([
    [21, 12, 12, 21],
    [21, 14, 12, 21],
    [12, 12, 0, 12],
    [0, 24, 0, 0],
  ])('of %i pages from tile %i shows %i to %i', (total, start, first, last) => {
    expect(trayWindow(total, start)).toEqual({ first, last });
  });

  it('moves a page with Alt and the arrow keys', async () => {
    const { service, pages } = await notebookOf(3);
    const container = await mount(<PageTray pages={pages} />);
    const second = container.querySelectorAll<HTMLButtonElement>('.page-tile-select')[1];
    await act(async () => void second.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', altKey: true, bubbles: true })));
    await until('the new order', () => tileNames(container)[0] === '1. page 2.jpg');
    await act(async () => void second.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true })));
    expect(service.calls('reorder_pages').map((args) => args.payload)).toEqual([{ pageIds: ['p2', 'p1', 'p3'] }]);
  });

  it('reads "A photograph, a handwritten page, a thought to explore." when empty', async () => {
    const { pages } = await notebookOf(0);
    const container = await mount(<PageTray pages={pages} />);
    expect(container.textContent).toBe('0 pagesA photograph, a handwritten page, a thought to explore.');
  });
});

describe('the capture dialog', () => {
  it('lists an unfinished import and finishes it from its reselected original', async () => {
    const { service, pages } = await notebookOf(0);
    const file = imageFile('board.jpg', 300_000);
    service.fail('write_page_import_chunk', { code: 'io_error', message: 'The connection was lost.' });
    await pages.addFiles([file], 'upload');
    // As after a reload: the service keeps the import, the page has no file.
    pages.pending = [];
    await pages.refreshStaged();
    await mount(<CaptureDialog pages={pages} open entry="images" onOpenChange={() => {}} />);
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement;
    expect(dialog.textContent).toContain('Unfinished imports');
    expect(dialog.textContent).toContain('0% saved · receiving');
    const input = dialog.querySelector<HTMLInputElement>('[data-testid="reselect-original"]')!;
    let chosen = false;
    input.addEventListener('click', (event) => {
      event.preventDefault();
      chosen = true;
    });
    await click(dialog, 'Reselect original');
    expect(chosen).toBe(true);
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    await act(async () => void input.dispatchEvent(new Event('change', { bubbles: true })));
    await until('the finished page', () => pages.entries.length === 1);
    expect(service.calls('begin_page_import')).toHaveLength(1);
    await until('the tile', () => tileNames(dialog).join() === '1. board.jpg');
    expect(dialog.textContent).not.toContain('Unfinished imports');
  });

  it('checks the pages without a reading, counts the Mathpix requests they need and extracts them', async () => {
    const service = pageService();
    service.assets.set('a1', { bytes: new Uint8Array([1, 2, 3]), mime: 'image/jpeg' });
    for (const at of [1, 2, 3]) service.pages.push({ pageId: `p${at}`, pageVersionId: `v${at}`, name: `page ${at}.jpg`, quarterTurns: 0, assetId: 'a1' });
    service.saveReading('v1', 'read before');
    // The third page's image was read before: its reading is reused.
    service.cached.add('v3');
    const { pages } = await openPages(service);
    await mount(<CaptureDialog pages={pages} open entry="images" onOpenChange={() => {}} />);
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement;
    const box = (name: string) => dialog.querySelector<HTMLInputElement>(`input[aria-label="Extract ${name}"]`)!;
    expect(dialog.textContent).toContain('2 selected · 1 Mathpix request');
    expect(dialog.textContent).toContain('Each original stays on this device. Extraction sends selected pages to Mathpix.');
    expect([box('1. page 1.jpg').checked, box('2. page 2.jpg').checked, box('3. page 3.jpg').checked]).toEqual([false, true, true]);

    await act(async () => box('1. page 1.jpg').click());
    expect(dialog.textContent).toContain('3 selected · 2 Mathpix requests');
    await act(async () => box('2. page 2.jpg').click());
    expect(dialog.textContent).toContain('2 selected · 1 Mathpix request');

    service.state.activity = { jobId: 'job1', notebookId: 'n1', title: 'Pages', status: 'pending', attempts: [{ status: 'complete' }, { status: 'pending' }] };
    await click(dialog, 'Extract pages');
    expect(service.calls('extract_pages').map((args) => args.payload)).toEqual([{ pageVersionIds: ['v3', 'v1'], force: false }]);
    await until('the job line', () => dialog.textContent?.includes('Extracting pages · 1 / 2') ?? false);
    expect(unavailable(button(dialog, 'Extract pages'))).toBe(true);
    await click(dialog, 'Stop');
    expect(service.calls('cancel_page_extraction')).toEqual([{ notebookId: 'n1', jobId: 'job1' }]);
  });

  it('checks at most twenty pages for one extraction', async () => {
    const { pages } = await notebookOf(21);
    await mount(<CaptureDialog pages={pages} open entry="images" onOpenChange={() => {}} />);
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement;
    expect(dialog.textContent).toContain('20 selected · 20 Mathpix requests');
    await click(dialog, 'Next pages');
    const last = dialog.querySelector<HTMLInputElement>('input[aria-label="Extract 21. page 21.jpg"]')!;
    expect(last.checked).toBe(false);
    await act(async () => last.click());
    expect(last.checked).toBe(false);
    expect(dialog.textContent).toContain('Extract up to twenty pages at a time.');
    expect(dialog.textContent).toContain('20 selected · 20 Mathpix requests');
  });
});
