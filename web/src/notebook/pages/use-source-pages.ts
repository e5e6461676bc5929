// The source pages of the open notebook: importing originals in resumable
// chunks, the staged imports the service keeps, and the page operations
// (select, rotate, move, retake, remove). Notebook commands go through the
// controller's queue; reads go straight to the service. A plain object with
// a subscription, so panels share one state and tests drive it without a
// page.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { invokeCommand, listenProgress } from '../../bridge';
import { errorText } from '../../texts/errors';
import { useNotebookWords, useSourcePagesWords as words } from '../../texts/notebook-words';
import { newUuid, type NotebookController } from '../controller/controller';
import { isRecord, listOf } from '../service-values';
import { base64Of, fileBytes, sha256Hex } from './bytes';
import {
  chunkRanges,
  imageType,
  readStagedImports,
  refusalOf,
  sameOriginal,
  type ImportOrigin,
  type StagedImport,
} from './imports';
import { readPageAsset, type PageAsset, type Read } from './page-images';

export interface PageEntry {
  pageId: string;
  pageVersionId: string;
  name: string;
  quarterTurns: number;
  readingId: string | null;
  preview: PageAsset | null;
  thumbnail: PageAsset | null;
  extraction: { id: string; status: string } | null;
  requiresRequest: boolean;
}

export type SourceMode = 'writing' | 'pages';

export interface PageReview {
  id: string;
  selectedPageId: string | null;
  sourceMode: SourceMode;
  interpretationMode: string;
  passages: unknown[];
}

export interface PagesState {
  collectionId: string;
  retainedBytes: number;
  entries: PageEntry[];
  review: PageReview | null;
}

const textOrNull = (value: unknown): string | null => (typeof value === 'string' ? value : null);

function readEntry(value: unknown): PageEntry[] {
  if (!isRecord(value) || typeof value.pageId !== 'string' || typeof value.pageVersionId !== 'string') return [];
  const extraction = isRecord(value.extraction) && typeof value.extraction.id === 'string' ? value.extraction : null;
  const turns = typeof value.quarterTurns === 'number' ? value.quarterTurns : 0;
  return [
    {
      pageId: value.pageId,
      pageVersionId: value.pageVersionId,
      name: textOrNull(value.name) ?? '',
      quarterTurns: ((Math.trunc(turns) % 4) + 4) % 4,
      readingId: textOrNull(value.readingId),
      preview: readPageAsset(value.preview),
      thumbnail: readPageAsset(value.thumbnail),
      extraction: extraction ? { id: extraction.id as string, status: textOrNull(extraction.status) ?? '' } : null,
      requiresRequest: value.requiresRequest === true,
    },
  ];
}

function readReview(value: unknown): PageReview | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    selectedPageId: textOrNull(value.selectedPageId),
    sourceMode: value.sourceMode === 'pages' ? 'pages' : 'writing',
    interpretationMode: textOrNull(value.interpretationMode) ?? 'mathematics',
    passages: listOf(value.passages),
  };
}

// The page state of a notebook view (`pages`); null when the view has none.
export function readPagesState(value: unknown): PagesState | null {
  if (!isRecord(value)) return null;
  return {
    collectionId: textOrNull(value.collectionId) ?? '',
    retainedBytes: typeof value.retainedBytes === 'number' ? value.retainedBytes : 0,
    entries: listOf(value.entries).flatMap(readEntry),
    review: readReview(value.review),
  };
}

// The page that an import replaces, at the version it replaces.
export interface RetakeTarget {
  pageId: string;
  pageVersionId: string;
}

export interface PendingImport {
  id: string;
  notebookId: string;
  file: File;
  origin: ImportOrigin;
  retake: RetakeTarget | null;
  // One per staged file: every finish of the file is sent under it, so a
  // repeated finish repeats the same command.
  commandId: string;
  token: string | null;
  error: string | null;
  stopped: boolean;
}

// The order of page ids with one page taken out and put in at `index`;
// null when the page or the index is outside the list.
export function movedOrder(pageIds: readonly string[], pageId: string, index: number): string[] | null {
  const from = pageIds.indexOf(pageId);
  if (from < 0 || !Number.isInteger(index) || index < 0 || index >= pageIds.length) return null;
  const order = pageIds.filter((id) => id !== pageId);
  order.splice(index, 0, pageId);
  return order;
}

