// Loading one page: its notebook, its latest reading attempt, a new reading
// when one is due, the marking, and the marks revealed line by line. A plain
// controller over injected commands and time, so tests can drive every road
// without a screen; the page host component only shows its states.
import type { CommandArgs, CommandName } from '../../bridge';
import { codeOf } from '../../notebook/controller/mutation-queue';
import { isRecord, listOf } from '../../notebook/service-values';
import { readPagesState } from '../../notebook/pages/use-source-pages';
import type { Destination } from '../place';
import { allLines, readMarking, type Marking } from '../marking/record';
import type { PageAssociations } from './associations';
import { notebookCommand, type Invoke } from './keeping';

// "if-never" when a page opens; "always" when the student asks for a new reading.
export type LoadMode = 'if-never' | 'always';

export const POLL_MS = 400;
export const REVEAL_MS = 180;

export interface PagePreview {
  id: string;
  mime: string;
  byteLength: number;
  width: number;
  height: number;
  leftOut: boolean;
}

export interface PageRecord {
  notebookId: string;
  updatedAt: string;
  // Null for a written page.
  pageVersionId: string | null;
  preview: PagePreview | null;
  retainedBytes: number;
}

export interface ExtractionAttempt {
  id: string;
  jobId: string;
  status: string;
  error: { code: string | null; until: string | null } | null;
}

export type UnreadReason = 'never' | 'paused' | 'signedOut' | 'outdated' | 'key' | 'refused' | 'network';

export type PageHostState =
  | { kind: 'loading' }
  | { kind: 'missing' }
  | { kind: 'reading'; page: PageRecord; attempt: ExtractionAttempt | null }
  // `revealed` lines (over all exercises, in order) are shown so far.
  | { kind: 'showing'; page: PageRecord; marking: Marking; revealed: number }
  | { kind: 'marked'; page: PageRecord; marking: Marking }
  | { kind: 'unread'; page: PageRecord; reason: UnreadReason; until: string | null };

const REASONS: Record<string, UnreadReason> = {
  canceled: 'never',
  reading_paused: 'paused',
  reading_signed_out: 'signedOut',
  reading_outdated: 'outdated',
  image_recognition_unavailable: 'key',
  invalid_credentials: 'key',
  unauthorized: 'key',
  provider_auth: 'key',
  provider_authentication: 'key',
  provider_access: 'key',
  page_unreadable: 'refused',
  image_request_limit: 'refused',
  response_limit: 'refused',
};

// Why a page is unread, from an error code; no code at all means it was never read.
export function reasonOf(code: string | null | undefined): UnreadReason {
  if (code === null || code === undefined) return 'never';
  return REASONS[code] ?? 'network';
}

// A finished attempt without a code of its own still failed somehow.
function attemptReason(attempt: ExtractionAttempt): UnreadReason {
  if (attempt.status === 'canceled') return 'never';
  return reasonOf(attempt.error?.code ?? attempt.status);
}

const READ_STATUSES = new Set(['complete', 'empty']);
const RUNNING_STATUSES = new Set(['queued', 'pending']);

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const number = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

function readPreview(value: unknown): PagePreview | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    mime: text(value.mime) ?? '',
    byteLength: number(value.byteLength),
    width: number(value.width),
    height: number(value.height),
    leftOut: value.leftOut === true,
  };
}

// The page of an opened notebook; a notebook without page entries is a written page.
export function readPageRecord(notebookId: string, opened: unknown): PageRecord {
  const answer = isRecord(opened) ? opened : {};
  const notebook = isRecord(answer.notebook) ? answer.notebook : {};
  const pages = readPagesState(answer.pages);
  const first = pages?.entries[0];
  // The notebook's own page reader keeps no image size, so the preview is read here.
  const raw = first
    ? listOf(isRecord(answer.pages) ? answer.pages.entries : null).find(
        (entry) => isRecord(entry) && entry.pageVersionId === first.pageVersionId,
      )
    : undefined;
  return {
    notebookId,
    updatedAt: text(notebook.updatedAt) ?? '',
    pageVersionId: first?.pageVersionId ?? null,
    preview: isRecord(raw) ? readPreview(raw.preview) : null,
    retainedBytes: pages?.retainedBytes ?? 0,
  };
}

