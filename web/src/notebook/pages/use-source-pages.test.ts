// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { invokeCommand, setTransportForTesting } from '../../bridge';
import { NotebookController } from '../controller/controller';
import { PASS, imageFile, openPages, pageService, type PageService } from '../testing/page-service';
import { settle } from '../testing/promises';
import { base64Of, fileBytes, sha256Hex } from './bytes';
import { readPageImage } from './page-images';
import { SourcePages } from './use-source-pages';

afterEach(() => setTransportForTesting(undefined));

// Three chunks: two whole ones and 51,712 bytes.
const SIZE = 576_000;
const IO_FAILURE = { code: 'io_error', message: 'The connection was lost.' };

const offsets = (service: PageService) => service.calls('write_page_import_chunk').map((args) => args.offset);

describe('importing an original', () => {
  it('sends it in checked chunks and finishes it under one command id as a new page', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    const file = imageFile('board.jpg', SIZE);
    await pages.addFiles([file], 'upload');

    const [begun] = service.calls('begin_page_import');
    const bytes = await fileBytes(file);
    expect(begun).toMatchObject({ notebookId: 'n1', name: 'board.jpg', mime: 'image/jpeg', origin: 'upload', byteLength: SIZE, sha256: await sha256Hex(bytes) });
    expect(begun).not.toHaveProperty('retakePageId');
    const chunks = service.calls('write_page_import_chunk');
    expect(offsets(service)).toEqual([0, 262_144, 524_288]);
    expect(chunks[2].bytes).toBe(base64Of(bytes.subarray(524_288)));
    const [finish] = service.calls('finish_page_import');
    expect(finish.payload).toEqual({ importId: begun.importId, publicationToken: 't1' });
    expect(pages.entries.map((entry) => entry.name)).toEqual(['board.jpg']);
    expect(pages.selected?.name).toBe('board.jpg');
    expect(pages.notice).toBe('board.jpg saved. Add another whenever you’re ready.');
    expect([pages.pending, pages.staged, pages.importing]).toEqual([[], [], false]);
  });

  it('keeps a failing file with its error and goes on with the next', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    service.fail('begin_page_import', { code: 'invalid_request', message: 'Use an image name between 1 and 200 characters.' });
    await pages.addFiles([imageFile('first.png', 100, 1, 'image/png'), imageFile('second.png', 100, 2, 'image/png')], 'upload');
    expect(pages.entries.map((entry) => entry.name)).toEqual(['second.png']);
    expect(pages.pending.map((entry) => [entry.file.name, entry.error])).toEqual([['first.png', 'Use an image name between 1 and 200 characters.']]);
    await expect(pages.flush()).rejects.toBe('first.png: finish saving or stop this import before leaving.');
  });

  it('resumes an interrupted import from the bytes the service received, under the same command id', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    service.fail('write_page_import_chunk', PASS, IO_FAILURE);
    await pages.addFiles([imageFile('board.jpg', SIZE)], 'camera');
    const [failed] = pages.pending;
    expect([failed.error, pages.notice]).toEqual(['The connection was lost.', 'The connection was lost.']);
    expect(pages.staged.map((entry) => [entry.importId, entry.receivedBytes, entry.status])).toEqual([[failed.id, 262_144, 'receiving']]);
    await expect(pages.flush()).rejects.toBe('board.jpg: finish saving or stop this import before leaving.');
    // Each page operation settles the imports first.
    expect(await pages.movePage('p1', 0)).toBe(false);

    await pages.retryImport(failed.id);
    expect(service.calls('begin_page_import')).toHaveLength(1);
    expect(offsets(service)).toEqual([0, 262_144, 262_144, 524_288]);
    expect(pages.entries).toHaveLength(1);
    await expect(pages.flush()).resolves.toBeUndefined();
  });

  it('refuses another file for an unfinished import', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    service.fail('write_page_import_chunk', IO_FAILURE);
    await pages.addFiles([imageFile('board.jpg', SIZE, 1)], 'upload');
    const importId = pages.pending[0].id;
    const written = service.calls('write_page_import_chunk').length;

    await pages.addFiles([imageFile('other.jpg', SIZE, 2)], 'upload', null, importId);
    expect(pages.notice).toBe('Select the same original file to resume this import.');
    expect(service.calls('write_page_import_chunk')).toHaveLength(written);
    expect(pages.entries).toEqual([]);

    // The original itself, chosen again, finishes it.
    await pages.addFiles([imageFile('board.jpg', SIZE, 1)], 'upload', null, importId);
    expect(pages.entries.map((entry) => entry.name)).toEqual(['board.jpg']);
    expect(service.calls('begin_page_import')).toHaveLength(1);
  });

  it('refuses a choice before sending anything', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    const many = Array.from({ length: 21 }, (_, at) => imageFile(`${at}.png`, 10, at, 'image/png'));
    const retake = { pageId: 'p1', pageVersionId: 'v1' };
    const cases: [() => Promise<void>, string][] = [
      [() => pages.addFiles(many, 'upload'), 'Choose up to twenty images at a time.'],
      [() => pages.addFiles(many.slice(0, 2), 'upload', retake), 'Choose one replacement image.'],
      [() => pages.addFiles([new File([], 'empty.jpg', { type: 'image/jpeg' })], 'upload'), 'empty.jpg: choose JPEG, PNG, WebP or HEIC, up to 20 MiB.'],
    ];
    for (const [add, notice] of cases) {
      await add();
      expect(pages.notice).toBe(notice);
    }
    expect(service.names().filter((name) => name.includes('page'))).toEqual([]);

    const release = service.gate('begin_page_import');
    const first = pages.addFiles([imageFile('a.jpg', 10)], 'upload');
    while (service.calls('begin_page_import').length === 0) await settle();
    await pages.addFiles([imageFile('b.jpg', 10)], 'upload');
    expect(pages.notice).toBe('Wait for the current import to finish.');
    release();
    await first;
    expect(pages.entries.map((entry) => entry.name)).toEqual(['a.jpg']);

    const closed = new SourcePages(new NotebookController({ invoke: invokeCommand }), 'n2');
    await closed.addFiles([imageFile('a.jpg', 10)], 'upload');
    expect(closed.notice).toBe('Begin an investigation first.');
  });

  it('stops between chunks, resumes with a new token and discards on request', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    const release = service.gate('write_page_import_chunk');
    const running = pages.addFiles([imageFile('board.jpg', SIZE)], 'upload');
    while (offsets(service).length === 0) await settle();
    const importId = pages.pending[0].id;
    await pages.stopImport(importId);
    release();
    await running;
    expect(offsets(service)).toEqual([0]);
    expect(service.calls('finish_page_import')).toEqual([]);
    expect(pages.staged.map((entry) => [entry.status, entry.publicationToken])).toEqual([['interrupted', null]]);
    await expect(pages.flush()).resolves.toBeUndefined();

    await pages.retryImport(importId);
    expect(service.calls('resume_page_import')).toEqual([{ notebookId: 'n1', importId }]);
    expect(service.calls('finish_page_import')[0].payload).toMatchObject({ publicationToken: 't2' });
    expect(pages.entries).toHaveLength(1);

    service.fail('write_page_import_chunk', IO_FAILURE);
    await pages.addFiles([imageFile('second.jpg', SIZE, 3)], 'upload');
    const second = pages.pending[0].id;
    await pages.stopImport(second, true);
    expect(service.calls('discard_page_import')).toEqual([{ notebookId: 'n1', importId: second }]);
    expect([pages.pending, pages.staged]).toEqual([[], []]);
  });

  it('finishes a staged import whose bytes are all stored', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    const bytes = await fileBytes(imageFile('earlier.jpg', 1000));
    const sha256 = await sha256Hex(bytes);
    await invokeCommand('begin_page_import', { notebookId: 'n1', importId: 'i9', name: 'earlier.jpg', mime: 'image/jpeg', origin: 'upload', byteLength: 1000, sha256 });
    await invokeCommand('write_page_import_chunk', { notebookId: 'n1', importId: 'i9', offset: 0, sha256, bytes: base64Of(bytes) });
    await pages.refreshStaged();
    await pages.finishStaged(pages.staged[0]);
    expect(service.names().slice(-3, -1)).toEqual(['resume_page_import', 'finish_page_import']);
    expect(service.calls('finish_page_import')[0].payload).toEqual({ importId: 'i9', publicationToken: 't2' });
    expect(pages.entries.map((entry) => entry.name)).toEqual(['earlier.jpg']);
    expect(pages.notice).toBe('earlier.jpg saved. Add another whenever you’re ready.');
  });

  it('replaces a page with a retake of its current version', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    await pages.addFiles([imageFile('first.jpg', 100)], 'upload');
    const page = pages.entries[0];
    await pages.addFiles([imageFile('Camera now.jpg', 120, 5)], 'camera', { pageId: page.pageId, pageVersionId: page.pageVersionId });
    const retake = { retakePageId: 'p1', basePageVersionId: 'v1' };
    expect(service.calls('begin_page_import')[1]).toMatchObject({ origin: 'camera', ...retake });
    expect(service.calls('finish_page_import')[1].payload).toMatchObject(retake);
    expect(pages.entries.map((entry) => [entry.pageId, entry.pageVersionId, entry.name])).toEqual([['p1', 'v2', 'Camera now.jpg']]);
  });
});