export interface SourcePagesOptions {
  read?: Read;
  newId?: () => string;
  // Whether choices of page and source mode are written to the stored review
  // state with `save_page_review_state`. The service does not take that
  // command yet, and a command it does not know would hold the whole queue,
  // so by default the choices stay with the open page.
  storeReview?: boolean;
}

export class SourcePages {
  pending: PendingImport[] = [];
  staged: StagedImport[] = [];
  notice: string | null = null;
  // The student's choice of page and source mode, laid over the stored
  // review state it was made on; a new stored state (a finished import
  // selects its page) replaces it.
  private chosen: { reviewId: string | null; selectedPageId?: string; sourceMode?: SourceMode } | null = null;
  private readonly storeReview: boolean;
  private running: Promise<void> | null = null;
  private stagedGeneration = 0;
  private version = 0;
  private readonly listeners = new Set<() => void>();
  private readonly read: Read;
  private readonly newId: () => string;
  private readonly finishKeys = new Map<string, string>();

  constructor(
    private readonly controller: NotebookController,
    readonly notebookId: string,
    options: SourcePagesOptions = {},
  ) {
    this.read = options.read ?? ((name, args) => invokeCommand(name, args));
    this.newId = options.newId ?? newUuid;
    this.storeReview = options.storeReview ?? false;
  }

