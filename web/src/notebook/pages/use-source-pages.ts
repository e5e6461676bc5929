// The source pages of the open notebook: importing originals in resumable
// chunks, the staged imports the service keeps, and the page operations
// (select, rotate, move, retake, remove). Notebook commands go through the
// controller's queue; reads go straight to the service. A plain object with
// a subscription, so panels share one state and tests drive it without a
// page.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { invokeCommand, listenProgress, type EditName } from '../../bridge';
import { errorText } from '../../texts/errors';
import { pageReadingWords, useNotebookWords, useSourcePagesWords as words } from '../../texts/notebook-words';
import type { QuestionContext } from '../companion/question';
import { newUuid } from '../../bridge/ids';
import type { EditInput, NotebookController } from '../controller/controller';
import { documentIdOf, prepareItems } from '../document/commands';
import { isRecord, listOf } from '../service-values';
import { base64Of, fileBytes, sha256Hex } from './bytes';
import { readExtractionJob, type ExtractionJob } from './extraction';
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
import {
  codePointLength,
  MAX_READING_CODE_POINTS,
  readPassages,
  selectedRange,
  swappedPassages,
  withPassage,
  type PagePassage,
} from './passages';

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
export type InterpretationMode = 'reading' | 'mathematics';

export interface PageReview {
  id: string;
  selectedPageId: string | null;
  sourceMode: SourceMode;
  interpretationMode: InterpretationMode;
  passages: PagePassage[];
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
    interpretationMode: value.interpretationMode === 'reading' ? 'reading' : 'mathematics',
    passages: readPassages(value.passages),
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

// The page of the collection that one of an item's `sources` was read from:
// the first page passage whose page version the collection still holds;
// null when there is none (typed or handwritten sources, or pages since
// replaced or removed).
export function sourcePageId(sources: readonly unknown[], pages: PagesState | null): string | null {
  for (const source of sources) {
    if (!isRecord(source) || source.kind !== 'page' || typeof source.pageVersionId !== 'string') continue;
    const entry = pages?.entries.find((candidate) => candidate.pageVersionId === source.pageVersionId);
    if (entry) return entry.pageId;
  }
  return null;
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

// The text of one page version's reading as the student sees and edits it.
export interface ReadingBuffer {
  pageVersionId: string;
  text: string;
  // The saved reading the text was read from or saved as, and its text.
  base: string | null;
  saved: string;
  generation: number;
  dirty: boolean;
  loading: boolean;
  saving: boolean;
  error: string | null;
}

// An extraction attempt as `list_page_extractions` answers it.
export interface ExtractionAttempt {
  id: string;
  status: string;
  text: string | null;
  error: string | null;
}

function readAttempt(value: unknown): ExtractionAttempt | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    status: textOrNull(value.status) ?? '',
    text: textOrNull(value.text),
    error: value.error === undefined || value.error === null ? null : errorText(value.error),
  };
}

// How long typing rests before the reading is saved.
export const READING_SAVE_DELAY_MS = 500;

