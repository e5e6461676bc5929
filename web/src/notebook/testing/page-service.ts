// A page service for one notebook "n1", spoken to through a fake bridge: it
// stages imports chunk by chunk as the real store does (contiguous chunks,
// each with its digest; a finish needs the current token and every byte),
// turns finished imports into pages, rotates, removes and reorders them, and
// hands images out in 256 KiB pieces, keeps readings (saved, or adopted
// from extraction attempts) and the review's passages. Any command can be
// made to fail (`fail`) or be held back (`gate`); every call is recorded.
import { setTransportForTesting } from '../../bridge';
import { invokeCommand } from '../../bridge';
import { NotebookController } from '../controller/controller';
import { base64Of, bytesOfBase64, sha256Hex as hex } from '../pages/bytes';
import { SourcePages, type SourcePagesOptions } from '../pages/use-source-pages';
import { deferred } from './promises';

const PIECE = 262_144;
// In a list of failures: let this call through.
export const PASS = Symbol('pass');

interface Staged {
  data: Record<string, unknown>;
  status: string;
  token: string | null;
  chunks: Uint8Array[];
}

interface Page {
  pageId: string;
  pageVersionId: string;
  name: string;
  quarterTurns: number;
  assetId: string;
}

interface Reading {
  id: string;
  pageVersionId: string;
  text: string;
}

export interface FakeAttempt {
  id: string;
  pageVersionId: string;
  status: string;
  text?: string;
  error?: { code: string; message: string };
}

