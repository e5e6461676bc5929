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
  // The request whose answer is awaited, while it is still the latest one.
  private awaited: number | null = null;
  private readonly subscribers = new Set<() => void>();
  // Something was wanted while the pages could not be listed.
  private wanted = false;
  // The notebooks deleted from this window: a place still naming one (in
  // the history behind the list) has nothing to read.
  private readonly deleted = new Set<string>();

  // `open`: whether the pages can be listed now, not with a service and
  // nobody in an account, where the listing is refused. While shut nothing
  // is asked, and whatever was wanted is asked once it opens. A window that
  // does not know yet whether anyone is in an account starts shut.
  constructor(
    private readonly listPages: ListPages = listPageMarkings,
    private open = true,
  ) {}

  // The pages can be listed (true) or not yet (false).
  listable(open: boolean): void {
    if (open === this.open) return;
    this.open = open;
    if (open && (this.wanted || this.subscribers.size > 0) && this.list === null && !this.asking) void this.refresh();
  }

  // The pages as last listed (empty until a listing succeeds).
  get pages(): readonly PageSummary[] {
    return this.list ?? [];
  }

  get loaded(): boolean {
    return this.list !== null;
  }

  // Subscribers share one listing: a new one asks only when nothing is
  // listed and no listing is on its way, so the screens shown at once send
  // one request between them. The callback runs whenever the latest listing
  // settles or the list changes here.
  subscribe(callback: () => void): () => void {
    this.subscribers.add(callback);
    if (this.list === null && !this.asking) void this.refresh();
    return () => this.subscribers.delete(callback);
  }

  // Asks ahead of the screens (the store has just opened), so that the
  // first one to subscribe finds the listing on its way or already here.
  prefetch(): void {
    if (this.list === null && !this.asking) void this.refresh();
  }

  // Resolves once this request has settled; a failure is not passed on.
  async refresh(): Promise<void> {
    if (!this.open) {
      this.wanted = true;
      return;
    }
    this.wanted = false;
    const request = ++this.requests;
    this.awaited = request;
    let answer: PageSummary[] | null = null;
    try {
      answer = summariesOf(await this.listPages());
    } catch {
      answer = null;
    }
    if (request !== this.requests) return;
    this.awaited = null;
    if (answer !== null) this.list = answer;
    this.tell();
  }

  private get asking(): boolean {
    return this.awaited === this.requests;
  }

  // Forgets the list (the pages changed) and lists again, once for every
  // subscriber, when anybody is looking.
  invalidate(): void {
    this.list = null;
    this.requests++;
    if (this.subscribers.size > 0) void this.refresh();
  }

  wasDeleted(notebookId: string): boolean {
    return this.deleted.has(notebookId);
  }

  // Drops a deleted notebook at once, without waiting for a new listing.
  remove(notebookId: string): void {
    this.deleted.add(notebookId);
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