  // The pages follow the notebook view, so a change of either is a change.
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    const stop = this.controller.subscribe(listener);
    return () => {
      this.listeners.delete(listener);
      stop();
    };
  };

  getVersion = (): string => `${this.version}:${this.controller.getVersion()}`;

  private emit(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }

  get importing(): boolean {
    return this.running !== null;
  }

  get pages(): PagesState | null {
    return readPagesState(this.controller.viewOf(this.notebookId)?.pages);
  }

  get entries(): PageEntry[] {
    return this.pages?.entries ?? [];
  }

  private get choice() {
    const chosen = this.chosen;
    return chosen && chosen.reviewId === (this.pages?.review?.id ?? null) ? chosen : null;
  }

  get selected(): PageEntry | null {
    const pages = this.pages;
    const id = this.choice?.selectedPageId ?? pages?.review?.selectedPageId;
    return id && pages ? (pages.entries.find((entry) => entry.pageId === id) ?? null) : null;
  }

  get sourceMode(): SourceMode {
    return this.choice?.sourceMode ?? this.pages?.review?.sourceMode ?? 'writing';
  }

  setNotice(text: string | null): void {
    this.notice = text;
    this.emit();
  }

  async refreshStaged(): Promise<void> {
    const generation = ++this.stagedGeneration;
    const answer = await this.read('list_page_imports', { notebookId: this.notebookId });
    if (generation !== this.stagedGeneration) return;
    this.staged = readStagedImports(answer);
    this.emit();
  }

  private refreshStagedQuietly(): Promise<void> {
    return this.refreshStaged().catch(() => {});
  }

  handleEvent(event: unknown): void {
    if (isRecord(event) && event.kind === 'pagesChanged' && event.notebookId === this.notebookId) void this.refreshStagedQuietly();
  }

  // ---- Imports -------------------------------------------------------------

  // Imports images one after another; `retake` makes the one image a new
  // version of that page, `importId` continues an unfinished import.
  addFiles(files: readonly File[], origin: ImportOrigin, retake: RetakeTarget | null = null, importId?: string): Promise<void> {
    const refusal = !this.controller.viewOf(this.notebookId)
      ? useNotebookWords.beginInvestigationFirst
      : this.running
        ? words.waitForImport
        : refusalOf(files, retake !== null);
    if (refusal) {
      this.setNotice(refusal);
      return Promise.resolve();
    }
    const imports = files.map((file, at): PendingImport => {
      const id = at === 0 && importId ? importId : this.newId();
      const known = this.pending.find((entry) => entry.id === id);
      if (known) return Object.assign(known, { file, error: null, stopped: false });
      const pending: PendingImport = { id, notebookId: this.notebookId, file, origin, retake, commandId: this.newId(), token: null, error: null, stopped: false };
      this.pending.push(pending);
      return pending;
    });
    return this.runExclusive(async () => {
      for (const pending of imports) await this.runImport(pending);
    });
  }

  retryImport(id: string): Promise<void> {
    const pending = this.pending.find((entry) => entry.id === id);
    if (!pending) return Promise.resolve();
    if (this.running) {
      this.setNotice(words.waitForImport);
      return Promise.resolve();
    }
    pending.error = null;
    pending.stopped = false;
    return this.runExclusive(() => this.runImport(pending));
  }

  private async runExclusive(work: () => Promise<void>): Promise<void> {
    const running = (async () => {
      try {
        await work();
      } finally {
        this.running = null;
        await this.refreshStagedQuietly();
        this.emit();
      }
    })();
    this.running = running;
    this.emit();
    await running;
  }

  private async runImport(pending: PendingImport): Promise<void> {
    const { notebookId, file } = pending;
    try {
      const bytes = await fileBytes(file);
      const sha256 = await sha256Hex(bytes);
      const listed = readStagedImports(await this.read('list_page_imports', { notebookId }));
      const known = listed.find((entry) => entry.importId === pending.id);
      if (known && !sameOriginal(known, sha256, bytes.length)) throw words.sameOriginal;
      let received = 0;
      if (known) {
        received = known.receivedBytes;
        pending.token = known.publicationToken;
      } else {
        const begun = await this.read('begin_page_import', {
          notebookId,
          importId: pending.id,
          name: file.name,
          mime: imageType(file),
          origin: pending.origin,
          byteLength: bytes.length,
          sha256,
          ...(pending.retake ? { retakePageId: pending.retake.pageId, basePageVersionId: pending.retake.pageVersionId } : {}),
        });
        pending.token = isRecord(begun) ? textOrNull(begun.publicationToken) : null;
      }
      if (pending.stopped) {
        await this.read('stop_page_import', { notebookId, importId: pending.id });
        return;
      }
      if (!pending.token) {
        const resumed = await this.read('resume_page_import', { notebookId, importId: pending.id });
        pending.token = isRecord(resumed) ? textOrNull(resumed.publicationToken) : null;
      }
      for (const { offset, end } of chunkRanges(bytes.length, received)) {
        if (pending.stopped) return;
        const chunk = bytes.subarray(offset, end);
        await this.read('write_page_import_chunk', {
          notebookId,
          importId: pending.id,
          offset,
          sha256: await sha256Hex(chunk),
          bytes: base64Of(chunk),
        });
      }
      if (pending.stopped) return;
      await this.finish(pending.id, pending.token, pending.commandId, pending.retake);
      this.pending = this.pending.filter((entry) => entry !== pending);
      this.notice = words.saved(file.name);
    } catch (failure) {
      pending.error = errorText(failure);
      this.notice = pending.error;
    }
    this.emit();
  }

  private finish(importId: string, token: string | null, commandId: string, retake: RetakeTarget | null): Promise<unknown> {
    return this.controller.mutateFor(
      this.notebookId,
      'finish_page_import',
      {
        importId,
        publicationToken: token,
        clientEditId: commandId,
        ...(retake ? { retakePageId: retake.pageId, basePageVersionId: retake.pageVersionId } : {}),
      },
      true,
    );
  }

  // Stops an import between its chunks; the service keeps what it received
  // unless the import is discarded.
  async stopImport(id: string, discard = false): Promise<void> {
    const pending = this.pending.find((entry) => entry.id === id);
    if (pending) pending.stopped = true;
    if (discard) this.pending = this.pending.filter((entry) => entry.id !== id);
    this.emit();
    try {
      const listed = readStagedImports(await this.read('list_page_imports', { notebookId: this.notebookId }));
      if (listed.some((entry) => entry.importId === id)) {
        await this.read(discard ? 'discard_page_import' : 'stop_page_import', { notebookId: this.notebookId, importId: id });
      }
    } catch (failure) {
      this.setNotice(errorText(failure));
    }
    await this.refreshStagedQuietly();
  }

  // Finishes a staged import whose bytes are all stored.
  finishStaged(staged: StagedImport): Promise<void> {
    if (this.running) {
      this.setNotice(words.waitForImport);
      return Promise.resolve();
    }
    const pending = this.pending.find((entry) => entry.id === staged.importId);
    let commandId = pending?.commandId ?? this.finishKeys.get(staged.importId);
    if (!commandId) {
      commandId = this.newId();
      this.finishKeys.set(staged.importId, commandId);
    }
    const key = commandId;
    const retake = staged.retakePageId && staged.basePageVersionId ? { pageId: staged.retakePageId, pageVersionId: staged.basePageVersionId } : null;
    return this.runExclusive(async () => {
      try {
        const resumed = await this.read('resume_page_import', { notebookId: this.notebookId, importId: staged.importId });
        await this.finish(staged.importId, isRecord(resumed) ? textOrNull(resumed.publicationToken) : null, key, retake);
        this.pending = this.pending.filter((entry) => entry.id !== staged.importId);
        this.notice = words.saved(staged.name);
      } catch (failure) {
        this.notice = errorText(failure);
        if (pending) pending.error = this.notice;
      }
    });
  }

  // What must be settled before the notebook is left: a running import, and
  // no failed import that was not stopped.
  async flush(): Promise<void> {
    await this.running;
    const failed = this.pending.find((entry) => entry.error !== null && !entry.stopped);
    if (failed) throw words.finishBeforeLeaving(failed.file.name);
  }

  // ---- Page operations -----------------------------------------------------

  private async pageCommand(command: string, payload: Record<string, unknown>): Promise<boolean> {
    try {
      await this.flush();
      await this.controller.mutateFor(this.notebookId, command, payload, true);
      return true;
    } catch (failure) {
      this.setNotice(errorText(failure));
      return false;
    }
  }

  changePage(command: 'rotate_page' | 'remove_page', page: PageEntry, extra: Record<string, unknown> = {}): Promise<boolean> {
    return this.pageCommand(command, { pageId: page.pageId, basePageVersionId: page.pageVersionId, ...extra });
  }

  rotate(page: PageEntry): Promise<boolean> {
    return this.changePage('rotate_page', page, { quarterTurns: (page.quarterTurns + 1) % 4 });
  }

  remove(page: PageEntry): Promise<boolean> {
    return this.changePage('remove_page', page);
  }

  async movePage(pageId: string, index: number): Promise<boolean> {
    const order = movedOrder(
      this.entries.map((entry) => entry.pageId),
      pageId,
      index,
    );
    if (!order) return false;
    return this.pageCommand('reorder_pages', { pageIds: order });
  }

  select(page: PageEntry): Promise<boolean> {
    return this.choose({ selectedPageId: page.pageId, sourceMode: 'pages' });
  }

  setSourceMode(mode: SourceMode): Promise<boolean> {
    return this.choose({ sourceMode: mode });
  }

  private async choose(patch: { selectedPageId?: string; sourceMode?: SourceMode }): Promise<boolean> {
    const reviewId = this.pages?.review?.id ?? null;
    this.chosen = { ...(this.choice ?? {}), ...patch, reviewId };
    this.emit();
    if (!this.storeReview || reviewId === null) return true;
    try {
      await this.controller.mutateFor(this.notebookId, 'save_page_review_state', { patch }, true);
      return true;
    } catch (failure) {
      this.setNotice(errorText(failure));
      return false;
    }
  }
}

export function useFollowPages(pages: SourcePages): void {
  useSyncExternalStore(pages.subscribe, pages.getVersion, pages.getVersion);
}

export function useSourcePages(controller: NotebookController, notebookId: string): SourcePages {
  const [pages] = useState(() => new SourcePages(controller, notebookId));
  useFollowPages(pages);
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    void pages.refreshStaged().catch(() => {});
    void listenProgress((event) => pages.handleEvent(event)).then((unlisten) => (live ? (stop = unlisten) : unlisten()));
    return () => {
      live = false;
      stop?.();
    };
  }, [pages]);
  return pages;
}
