import { afterEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTesting } from '../../bridge';
import { openPages, pageService, type PageService } from '../testing/page-service';
import { readingMessage, type SourcePages } from './use-source-pages';

afterEach(() => {
  vi.useRealTimers();
  setTransportForTesting(undefined);
});

const CONFLICT = 'A newer reading is saved. Keep your correction and review that version.';

// One page "v1" with the reading "r1", selected, and its buffer loaded.
async function onePage(text = 'x + 1 = 2') {
  const service = pageService();
  service.assets.set('a1', { bytes: new Uint8Array([1]), mime: 'image/jpeg' });
  service.pages.push({ pageId: 'p1', pageVersionId: 'v1', name: 'board.jpg', quarterTurns: 0, assetId: 'a1' });
  service.saveReading('v1', text);
  Object.assign(service.review, { selectedPageId: 'p1', sourceMode: 'pages' });
  const opened = await openPages(service, { storeReview: true });
  await opened.pages.loadReading();
  return { service, ...opened };
}

const saves = (service: PageService) => service.calls('save_page_reading').map((args) => args.payload);
const message = (pages: SourcePages) => readingMessage(pages.readingNotice, pages.reading, pages.attemptOf(pages.selected), pages.selected);

describe('the reading of a page', () => {
  it('is saved once typing has rested for 500 ms, on the reading it was read from', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { service, pages } = await onePage();
    expect([pages.reading?.text, pages.reading?.base, message(pages)]).toEqual(['x + 1 = 2', 'r1', 'Reading saved with this original.']);

    pages.editReading('x + 1 = 3');
    await vi.advanceTimersByTimeAsync(300);
    pages.editReading('x + 1 = 4');
    expect(message(pages)).toBe('Saving correction…');
    await vi.advanceTimersByTimeAsync(499);
    expect(saves(service)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(pages.reading?.dirty).toBe(false));
    expect(saves(service)).toEqual([{ pageVersionId: 'v1', baseReadingId: 'r1', text: 'x + 1 = 4' }]);
    expect([pages.reading?.base, service.heads.get('v1')]).toEqual(['r2', 'r2']);

    // Typing while a save runs keeps the buffer unsaved: the save is
    // repeated at once, on the reading the first one wrote.
    const release = service.gate('save_page_reading');
    pages.editReading('x + 1 = 5');
    await vi.advanceTimersByTimeAsync(500);
    pages.editReading('x + 1 = 6');
    expect([pages.reading?.saving, pages.reading?.dirty]).toEqual([true, true]);
    release();
    await vi.waitFor(() => expect(saves(service)).toHaveLength(3));
    await vi.waitFor(() => expect(pages.reading?.dirty).toBe(false));
    expect(saves(service).slice(1)).toEqual([
      { pageVersionId: 'v1', baseReadingId: 'r2', text: 'x + 1 = 5' },
      { pageVersionId: 'v1', baseReadingId: 'r3', text: 'x + 1 = 6' },
    ]);
  });

  it('refuses more than 128,000 characters, each counted once however it is written', async () => {
    const { pages } = await onePage();
    expect(pages.editReading('😀'.repeat(128_001))).toBe(false);
    expect([message(pages), pages.reading?.text]).toEqual(['Keep this page reading within 128,000 characters.', 'x + 1 = 2']);
    expect(pages.editReading('😀'.repeat(128_000))).toBe(true);
  });

  it('keeps a correction refused over a newer reading and saves it on that one with "Keep my correction"', async () => {
    const { service, pages } = await onePage();
    service.saveReading('v1', 'read elsewhere');
    pages.editReading('my correction');
    await expect(pages.saveReading()).rejects.toBe(CONFLICT);
    expect([pages.reading?.text, pages.reading?.dirty, message(pages)]).toEqual(['my correction', true, CONFLICT]);
    await expect(pages.flush()).rejects.toBe(CONFLICT);

    expect(await pages.keepCorrection()).toBe(true);
    expect(saves(service).at(-1)).toEqual({ pageVersionId: 'v1', baseReadingId: 'r2', text: 'my correction' });
    expect(service.readings.get(service.heads.get('v1')!)?.text).toBe('my correction');
    expect([pages.reading?.dirty, pages.reading?.error, message(pages)]).toEqual([false, null, 'Reading saved with this original.']);
  });

  it('is read again when a new reading arrives unless the student is typing', async () => {
    const { service, controller, pages } = await onePage();
    service.saveReading('v1', 'extracted');
    await controller.refresh('n1');
    await pages.loadReading();
    expect(pages.reading?.text).toBe('extracted');
    pages.editReading('typed');
    service.saveReading('v1', 'extracted again');
    await controller.refresh('n1');
    await pages.loadReading();
    expect(pages.reading?.text).toBe('typed');
  });
});

