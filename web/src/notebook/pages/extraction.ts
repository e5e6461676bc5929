// Extraction jobs as the service reports them, and the capture dialog's
// choice of pages to extract.
import { isRecord, listOf } from '../service-values';

// How many pages one extraction reads.
export const MAX_EXTRACTED_PAGES = 20;

export interface ExtractionJob {
  notebookId: string;
  jobId: string;
  title: string;
  status: string;
  attempts: { pageVersionId: string | null; status: string }[];
}

// The `page_extraction_activity` answer: the active job, or null.
export function readExtractionJob(value: unknown): ExtractionJob | null {
  if (!isRecord(value) || typeof value.jobId !== 'string' || typeof value.notebookId !== 'string') return null;
  return {
    notebookId: value.notebookId,
    jobId: value.jobId,
    title: typeof value.title === 'string' ? value.title : '',
    status: typeof value.status === 'string' ? value.status : 'pending',
    attempts: listOf(value.attempts).flatMap((attempt) =>
      isRecord(attempt)
        ? [{ pageVersionId: typeof attempt.pageVersionId === 'string' ? attempt.pageVersionId : null, status: String(attempt.status ?? '') }]
        : [],
    ),
  };
}

const DONE = new Set(['complete', 'empty', 'failed']);

export function jobProgress(job: ExtractionJob): { done: number; total: number } {
  return { done: job.attempts.filter((attempt) => DONE.has(attempt.status)).length, total: job.attempts.length };
}

export interface ExtractablePage {
  pageVersionId: string;
  readingId: string | null;
  requiresRequest: boolean;
}

// The checked pages after the collection changed: those still shown stay,
// and pages that were not there before and have no reading join, up to the
// limit. With nothing known before, this is the dialog's first choice.
export function followChecks(known: ReadonlySet<string>, checked: readonly string[], entries: readonly ExtractablePage[]): string[] {
  const shown = new Set(entries.map((entry) => entry.pageVersionId));
  const next = checked.filter((id) => shown.has(id));
  for (const entry of entries) {
    if (next.length >= MAX_EXTRACTED_PAGES) break;
    if (!known.has(entry.pageVersionId) && entry.readingId === null && !next.includes(entry.pageVersionId)) next.push(entry.pageVersionId);
  }
  return next;
}

// How many of the checked pages would ask the page reader.
export function requestCount(checked: readonly string[], entries: readonly ExtractablePage[]): number {
  return entries.filter((entry) => entry.requiresRequest && checked.includes(entry.pageVersionId)).length;
}
