import { describe, expect, it, vi } from 'vitest';
import { setTransportForTesting } from '../bridge';
import { PageIndex } from './page-index';

// A listing whose answers are settled by the test, in any order.
interface Pending {
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

function scriptedListing() {
  const pending: Pending[] = [];
  const list = vi.fn(
    () => new Promise<unknown>((resolve, reject) => pending.push({ resolve, reject })),
  );
  return { list, pending };
}

const page = (notebookId: string) => ({ notebookId, updatedAt: '2026-12-01T10:00:00Z' });
const ids = (index: PageIndex) => index.pages.map((summary) => summary.notebookId);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('PageIndex', () => {
  it('keeps the later request when answers arrive in reverse order', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    const told = vi.fn();
    index.subscribe(told);
    void index.refresh();

    pending[1].resolve([page('newer')]);
    await settle();
    pending[0].resolve([page('older')]);
    await settle();

    expect(ids(index)).toEqual(['newer']);
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('sends one listing for every subscriber, and one more for each change', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    const told = [vi.fn(), vi.fn(), vi.fn()];
    const stops = told.map((callback) => index.subscribe(callback));
    expect(list).toHaveBeenCalledTimes(1);
    pending[0].resolve([page('a')]);
    await settle();
    // A screen shown later takes the list already there.
    const late = vi.fn();
    index.subscribe(late);
    expect(list).toHaveBeenCalledTimes(1);
    expect(told.map((callback) => callback.mock.calls.length)).toEqual([1, 1, 1]);

    index.invalidate();
    index.subscribe(() => {});
    expect(list).toHaveBeenCalledTimes(2);
    pending[1].resolve([page('a'), page('b')]);
    await settle();
    expect(ids(index)).toEqual(['a', 'b']);
    expect([...told, late].map((callback) => callback.mock.calls.length)).toEqual([2, 2, 2, 1]);

    stops.forEach((stop) => stop());
    expect(list).toHaveBeenCalledTimes(2);
  });

  it('shares a listing asked for ahead of the screens with those that subscribe, on its way or settled', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    index.prefetch();
    index.prefetch();
    const early = vi.fn();
    index.subscribe(early);
    expect(list).toHaveBeenCalledTimes(1);
    pending[0].resolve([page('a')]);
    await settle();
    expect(early).toHaveBeenCalledTimes(1);

    index.subscribe(() => {});
    index.prefetch();
    expect(list).toHaveBeenCalledTimes(1);
    expect(ids(index)).toEqual(['a']);
  });

  it('asks again for a new subscriber when the listing failed before anything was listed', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    index.subscribe(() => {});
    pending[0].reject(new Error('no shell'));
    await settle();
    index.subscribe(() => {});
    expect(list).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['rejects', (p: Pending) => p.reject({ code: 'store', message: 'locked' })],
    ['answers something other than a list', (p: Pending) => p.resolve({ pages: [] })],
  ])('keeps the list when the listing %s', async (_name, fail) => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    index.subscribe(() => {});
    pending[0].resolve([page('a'), { notebookId: 3 }, page('b')]);
    await settle();
    expect(ids(index)).toEqual(['a', 'b']);

    void index.refresh();
    fail(pending[1]);
    await settle();
    expect(ids(index)).toEqual(['a', 'b']);
    expect(index.loaded).toBe(true);
  });

  it('is empty after a failure when nothing was ever loaded', async () => {
    const index = new PageIndex(() => Promise.reject(new Error('no shell')));
    const told = vi.fn();
    index.subscribe(told);
    await settle();
    expect(index.pages).toEqual([]);
    expect(index.loaded).toBe(false);
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('forgets the list on invalidate and lists again only while someone listens', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    const stop = index.subscribe(() => {});
    pending[0].resolve([page('a')]);
    await settle();

    index.invalidate();
    expect(index.loaded).toBe(false);
    expect(list).toHaveBeenCalledTimes(2);
    pending[1].resolve([page('a'), page('b')]);
    await settle();
    expect(ids(index)).toEqual(['a', 'b']);

    stop();
    index.invalidate();
    expect(list).toHaveBeenCalledTimes(2);
    expect(index.pages).toEqual([]);
  });

  it('asks nothing while the pages cannot be listed, and lists what was wanted once they can', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    index.listable(false);
    index.subscribe(() => {});
    index.invalidate();
    void index.refresh();
    expect(list).not.toHaveBeenCalled();
    index.listable(true);
    expect(list).toHaveBeenCalledTimes(1);
    pending[0].resolve([page('mine')]);
    await settle();
    expect(ids(index)).toEqual(['mine']);
  });

  it('drops an answer that was asked for before an invalidate', async () => {
    const { list, pending } = scriptedListing();
    const index = new PageIndex(list);
    index.subscribe(() => {});
    index.invalidate();
    pending[1].resolve([page('fresh')]);
    pending[0].resolve([page('stale')]);
    await settle();
    expect(ids(index)).toEqual(['fresh']);
  });

  it('removes one notebook locally and tells the subscribers', async () => {
    const index = new PageIndex(() => Promise.resolve([page('a'), page('b'), page('c')]));
    const told = vi.fn();
    index.subscribe(told);
    await settle();
    told.mockClear();

    index.remove('b');
    expect(ids(index)).toEqual(['a', 'c']);
    index.remove('missing');
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('lists through list_page_markings by default', async () => {
    const invoke = vi.fn(async () => [page('a')]);
    setTransportForTesting({ invoke, listen: async () => () => {} });
    try {
      const index = new PageIndex();
      await index.refresh();
      expect(invoke).toHaveBeenCalledWith('list_page_markings', { args: {} });
      expect(ids(index)).toEqual(['a']);
    } finally {
      setTransportForTesting();
    }
  });
});