// The latest attempt of a listing; null when there is none.
export function readLatestAttempt(listing: unknown): ExtractionAttempt | null {
  const first = isRecord(listing) ? listOf(listing.attempts)[0] : undefined;
  if (!isRecord(first) || typeof first.id !== 'string') return null;
  const error = isRecord(first.error) ? { code: text(first.error.code), until: text(first.error.until) } : null;
  return { id: first.id, jobId: text(first.jobId) ?? '', status: text(first.status) ?? '', error };
}

export interface PageHostDeps {
  invoke: Invoke;
  sleep(ms: number): Promise<void>;
  now(): number;
  reducedMotion(): boolean;
  associations(notebookId: string): PageAssociations;
  invalidatePages(): void;
  // Replaces the current place (the reading becomes the page once marked).
  replacePlace(destination: Destination): void;
  // Whether photographs can be read here: false when the program says no
  // reader is set up, when asking for a reading could only be refused;
  // null when it could not say.
  photographsRead(): Promise<boolean | null>;
  onState(state: PageHostState): void;
}

type Answer = { ok: true; value: unknown } | { ok: false; code: string | null; until: string | null };

// Thrown inside a load that a later load (or leaving) has overtaken.
class Overtaken extends Error {}

export class PageHostController {
  state: PageHostState = { kind: 'loading' };
  // Time from the start of the load to the marking's answer, once marked.
  markedInMs: number | null = null;
  private loads = 0;
  private attempt: ExtractionAttempt | null = null;
  private running = false;

  constructor(
    readonly notebookId: string,
    private readonly deps: PageHostDeps,
  ) {}

  // True while a load runs: the unread screen's button waits for it.
  get loading(): boolean {
    return this.running;
  }

  // `justTaken`: the page was kept a moment ago and opened on its reading.
  async load(mode: LoadMode, justTaken = false): Promise<void> {
    const load = ++this.loads;
    this.running = true;
    try {
      await this.run(load, mode, justTaken);
    } catch (failure) {
      if (!(failure instanceof Overtaken)) throw failure;
    } finally {
      if (load === this.loads) this.running = false;
    }
  }

  // Stops every load and sends the running reading's cancellation (a
  // finished reading, such as one being marked, is left alone).
  async cancel(): Promise<void> {
    this.stop();
    const attempt = this.attempt;
    if (!attempt || READ_STATUSES.has(attempt.status) || attempt.jobId === '') return;
    try {
      await this.deps.invoke('cancel_page_extraction', { notebookId: this.notebookId, jobId: attempt.jobId });
    } catch {
      // The screen is left anyway; a reading that goes on is found next time.
    }
  }

  // Leaving without cancelling: loads stop at their next step.
  stop(): void {
    this.loads++;
    this.running = false;
  }

  private show(load: number, state: PageHostState): void {
    this.check(load);
    this.state = state;
    this.deps.onState(state);
  }

  private check(load: number): void {
    if (load !== this.loads) throw new Overtaken();
  }

  private async step(load: number, work: Promise<void>): Promise<void> {
    await work;
    this.check(load);
  }

  // A command's answer, or its failure's code and `until`.
  private async call(load: number, work: Promise<unknown>): Promise<Answer> {
    try {
      const value = await work;
      this.check(load);
      return { ok: true, value };
    } catch (failure) {
      if (failure instanceof Overtaken) throw failure;
      this.check(load);
      const until = isRecord(failure) ? text(failure.until) : null;
      return { ok: false, code: codeOf(failure) ?? null, until };
    }
  }

  private async photographsRead(load: number): Promise<boolean | null> {
    const read = await this.deps.photographsRead();
    this.check(load);
    return read;
  }

  private command<N extends CommandName>(load: number, name: N, args: CommandArgs<N>): Promise<Answer> {
    return this.call(load, this.deps.invoke(name, args));
  }

  private async marking(load: number, args: CommandArgs<'read_page_marking'>): Promise<Marking | null> {
    const answer = await this.command(load, 'read_page_marking', args);
    return answer.ok ? readMarking(answer.value) : null;
  }

