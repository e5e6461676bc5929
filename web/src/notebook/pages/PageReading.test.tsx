import { afterEach, describe, expect, it } from 'vitest';
import { setTransportForTesting } from '../../bridge';
import { button, click, mount, until, unavailable } from '../testing/page';
import { openPages, pageService } from '../testing/page-service';
import { OtherExtractionLine, PageReading } from './PageReading';

afterEach(() => setTransportForTesting(undefined));

describe('the page reading view', () => {
  it('asks for a page when there is none', async () => {
    const { pages } = await openPages(pageService());
    const container = await mount(<PageReading pages={pages} />);
    expect(container.textContent).toBe('Add a source page to read and review it here.');
  });

  it('offers a received extraction that differs from the corrected reading and takes it on request', async () => {
    const service = pageService();
    service.assets.set('a1', { bytes: new Uint8Array([1]), mime: 'image/jpeg' });
    service.pages.push({ pageId: 'p1', pageVersionId: 'v1', name: 'board.jpg', quarterTurns: 0, assetId: 'a1' });
    service.saveReading('v1', 'my typing');
    service.attempts.set('e1', { id: 'e1', pageVersionId: 'v1', status: 'complete', text: 'what was read' });
    Object.assign(service.review, { selectedPageId: 'p1', sourceMode: 'pages' });
    const { pages } = await openPages(service, { storeReview: true });
    const container = await mount(<PageReading pages={pages} />);
    const field = () => container.querySelector('textarea')!;
    await until('the received extraction', () => container.textContent?.includes('Received extraction') ?? false);
    expect(field().value).toBe('my typing');
    expect(container.textContent).toContain('Reading saved with this original.');
    expect(unavailable(button(container, 'Extract again'))).toBe(false);

    await click(container, 'Use this reading');
    await until('the adopted reading', () => field().value === 'what was read');
    expect(service.calls('adopt_page_extraction').map((args) => args.payload)).toEqual([{ pageVersionId: 'v1', extractionId: 'e1', baseReadingId: 'r1' }]);
    expect(container.textContent).not.toContain('Received extraction');
  });

  it('shows the job of another notebook with its title and the way to its pages', async () => {
    const service = pageService();
    service.state.activity = { jobId: 'j', notebookId: 'n2', title: 'Fractions', status: 'pending', attempts: [{ status: 'complete' }, { status: 'queued' }] };
    const { pages } = await openPages(service);
    await pages.refreshJob();
    const opened: string[] = [];
    const container = await mount(<OtherExtractionLine pages={pages} onViewPages={(id) => opened.push(id)} />);
    expect(container.textContent).toBe('FractionsExtracting pages · 1 / 2View pages');
    await click(container, 'View pages');
    expect(opened).toEqual(['n2']);
    // The notebook's own job is not a line of another notebook.
    service.state.activity = { ...(service.state.activity as object), notebookId: 'n1' };
    await pages.refreshJob();
    await until('no line', () => container.textContent === '');
  });
});
