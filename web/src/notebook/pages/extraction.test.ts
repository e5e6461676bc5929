import { describe, expect, it } from 'vitest';
import { followChecks, jobProgress, readExtractionJob } from './extraction';

const page = (id: string, readingId: string | null = null) => ({ pageVersionId: id, readingId, requiresRequest: true });

describe('the pages checked for extraction', () => {
  it('start with the first twenty pages without a reading', () => {
    const entries = [page('read', 'r1'), ...Array.from({ length: 22 }, (_, at) => page(`v${at}`))];
    const first = followChecks(new Set(), [], entries);
    expect(first).toEqual(Array.from({ length: 20 }, (_, at) => `v${at}`));
  });

  it('follow the collection: new pages without a reading join, removed ones leave, the student’s choice stays', () => {
    const known = new Set(['a', 'b', 'c']);
    const entries = [page('a'), page('c', 'r1'), page('d'), page('e', 'r2')];
    expect(followChecks(known, ['b', 'c'], entries)).toEqual(['c', 'd']);
  });
});

describe('an extraction job', () => {
  it('counts its complete, empty and failed attempts as done', () => {
    const job = readExtractionJob({
      jobId: 'j',
      notebookId: 'n',
      title: 'T',
      status: 'pending',
      attempts: ['complete', 'empty', 'failed', 'pending', 'queued', 'interrupted'].map((status) => ({ status })),
    });
    expect(job && jobProgress(job)).toEqual({ done: 3, total: 6 });
    expect(readExtractionJob(null)).toBeNull();
  });
});