describe('page operations', () => {
  async function threePages() {
    const service = pageService();
    const opened = await openPages(service);
    await opened.pages.addFiles(['a.jpg', 'b.jpg', 'c.jpg'].map((name, at) => imageFile(name, 50, at)), 'upload');
    return { service, ...opened };
  }

  it('rotates a quarter turn further, round to upright', async () => {
    const { service, pages } = await threePages();
    for (let turn = 0; turn < 4; turn += 1) await pages.rotate(pages.entries[0]);
    expect(service.calls('rotate_page').map((args) => (args.payload as { quarterTurns: number }).quarterTurns)).toEqual([1, 2, 3, 0]);
    expect(service.calls('rotate_page')[3].payload).toEqual({ pageId: 'p1', basePageVersionId: 'v1', quarterTurns: 0 });
  });

  it('moves a page to an index inside the list, sending the whole order', async () => {
    const { service, pages } = await threePages();
    expect(await pages.movePage('p3', 0)).toBe(true);
    expect(await pages.movePage('p1', 3)).toBe(false);
    expect(await pages.movePage('p9', 0)).toBe(false);
    expect(service.calls('reorder_pages').map((args) => args.payload)).toEqual([{ pageIds: ['p3', 'p1', 'p2'] }]);
    expect(pages.entries.map((entry) => entry.pageId)).toEqual(['p3', 'p1', 'p2']);
  });

  it('removes a page at its current version; a refusal becomes the notice', async () => {
    const { service, pages } = await threePages();
    await pages.remove(pages.entries[1]);
    expect(service.calls('remove_page')[0].payload).toEqual({ pageId: 'p2', basePageVersionId: 'v2' });
    expect(pages.entries.map((entry) => entry.pageId)).toEqual(['p1', 'p3']);
    // A refusal becomes the notice.
    await pages.remove({ ...pages.entries[0], pageVersionId: 'old' });
    expect(pages.notice).toBe('The selected page has changed. Refresh its saved version.');
  });

  it('keeps the chosen page and source mode with the open page until a new stored state', async () => {
    const { service, pages } = await threePages();
    expect([pages.selected?.pageId, pages.sourceMode]).toEqual(['p3', 'pages']);
    await pages.setSourceMode('writing');
    await pages.select(pages.entries[0]);
    expect([pages.selected?.pageId, pages.sourceMode]).toEqual(['p1', 'pages']);
    await pages.setSourceMode('writing');
    expect([pages.selected?.pageId, pages.sourceMode]).toEqual(['p1', 'writing']);
    expect(service.calls('save_page_review_state')).toEqual([]);
    // A finished import selects its page.
    await pages.addFiles([imageFile('d.jpg', 50, 9)], 'upload');
    expect([pages.selected?.pageId, pages.sourceMode]).toEqual(['p4', 'pages']);
  });

  it('can write the choices as the whole review state on its base', async () => {
    const service = pageService();
    const { pages } = await openPages(service, { storeReview: true });
    await pages.addFiles(['a.jpg', 'b.jpg'].map((name, at) => imageFile(name, 50, at)), 'upload');
    await pages.setSourceMode('writing');
    await pages.select(pages.entries[0]);
    const sent = service.calls('save_page_review_state').map((args) => args.payload as { baseStateId: string; state: Record<string, unknown> });
    expect(sent.map(({ baseStateId, state }) => [baseStateId, state.sourceMode, state.selectedPageId])).toEqual([
      ['rs-v2', 'writing', 'p2'],
      [expect.stringMatching(/^rs[1-9]/), 'pages', 'p1'],
    ]);
    expect(sent[0]).not.toHaveProperty('patch');
    expect([pages.selected?.pageId, pages.sourceMode]).toEqual(['p1', 'pages']);
  });
});

describe('page images', () => {
  it('are read piece by piece from offset 0 and joined; an empty piece is refused', async () => {
    const service = pageService();
    const { pages } = await openPages(service);
    await pages.addFiles([imageFile('board.jpg', SIZE)], 'upload');
    const asset = pages.entries[0].preview!;
    const read = invokeCommand;
    const image = await readPageImage(read, 'n1', asset);
    expect([image.size, image.type]).toEqual([SIZE, 'image/jpeg']);
    expect(service.calls('read_page_asset').map((args) => args.offset)).toEqual([0, 262_144, 524_288]);

    service.truncated.add(asset.id);
    await expect(readPageImage(read, 'n1', asset)).rejects.toBe('This preview is incomplete.');
  });
});
