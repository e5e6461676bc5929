// The list of page summaries shared by every corrector screen that shows
// pages, loaded through `list_page_markings`.
import { invokeCommand } from '../bridge';
import { readPageSummaries, type PageSummary } from './home/summaries';

export type { PageSummary };

export type ListPages = () => Promise<unknown>;

const listPageMarkings: ListPages = () => invokeCommand('list_page_markings', {});

// The listing's pages; null when the answer is no list, which keeps the
// pages listed before.
function summariesOf(answer: unknown): PageSummary[] | null {
  return Array.isArray(answer) ? readPageSummaries(answer) : null;
}

export class PageIndex {
  private list: PageSummary[] | null = null;
  // Counts requests so that only the answer of the latest one is kept.
  private requests = 0;
  private readonly subscribers = new Set<() => void>();

  constructor(private readonly listPages: ListPages = listPageMarkings) {}

  // The pages as last listed (empty until a listing succeeds).
  get pages(): readonly PageSummary[] {
    return this.list ?? [];
  }

  get loaded(): boolean {
    return this.list !== null;
  }

  // Every new subscriber asks for a fresh listing; the callback runs whenever
  // the latest listing settles or the list changes here.
  subscribe(callback: () => void): () => void {
    this.subscribers.add(callback);
    void this.refresh();
    return () => this.subscribers.delete(callback);
  }

  // Resolves once this request has settled; a failure is not passed on.
  async refresh(): Promise<void> {
    const request = ++this.requests;
    let answer: PageSummary[] | null = null;
    try {
      answer = summariesOf(await this.listPages());
    } catch {
      answer = null;
    }
    if (request !== this.requests) return;
    if (answer !== null) this.list = answer;
    this.tell();
  }

  // Forgets the list (the pages changed elsewhere) and lists again when
  // anybody is looking.
  invalidate(): void {
    this.list = null;
    this.requests++;
    if (this.subscribers.size > 0) void this.refresh();
  }

  // Drops a deleted notebook at once, without waiting for a new listing.
  remove(notebookId: string): void {
    if (this.list === null) return;
    const kept = this.list.filter((page) => page.notebookId !== notebookId);
    if (kept.length === this.list.length) return;
    this.list = kept;
    this.tell();
  }

  private tell(): void {
    for (const subscriber of [...this.subscribers]) subscriber();
  }
}