export function pageService() {
  let revision = 1;
  let tokens = 0;
  let versions = 0;
  const imports = new Map<string, Staged>();
  const assets = new Map<string, { bytes: Uint8Array; mime: string }>();
  const pages: Page[] = [];
  const review = { id: 'rs0', selectedPageId: null as string | null, sourceMode: 'writing', interpretationMode: 'reading', passages: [] as unknown[] };
  const readings = new Map<string, Reading>();
  // The current reading of each page version.
  const heads = new Map<string, string>();
  const attempts = new Map<string, FakeAttempt>();
  // Whether extracting a page version would ask the page reader.
  const cached = new Set<string>();
  const state = { activity: null as unknown, batches: 0 };
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const failures = new Map<string, unknown[]>();
  const gates = new Map<string, Promise<void>>();
  // Pieces of an image answered empty, by asset id.
  const truncated = new Set<string>();

  const latestAttempt = (pageVersionId: string) => {
    const found = [...attempts.values()].filter((attempt) => attempt.pageVersionId === pageVersionId).pop();
    return found ? { id: found.id, status: found.status } : null;
  };
  const writeReading = (pageVersionId: string, base: unknown, text: string) => {
    const head = heads.get(pageVersionId);
    if ((typeof base === 'string' ? base : undefined) !== head) {
      refuse('reading_conflict', 'A newer reading is saved. Keep your correction and review that version.');
    }
    if (head && readings.get(head)?.text === text) return;
    const id = `r${readings.size + 1}`;
    readings.set(id, { id, pageVersionId, text });
    heads.set(pageVersionId, id);
  };
  const received = (staged: Staged) => staged.chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const asset = (id: string) => ({ id, byteLength: assets.get(id)?.bytes.length ?? 0, mime: assets.get(id)?.mime ?? 'image/jpeg' });
  const pageState = () => ({
    collectionId: `c${revision}`,
    retainedBytes: [...assets.values()].reduce((sum, entry) => sum + entry.bytes.length, 0),
    entries: pages.map((page) => ({
      ...page,
      readingId: heads.get(page.pageVersionId) ?? null,
      extraction: latestAttempt(page.pageVersionId),
      requiresRequest: !cached.has(page.pageVersionId),
      preview: asset(page.assetId),
      thumbnail: asset(page.assetId),
    })),
    review: { ...review },
  });
  const summary = () => ({ id: 'n1', title: 'Pages', revision, updatedAt: '2024-01-01' });
  const view = () => ({ notebook: summary(), history: [], messages: [], pages: pageState(), editing: { headActionId: null, undo: null, redo: null } });
  const refuse = (code: string, message: string) => {
    throw { code, message };
  };

  const admit = (args: Record<string, unknown>, change: (payload: Record<string, unknown>) => void) => {
    if (args.expectedRevision !== revision) refuse('revision_conflict', 'The notebook changed. Reload its saved state before applying this edit.');
    change(args.payload as Record<string, unknown>);
    revision += 1;
    return { kind: 'notebookMutation', notebook: summary(), baseRevision: revision - 1, changes: { pages: pageState() } };
  };

  const stagedOf = (args: Record<string, unknown>) => {
    const staged = imports.get(String(args.importId));
    if (!staged) return refuse('invalid_request', 'This import does not belong to the notebook.');
    return staged;
  };

  const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
    open_notebook: () => view(),
    list_page_imports: () =>
      [...imports.entries()]
        .filter(([, staged]) => staged.status === 'receiving' || staged.status === 'interrupted')
        .map(([, staged]) => ({ ...staged.data, publicationToken: staged.token, status: staged.status, receivedBytes: received(staged) })),
    begin_page_import: (args) => {
      const byteLength = Number(args.byteLength);
      if (byteLength <= 0 || byteLength > 20 * 1024 * 1024) refuse('image_limit', 'Use an image of at most 20 MiB.');
      const { notebookId, importId, name, mime, origin, sha256, retakePageId, basePageVersionId } = args;
      const data = { importId, notebookId, name, mime, origin, byteLength, sha256, ...(retakePageId ? { retakePageId, basePageVersionId } : {}) };
      const token = `t${++tokens}`;
      imports.set(String(importId), { data, status: 'receiving', token, chunks: [] });
      return { importId, publicationToken: token, status: 'receiving' };
    },
    write_page_import_chunk: async (args) => {
      const staged = stagedOf(args);
      const bytes = bytesOfBase64(String(args.bytes));
      if (args.offset !== received(staged)) refuse('invalid_request', 'Resume this image from its last saved byte.');
      if (bytes.length === 0 || bytes.length > PIECE) refuse('invalid_request', 'The chunk exceeds the declared image.');
      if ((await hex(bytes)) !== args.sha256) refuse('invalid_request', 'Image chunk checksum mismatch.');
      staged.chunks.push(bytes);
      return { importId: args.importId, saved: true };
    },
    stop_page_import: (args) => {
      const staged = stagedOf(args);
      if (staged.status !== 'complete' && staged.status !== 'discarded') Object.assign(staged, { status: 'interrupted', token: null });
      return { importId: args.importId, saved: true };
    },
    resume_page_import: (args) => {
      const staged = stagedOf(args);
      Object.assign(staged, { status: 'receiving', token: `t${++tokens}` });
      return { publicationToken: staged.token };
    },
    discard_page_import: (args) => {
      Object.assign(stagedOf(args), { status: 'discarded', token: null, chunks: [] });
      return { importId: args.importId, saved: true };
    },
    finish_page_import: async (args) => {
      const payload = args.payload as Record<string, unknown>;
      const staged = stagedOf(payload);
      const whole = new Uint8Array(received(staged));
      let at = 0;
      for (const chunk of staged.chunks) whole.set(chunk, (at += chunk.length) - chunk.length);
      const digest = await hex(whole);
      return admit(args, () => {
        if (staged.status !== 'receiving' || payload.publicationToken !== staged.token) {
          refuse('import_stopped', 'Resume this saved import explicitly before adding its page.');
        }
        if (whole.length !== staged.data.byteLength || digest !== staged.data.sha256) {
          refuse('import_incomplete', 'The original is incomplete. Resume its upload or discard it.');
        }
        const assetId = `a${assets.size + 1}`;
        assets.set(assetId, { bytes: whole, mime: String(staged.data.mime) });
        const pageVersionId = `v${++versions}`;
        const retaken = pages.find((page) => page.pageId === payload.retakePageId);
        if (retaken) Object.assign(retaken, { pageVersionId, assetId, quarterTurns: 0, name: staged.data.name });
        else pages.push({ pageId: `p${versions}`, pageVersionId, name: String(staged.data.name), quarterTurns: 0, assetId });
        Object.assign(review, { id: `rs-${pageVersionId}`, selectedPageId: retaken?.pageId ?? `p${versions}`, sourceMode: 'pages' });
        Object.assign(staged, { status: 'complete', token: null, chunks: [] });
      });
    },
    rotate_page: (args) =>
      admit(args, (payload) => {
        const page = pages.find((entry) => entry.pageId === payload.pageId && entry.pageVersionId === payload.basePageVersionId);
        if (!page) return refuse('page_conflict', 'The selected page has changed. Refresh its saved version.');
        page.quarterTurns = Number(payload.quarterTurns);
      }),
    remove_page: (args) =>
      admit(args, (payload) => {
        const at = pages.findIndex((entry) => entry.pageId === payload.pageId && entry.pageVersionId === payload.basePageVersionId);
        if (at < 0) refuse('page_conflict', 'The selected page has changed. Refresh its saved version.');
        pages.splice(at, 1);
      }),
    reorder_pages: (args) =>
      admit(args, (payload) => {
        const order = payload.pageIds as string[];
        pages.sort((a, b) => order.indexOf(a.pageId) - order.indexOf(b.pageId));
      }),
    save_page_review_state: (args) =>
      admit(args, (payload) => {
        if (payload.baseStateId !== review.id) refuse('page_view_conflict', 'The page selection has changed.');
        Object.assign(review, payload.state, { id: `rs${revision}` });
      }),
    read_page_reading: (args) => {
      if (typeof args.readingId === 'string') {
        return readings.get(args.readingId) ?? refuse('not_found', 'This record does not belong to the notebook.');
      }
      const head = heads.get(String(args.pageVersionId));
      return head ? readings.get(head) : null;
    },
    save_page_reading: (args) =>
      admit(args, (payload) => writeReading(String(payload.pageVersionId), payload.baseReadingId, String(payload.text))),
    adopt_page_extraction: (args) =>
      admit(args, (payload) => {
        const attempt = attempts.get(String(payload.extractionId));
        if (!attempt || attempt.pageVersionId !== payload.pageVersionId || !['complete', 'empty'].includes(attempt.status)) {
          refuse('invalid_request', 'Choose a completed reading for this page.');
        }
        writeReading(String(payload.pageVersionId), payload.baseReadingId, attempt?.text ?? '');
      }),
    extract_pages: (args) => {
      const ids = (args.payload as Record<string, unknown>).pageVersionIds as string[];
      const admission = admit(args, () => {});
      return { admission, jobId: 'job1', requestCount: ids.filter((id) => !cached.has(id)).length };
    },
    page_extraction_activity: () => state.activity,
    list_page_extractions: (args) => attempts.get(String(args.extractionId)) ?? refuse('not_found', 'This record does not belong to the notebook.'),
    cancel_page_extraction: () => ({ canceled: true }),
    retry_page_result_save: () => ({ saved: true }),
    prepare_math_items: (args) => {
      const admission = admit(args, () => {});
      state.batches += 1;
      return { ...admission, changes: { ...admission.changes, mathReviewBatchId: `b${state.batches}` } };
    },
    read_page_asset: (args) => {
      const stored = assets.get(String(args.assetId));
      if (!stored) return refuse('not_found', 'This record does not belong to the notebook.');
      const offset = Number(args.offset ?? 0);
      const piece = truncated.has(String(args.assetId)) && offset > 0 ? new Uint8Array() : stored.bytes.subarray(offset, offset + PIECE);
      return { asset: asset(String(args.assetId)), bytes: base64Of(piece), done: offset + piece.length === stored.bytes.length, offset };
    },
  };

  const invoke = async (name: string, args: Record<string, unknown>) => {
    calls.push({ name, args });
    const gate = gates.get(name);
    if (gate) {
      gates.delete(name);
      await gate;
    }
    const queued = failures.get(name);
    const failure = queued?.length ? queued.shift() : PASS;
    if (failure !== PASS) throw failure;
    const handler = handlers[name];
    if (!handler) throw { code: 'unknown_command', message: `No command ${name}.` };
    return handler(args);
  };

  return {
    imports,
    pages,
    assets,
    readings,
    heads,
    attempts,
    cached,
    review,
    state,
    // A reading saved elsewhere, as the current one of the page version.
    saveReading(pageVersionId: string, text: string) {
      writeReading(pageVersionId, heads.get(pageVersionId), text);
      revision += 1;
    },
    truncated,
    calls: (name: string) => calls.filter((call) => call.name === name).map((call) => call.args),
    names: () => calls.map((call) => call.name),
    fail(name: string, ...values: unknown[]) {
      failures.set(name, [...(failures.get(name) ?? []), ...values]);
    },
    gate(name: string) {
      const release = deferred();
      gates.set(name, release.promise);
      return release.resolve;
    },
    install() {
      setTransportForTesting({
        invoke: (name, payload) => invoke(name, ((payload as { args?: Record<string, unknown> }).args ?? {}) as Record<string, unknown>),
        listen: async () => () => {},
      });
    },
  };
}

export type PageService = ReturnType<typeof pageService>;

// A controller and the notebook's source pages over the fake bridge, with
// the notebook opened.
export async function openPages(service: PageService, options: SourcePagesOptions = {}) {
  service.install();
  const controller = new NotebookController({ invoke: invokeCommand });
  controller.setCurrent('n1');
  await controller.refresh('n1');
  return { controller, pages: new SourcePages(controller, 'n1', options) };
}

// A file of `size` bytes whose content follows from `seed`.
export function imageFile(name: string, size: number, seed = 1, type = 'image/jpeg'): File {
  const bytes = new Uint8Array(size);
  for (let at = 0; at < size; at += 1) bytes[at] = (at * 31 + seed * 17) & 0xff;
  return new File([bytes], name, { type });
}