  // A failed listing keeps the attempt known before.
  private async list(load: number, pageVersionId: string): Promise<ExtractionAttempt | null> {
    const answer = await this.command(load, 'list_page_extractions', { notebookId: this.notebookId, pageVersionId });
    if (answer.ok) this.attempt = readLatestAttempt(answer.value);
    return this.attempt;
  }

  private async run(load: number, mode: LoadMode, justTaken: boolean): Promise<void> {
    const started = this.deps.now();
    const { notebookId } = this;
    const opened = await this.command(load, 'open_notebook', { notebookId });
    const page = readPageRecord(notebookId, opened.ok ? opened.value : null);
    const versionId = page.pageVersionId;

    if (versionId === null) {
      const written = await this.marking(load, { notebookId });
      this.show(load, written ? { kind: 'marked', page: { ...page, preview: null }, marking: written } : { kind: 'missing' });
      return;
    }
    const version = { notebookId, pageVersionId: versionId };

    if (mode === 'if-never' && !justTaken) {
      const known = await this.marking(load, version);
      if (known) return this.show(load, { kind: 'marked', page, marking: known });
    }

    let attempt = await this.list(load, versionId);

    if (mode === 'always' || (justTaken && attempt === null)) {
      // Without a reader the page stays unread, and says so, with no request
      // sent that must fail.
      if ((await this.photographsRead(load)) === false) {
        return this.show(load, { kind: 'unread', page, reason: 'key', until: null });
      }
      this.show(load, { kind: 'reading', page, attempt: null });
      const sent = await this.call(load, notebookCommand(this.deps.invoke, 'extract_pages', notebookId, { pageVersionIds: [versionId] }));
      if (!sent.ok) return this.show(load, { kind: 'unread', page, reason: reasonOf(sent.code ?? 'failed'), until: sent.until });
      attempt = await this.list(load, versionId);
    }

    if (attempt === null) return this.show(load, { kind: 'unread', page, reason: 'never', until: null });

    while (RUNNING_STATUSES.has(attempt.status)) {
      this.show(load, { kind: 'reading', page, attempt });
      await this.step(load, this.deps.sleep(POLL_MS));
      attempt = (await this.list(load, versionId)) ?? attempt;
    }

    if (!READ_STATUSES.has(attempt.status)) {
      if (mode === 'if-never') {
        const known = await this.marking(load, version);
        if (known) return this.show(load, { kind: 'marked', page, marking: known });
      }
      this.show(load, { kind: 'unread', page, reason: attemptReason(attempt), until: attempt.error?.until ?? null });
      return;
    }

    this.show(load, { kind: 'reading', page, attempt });
    const marking = await this.mark(load, versionId, attempt.id);
    if (!marking) return this.show(load, { kind: 'unread', page, reason: 'network', until: null });
    this.markedInMs = this.deps.now() - started;
    this.deps.invalidatePages();
    this.deps.replacePlace({ screen: 'page', notebookId });
    await this.reveal(load, page, marking);
  }

  // `mark_page`, sent again once with a fresh revision when another change came first.
  private async mark(load: number, pageVersionId: string, extractionId: string): Promise<Marking | null> {
    const { practice, lesson } = this.deps.associations(this.notebookId);
    const payload = { pageVersionId, extractionId, ...(practice ? { practice } : {}), ...(lesson ? { lesson } : {}) };
    for (let round = 0; round < 2; round++) {
      const answer = await this.call(load, notebookCommand(this.deps.invoke, 'mark_page', this.notebookId, payload));
      if (answer.ok) return readMarking(answer.value);
      if (answer.code !== 'revision_conflict') return null;
    }
    return null;
  }

  private async reveal(load: number, page: PageRecord, marking: Marking): Promise<void> {
    const total = allLines(marking).length;
    if (this.deps.reducedMotion() || total === 0) return this.show(load, { kind: 'marked', page, marking });
    for (let revealed = 0; revealed < total; revealed++) {
      this.show(load, { kind: 'showing', page, marking, revealed });
      await this.step(load, this.deps.sleep(REVEAL_MS));
    }
    this.show(load, { kind: 'marked', page, marking });
  }
}