// The line under the reading: the first of these that applies.
export function readingMessage(
  notice: string | null,
  buffer: ReadingBuffer | null,
  attempt: ExtractionAttempt | null,
  page: PageEntry | null,
): string {
  const words = pageReadingWords;
  return (
    notice ??
    buffer?.error ??
    attempt?.error ??
    (page?.extraction?.status === 'interrupted'
      ? words.interrupted
      : buffer?.dirty
        ? words.savingCorrection
        : page?.readingId
          ? words.readingSavedHere
          : words.extractionSends)
  );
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
  private chosen: { reviewId: string | null; selectedPageId?: string; sourceMode?: SourceMode; interpretationMode?: InterpretationMode } | null = null;
  // The active extraction job of any notebook, and the error of the last
  // action of the reading view.
  job: ExtractionJob | null = null;
  readingNotice: string | null = null;
  private jobGeneration = 0;
  private readonly buffers = new Map<string, ReadingBuffer>();
  private readonly saveTimers = new Map<string, ReturnType<typeof setTimeout>>();
  private readonly saves = new Map<string, Promise<void>>();
  private readonly attempts = new Map<string, ExtractionAttempt>();
  // Texts of saved readings, by reading id, for the passages.
  private readonly readingTexts = new Map<string, string | null>();
  private readonly storeReview: boolean;
  private running: Promise<void> | null = null;
  private stagedGeneration = 0;
  private version = 0;
  private readonly listeners = new Set<() => void>();
  private readonly read: Read;
  private readonly newId: () => string;
  private readonly finishKeys = new Map<string, string>();

  constructor(
    readonly controller: NotebookController,
    readonly notebookId: string,
    options: SourcePagesOptions = {},
  ) {
    this.read = options.read ?? invokeCommand;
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

  get interpretationMode(): InterpretationMode {
    return this.choice?.interpretationMode ?? this.pages?.review?.interpretationMode ?? 'mathematics';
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

  // A change of any notebook's pages may be the extraction job's.
  handleEvent(event: unknown): void {
    if (!isRecord(event) || event.kind !== 'pagesChanged') return;
    if (event.notebookId === this.notebookId) void this.refreshStagedQuietly();
    void this.refreshJob().catch(() => {});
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
  // The readings with unsaved text are saved, and no extraction result may
  // be waiting to save.
  async flush(): Promise<void> {
    await this.running;
    const failed = this.pending.find((entry) => entry.error !== null && !entry.stopped);
    if (failed) throw words.finishBeforeLeaving(failed.file.name);
    for (const buffer of [...this.buffers.values()]) {
      if (buffer.dirty || buffer.saving) await this.saveReading(buffer.pageVersionId);
    }
    if (this.job?.notebookId === this.notebookId && this.job.status === 'save-failed') throw pageReadingWords.waitingToSaveBeforeClosing;
  }

  // ---- Readings ------------------------------------------------------------

  readingOf(pageVersionId: string): ReadingBuffer | null {
    return this.buffers.get(pageVersionId) ?? null;
  }

  get reading(): ReadingBuffer | null {
    const page = this.selected;
    return page ? this.readingOf(page.pageVersionId) : null;
  }

  private failReading(text: string): false {
    this.readingNotice = text;
    this.emit();
    return false;
  }

  // Loads the selected page's reading, unless its buffer holds the student's
  // text or already that reading.
  async loadReading(): Promise<void> {
    const page = this.selected;
    if (!page) return;
    let buffer = this.buffers.get(page.pageVersionId);
    if (buffer && (buffer.dirty || buffer.saving || buffer.loading || buffer.base === page.readingId)) return;
    if (!buffer) {
      buffer = { pageVersionId: page.pageVersionId, text: '', base: null, saved: '', generation: 0, dirty: false, loading: false, saving: false, error: null };
      this.buffers.set(page.pageVersionId, buffer);
    }
    const readingId = page.readingId;
    if (readingId === null) {
      Object.assign(buffer, { text: '', saved: '', base: null, error: null });
      this.emit();
      return;
    }
    buffer.loading = true;
    this.emit();
    try {
      const answer = await this.read('read_page_reading', { notebookId: this.notebookId, readingId });
      const text = isRecord(answer) ? (textOrNull(answer.text) ?? '') : '';
      if (!buffer.dirty) Object.assign(buffer, { text, saved: text, base: readingId, error: null });
      this.readingTexts.set(readingId, text);
    } catch (failure) {
      buffer.error = errorText(failure);
    } finally {
      buffer.loading = false;
      this.emit();
    }
  }

  // Takes the student's text; it is saved once typing rests.
  editReading(text: string): boolean {
    const page = this.selected;
    const buffer = page ? this.buffers.get(page.pageVersionId) : undefined;
    if (!page || !buffer || buffer.loading) return false;
    if (codePointLength(text) > MAX_READING_CODE_POINTS) return this.failReading(pageReadingWords.readingTooLong);
    Object.assign(buffer, { text, dirty: true, generation: buffer.generation + 1 });
    this.readingNotice = null;
    this.controller.inputGeneration += 1;
    const id = page.pageVersionId;
    clearTimeout(this.saveTimers.get(id));
    this.saveTimers.set(
      id,
      setTimeout(() => {
        this.saveTimers.delete(id);
        void this.saveReading(id).catch(() => {});
      }, READING_SAVE_DELAY_MS),
    );
    this.emit();
    return true;
  }

  // Saves a reading's text (the selected page's by default); a save that
  // runs is awaited, and saving goes on while the text keeps changing. A
  // failure keeps the text and is thrown as its message.
  async saveReading(pageVersionId = this.selected?.pageVersionId): Promise<void> {
    if (!pageVersionId) return;
    clearTimeout(this.saveTimers.get(pageVersionId));
    this.saveTimers.delete(pageVersionId);
    const buffer = this.buffers.get(pageVersionId);
    if (!buffer) return;
    const running = this.saves.get(pageVersionId);
    if (running) {
      await running.catch(() => {});
      if (buffer.error) throw buffer.error;
    }
    while (buffer.dirty) {
      const other = this.saves.get(pageVersionId);
      if (other) {
        await other;
        continue;
      }
      const saving = this.saveOnce(buffer);
      this.saves.set(pageVersionId, saving);
      try {
        await saving;
      } finally {
        this.saves.delete(pageVersionId);
      }
    }
  }

  private async saveOnce(buffer: ReadingBuffer): Promise<void> {
    const { pageVersionId, generation, text } = buffer;
    Object.assign(buffer, { saving: true, error: null });
    this.emit();
    try {
      await this.controller.mutateFor(
        this.notebookId,
        'save_page_reading',
        { pageVersionId, text, ...(buffer.base !== null ? { baseReadingId: buffer.base } : {}) },
        true,
      );
      let base = this.entries.find((entry) => entry.pageVersionId === pageVersionId)?.readingId ?? null;
      if (base === null) {
        const answer = await this.read('read_page_reading', { notebookId: this.notebookId, pageVersionId });
        base = isRecord(answer) ? textOrNull(answer.id) : null;
      }
      Object.assign(buffer, { base, saved: text });
      if (base !== null) this.readingTexts.set(base, text);
      if (buffer.generation === generation) buffer.dirty = false;
    } catch (failure) {
      buffer.error = errorText(failure);
      throw buffer.error;
    } finally {
      buffer.saving = false;
      this.emit();
    }
  }

  // "Keep my correction": the student's text is saved over the reading
  // that is current now.
  async keepCorrection(): Promise<boolean> {
    const buffer = this.reading;
    if (!buffer) return false;
    try {
      const answer = await this.read('read_page_reading', { notebookId: this.notebookId, pageVersionId: buffer.pageVersionId });
      Object.assign(buffer, { base: isRecord(answer) ? textOrNull(answer.id) : null, error: null, dirty: true });
      this.readingNotice = null;
      await this.saveReading(buffer.pageVersionId);
      return true;
    } catch (failure) {
      return this.failReading(errorText(failure));
    }
  }

  // ---- Extraction ----------------------------------------------------------

  async refreshJob(): Promise<void> {
    const generation = ++this.jobGeneration;
    const answer = await this.read('page_extraction_activity', {});
    if (generation !== this.jobGeneration) return;
    this.job = readExtractionJob(answer);
    this.emit();
  }

  private refreshJobQuietly(): Promise<void> {
    return this.refreshJob().catch(() => {});
  }

  // Starts a job for the pages; the number of provider requests it makes is
  // answered, or null when it was refused (the refusal is the notice).
  async extract(pageVersionIds: readonly string[], force: boolean): Promise<number | null> {
    let requests: number | null = null;
    try {
      const answer = await this.controller.mutateFor(this.notebookId, 'extract_pages', { pageVersionIds: [...pageVersionIds], force }, true);
      requests = isRecord(answer) && typeof answer.requestCount === 'number' ? answer.requestCount : 0;
      this.notice = null;
      this.readingNotice = null;
    } catch (failure) {
      this.notice = errorText(failure);
      this.readingNotice = this.notice;
    }
    this.emit();
    await this.refreshJobQuietly();
    return requests;
  }

  private async jobCommand(command: 'cancel_page_extraction' | 'retry_page_result_save'): Promise<boolean> {
    const job = this.job;
    if (!job) return false;
    let done = true;
    try {
      await this.read(command, { notebookId: job.notebookId, jobId: job.jobId });
      if (command === 'retry_page_result_save' && this.controller.viewOf(job.notebookId)) await this.controller.refresh(job.notebookId);
    } catch (failure) {
      this.notice = errorText(failure);
      this.readingNotice = this.notice;
      done = false;
    }
    await this.refreshJobQuietly();
    this.emit();
    return done;
  }

  stopExtraction(): Promise<boolean> {
    return this.jobCommand('cancel_page_extraction');
  }

  retryResultSave(): Promise<boolean> {
    return this.jobCommand('retry_page_result_save');
  }

  // The page's latest extraction attempt, once read.
  attemptOf(page: PageEntry | null): ExtractionAttempt | null {
    const extraction = page?.extraction;
    return extraction ? (this.attempts.get(`${extraction.id}:${extraction.status}`) ?? null) : null;
  }

  async attempt(page: PageEntry): Promise<ExtractionAttempt | null> {
    const extraction = page.extraction;
    if (!extraction) return null;
    const key = `${extraction.id}:${extraction.status}`;
    const known = this.attempts.get(key);
    if (known) return known;
    const answer = await this.read('list_page_extractions', { notebookId: this.notebookId, pageVersionId: page.pageVersionId, extractionId: extraction.id });
    const attempt = readAttempt(answer);
    if (attempt) {
      this.attempts.set(key, attempt);
      this.emit();
    }
    return attempt;
  }

  // "Use this reading": the attempt's text becomes the page's reading.
  async adoptAttempt(page: PageEntry, extractionId: string): Promise<boolean> {
    try {
      await this.controller.mutateFor(
        this.notebookId,
        'adopt_page_extraction',
        { pageVersionId: page.pageVersionId, extractionId, ...(page.readingId !== null ? { baseReadingId: page.readingId } : {}) },
        true,
      );
      this.readingNotice = null;
      this.emit();
      return true;
    } catch (failure) {
      return this.failReading(errorText(failure));
    }
  }

  // ---- Passages ------------------------------------------------------------

  get passages(): PagePassage[] {
    return this.pages?.review?.passages ?? [];
  }

  // The passage's text (null until its reading was read), and whether its
  // page now has another reading or is gone.
  passageView(passage: PagePassage): { text: string | null; earlierReading: boolean; earlierSource: boolean } {
    const page = this.entries.find((entry) => entry.pageVersionId === passage.pageVersionId);
    const text = this.readingTexts.get(passage.readingVersionId);
    return {
      text: text === undefined || text === null ? null : Array.from(text).slice(passage.start, passage.end).join(''),
      earlierReading: page !== undefined && page.readingId !== passage.readingVersionId,
      earlierSource: page === undefined,
    };
  }

  // Reads the readings that the passages cut, once each.
  async loadPassageTexts(): Promise<void> {
    const missing = [...new Set(this.passages.map((passage) => passage.readingVersionId))].filter((id) => !this.readingTexts.has(id));
    if (missing.length === 0) return;
    for (const readingId of missing) {
      this.readingTexts.set(readingId, null);
      try {
        const answer = await this.read('read_page_reading', { notebookId: this.notebookId, readingId });
        this.readingTexts.set(readingId, isRecord(answer) ? (textOrNull(answer.text) ?? '') : '');
      } catch {
        this.readingTexts.delete(readingId);
      }
    }
    this.emit();
  }

  private async savePassages(passages: PagePassage[]): Promise<boolean> {
    try {
      await this.controller.mutateFor(this.notebookId, 'save_page_review_state', { patch: { passages } }, true);
      this.readingNotice = null;
      this.emit();
      return true;
    } catch (failure) {
      return this.failReading(errorText(failure));
    }
  }

  // Adds the selection of the reading's text field (UTF-16 offsets; null
  // when nothing is selected) as a passage of its saved reading.
  async addPassage(start: number | null, end: number | null): Promise<boolean> {
    const page = this.selected;
    const buffer = page ? this.buffers.get(page.pageVersionId) : undefined;
    if (start === null || end === null || !page || !buffer) return this.failReading(pageReadingWords.selectFirst);
    const range = selectedRange(buffer.text, start, end);
    if (!range.ok) return this.failReading(range.error);
    const generation = buffer.generation;
    try {
      await this.saveReading(page.pageVersionId);
    } catch (failure) {
      return this.failReading(errorText(failure));
    }
    if (buffer.generation !== generation || buffer.base === null) return this.failReading(pageReadingWords.readingChangedSelectAgain);
    const passage = { pageVersionId: page.pageVersionId, readingVersionId: buffer.base, start: range.start, end: range.end };
    const change = withPassage(
      this.passages,
      passage,
      this.entries.map((entry) => entry.pageVersionId),
    );
    if (!change.ok) return this.failReading(change.error);
    return this.savePassages(change.passages);
  }

  movePassage(index: number, by: -1 | 1): Promise<boolean> {
    const moved = swappedPassages(this.passages, index, by);
    return moved ? this.savePassages(moved) : Promise.resolve(false);
  }

  removePassage(index: number): Promise<boolean> {
    return this.savePassages(this.passages.filter((_, at) => at !== index));
  }

  // What "Use this mathematics" and "Ask about this reading" work on: the
  // stored passages, or the whole saved reading of the selected page.
  private async chosenPassages(): Promise<PagePassage[]> {
    await this.flush();
    const page = this.selected;
    const buffer = page ? this.buffers.get(page.pageVersionId) : undefined;
    if (!page || !buffer || buffer.loading) throw pageReadingWords.openReadingFirst;
    if (buffer.dirty || buffer.base !== page.readingId) throw pageReadingWords.readingChangedReview;
    const stored = this.passages;
    if (stored.length > 0) return stored;
    const length = codePointLength(buffer.text);
    if (buffer.base === null || length === 0) throw pageReadingWords.extractOrEnter;
    return [{ pageVersionId: page.pageVersionId, readingVersionId: buffer.base, start: 0, end: length }];
  }

  // "Use this mathematics": the passages go to the item review.
  async prepareMath(): Promise<boolean> {
    try {
      const passages = await this.chosenPassages();
      await prepareItems(this.controller, this.notebookId, { passages, baseDocumentId: documentIdOf(this.controller.viewOf(this.notebookId)) });
    } catch (failure) {
      return this.failReading(errorText(failure));
    }
    this.readingNotice = null;
    return this.setInterpretationMode('mathematics');
  }

  // "Ask about this reading": the question context of the passages, or null
  // when there is none to ask about (the reason is the notice).
  async askReading(): Promise<QuestionContext | null> {
    try {
      const passages = await this.chosenPassages();
      this.readingNotice = null;
      this.emit();
      return { kind: 'sourceReading', passages };
    } catch (failure) {
      this.failReading(errorText(failure));
      return null;
    }
  }

  // ---- Page operations -----------------------------------------------------

  private async pageCommand<N extends EditName>(command: N, payload: EditInput<N>): Promise<boolean> {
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

  setInterpretationMode(mode: InterpretationMode): Promise<boolean> {
    return this.choose({ interpretationMode: mode });
  }

  private async choose(patch: { selectedPageId?: string; sourceMode?: SourceMode; interpretationMode?: InterpretationMode }): Promise<boolean> {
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
  const [pages] = useState(() => new SourcePages(controller, notebookId, { storeReview: true }));
  useFollowPages(pages);
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    void pages.refreshStaged().catch(() => {});
    void pages.refreshJob().catch(() => {});
    void listenProgress((event) => pages.handleEvent(event)).then((unlisten) => (live ? (stop = unlisten) : unlisten()));
    return () => {
      live = false;
      stop?.();
    };
  }, [pages]);
  return pages;
}