describe('passages of a reading', () => {
  it('are taken from the saved reading in code points, once each, and stored with the review', async () => {
    const { service, pages } = await onePage('a😀 = 2b');
    expect(await pages.addPassage(1, 2)).toBe(false);
    expect(pages.readingNotice).toBe('Select complete characters in the page reading.');
    expect(await pages.addPassage(null, null)).toBe(false);
    expect(pages.readingNotice).toBe('Select a formula or statement in the page reading first.');

    expect(await pages.addPassage(3, 8)).toBe(true);
    expect(await pages.addPassage(3, 8)).toBe(true);
    expect(await pages.addPassage(0, 1)).toBe(true);
    expect(pages.passages).toEqual([
      { pageVersionId: 'v1', readingVersionId: 'r1', start: 0, end: 1 },
      { pageVersionId: 'v1', readingVersionId: 'r1', start: 2, end: 7 },
    ]);
    expect(service.review.passages).toEqual(pages.passages);
    await pages.loadPassageTexts();
    expect(pages.passages.map((passage) => pages.passageView(passage).text)).toEqual(['a', ' = 2b']);

    // A passage of a corrected text names the reading its save wrote.
    pages.editReading('a😀 = 3b');
    expect(await pages.addPassage(5, 8)).toBe(true);
    expect(pages.passages[2]).toEqual({ pageVersionId: 'v1', readingVersionId: 'r2', start: 4, end: 7 });
    expect(pages.passageView(pages.passages[0])).toMatchObject({ earlierReading: true, earlierSource: false });
  });

  it('go to the item review and to a question; without passages the whole reading does', async () => {
    const { service, controller, pages } = await onePage('2x + 1 = 5');
    const context = await pages.askReading();
    const whole = [{ pageVersionId: 'v1', readingVersionId: 'r1', start: 0, end: 10 }];
    expect(context).toEqual({ kind: 'sourceReading', passages: whole });

    await pages.addPassage(0, 2);
    expect(await pages.prepareMath()).toBe(true);
    expect(service.calls('prepare_math_items').map((args) => args.payload)).toEqual([
      { passages: [{ pageVersionId: 'v1', readingVersionId: 'r1', start: 0, end: 2 }], baseDocumentId: null },
    ]);
    expect([controller.viewOf('n1')?.mathReviewBatchId, pages.interpretationMode]).toEqual(['b1', 'mathematics']);

    // Unsaved typing is saved first, and then the reading is not the one
    // the passages were chosen on.
    pages.editReading('changed');
    service.fail('save_page_reading', { code: 'io_error', message: 'The connection was lost.' });
    expect(await pages.askReading()).toBeNull();
    expect(pages.readingNotice).toBe('The connection was lost.');
  });

  it('need a reading with text', async () => {
    const { pages } = await onePage('');
    expect(await pages.prepareMath()).toBe(false);
    expect(pages.readingNotice).toBe('Extract or enter the reading first.');
  });
});

describe('the extraction job', () => {
  it('is followed on every page change, and a result waiting to save holds the notebook', async () => {
    const { service, pages } = await onePage();
    expect(await pages.extract(['v1'], true)).toBe(1);
    expect(service.calls('extract_pages')[0].payload).toEqual({ pageVersionIds: ['v1'], force: true });

    service.state.activity = { jobId: 'job1', notebookId: 'n1', title: 'Pages', status: 'save-failed', attempts: [] };
    pages.handleEvent({ kind: 'pagesChanged', notebookId: 'elsewhere' });
    await vi.waitFor(() => expect(pages.job?.status).toBe('save-failed'));
    await expect(pages.flush()).rejects.toBe('An extraction response is waiting to save. Choose Retry save before closing.');

    service.state.activity = null;
    expect(await pages.retryResultSave()).toBe(true);
    expect(service.calls('retry_page_result_save')).toEqual([{ notebookId: 'n1', jobId: 'job1' }]);
    expect(pages.job).toBeNull();
    await expect(pages.flush()).resolves.toBeUndefined();
  });

  it('offers a received reading that differs from the saved one, and adopts it', async () => {
    const { service, controller, pages } = await onePage('typed');
    service.attempts.set('e1', { id: 'e1', pageVersionId: 'v1', status: 'complete', text: 'read \\(x\\)' });
    await controller.refresh('n1');
    const attempt = await pages.attempt(pages.selected!);
    expect(attempt).toMatchObject({ id: 'e1', text: 'read \\(x\\)', error: null });
    expect(await pages.adoptAttempt(pages.selected!, 'e1')).toBe(true);
    expect(service.calls('adopt_page_extraction')[0].payload).toEqual({ pageVersionId: 'v1', extractionId: 'e1', baseReadingId: 'r1' });
    await pages.loadReading();
    expect(pages.reading?.text).toBe('read \\(x\\)');

    service.attempts.set('e2', { id: 'e2', pageVersionId: 'v1', status: 'interrupted' });
    await controller.refresh('n1');
    expect(message(pages)).toBe('The response was interrupted. Retry explicitly; another request may be charged.');
    service.attempts.set('e3', { id: 'e3', pageVersionId: 'v1', status: 'failed', error: { code: 'page_unreadable', message: 'This page could not be read.' } });
    await controller.refresh('n1');
    await pages.attempt(pages.selected!);
    expect(message(pages)).toBe('This page could not be read.');
  });
});
