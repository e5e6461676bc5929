// Keeping a prepared photograph as a new page: a notebook of its own, then
// the bytes staged in chunks and published. Talks to the service only
// through the injected `invoke`, and reports failures as values.
import { newUuid } from '../../bridge/ids';
import { codeOf } from '../../notebook/controller/mutation-queue';
import { base64Of, sha256Hex } from '../../notebook/pages/bytes';
import { chunkRanges, type ImportOrigin } from '../../notebook/pages/imports';
import type { PreparedImage } from './preparation';
import { markNow } from '../timing';
import { editArgs, type CommandAnswer, type EditName, type EditPayload, type Invoke } from '../../bridge/command-map';

export type { Invoke };

// Share of the progress bar the chunks fill; publishing fills the rest.
const CHUNKS_SHARE = 0.8;
// Failures that mean the photograph itself is refused: trying again would
// refuse it again.
const IMAGE_REFUSALS = new Set(['image_invalid', 'image_limit']);

export interface KeepingRequest {
  image: PreparedImage;
  origin: ImportOrigin;
  title: string;
  notation: string;
}

export type KeepingOutcome =
  | { ok: true; notebookId: string }
  // `notebookId` is the notebook created for the page, left as it is.
  | { ok: false; code: string | null; notebookId: string | null };

export type KeepingFailure = 'image' | 'other';

export const failureKind = (code: string | null): KeepingFailure =>
  code !== null && IMAGE_REFUSALS.has(code) ? 'image' : 'other';

const PAGE_WORD: Record<string, string> = { en: 'Page', pt: 'Página' };

// The title of a photographed page's notebook: the word and the ISO time.
export function pageTitle(language: string, at: Date): string {
  return `${PAGE_WORD[language] ?? PAGE_WORD.en} ${at.toISOString()}`;
}

// Timing marks of the keeping steps, read by the timing runs: each step's
// duration is the gap between two marks.
export type KeepingMark = 'started' | 'prepared' | 'hashed' | 'chunks' | 'finished';

export function markKeeping(step: KeepingMark): void {
  markNow(`kelvra-keeping-${step}`);
}

const record = (value: unknown): Record<string, unknown> | null =>
  typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null;

class Refused extends Error {
  constructor(readonly code: string) {
    super(code);
  }
}

function required<T>(value: T | null | undefined, what: string): T {
  if (value === null || value === undefined) throw new Refused(`${what}_missing`);
  return value;
}

// The notebook's revision as a fresh opening answers it: every notebook
// command's envelope carries it.
export async function notebookRevision(invoke: Invoke, notebookId: string): Promise<number> {
  const opened = record(await invoke('open_notebook', { notebookId }));
  const revision = record(opened?.notebook)?.revision;
  return required(typeof revision === 'number' ? revision : null, 'revision');
}

// A notebook command: the envelope takes its revision from a fresh opening.
export async function notebookCommand<N extends EditName>(
  invoke: Invoke,
  name: N,
  notebookId: string,
  payload: EditPayload<N>,
): Promise<CommandAnswer<N>> {
  const expectedRevision = await notebookRevision(invoke, notebookId);
  return invoke(name, editArgs<N>({ commandId: newUuid(), notebookId, expectedRevision, payload }));
}

export async function keepPage(
  request: KeepingRequest,
  invoke: Invoke,
  onProgress: (progress: number) => void,
): Promise<KeepingOutcome> {
  const { image } = request;
  let notebookId: string | null = null;
  try {
    onProgress(0);
    const sha256 = await sha256Hex(image.bytes);
    markKeeping('hashed');
    const created = record(
      await invoke('create_notebook', { commandId: newUuid(), title: request.title, notation: request.notation }),
    );
    const id = record(created?.notebook)?.id;
    notebookId = required(typeof id === 'string' ? id : null, 'notebook');
    const importId = newUuid();
    const begun = record(
      await invoke('begin_page_import', {
        notebookId,
        importId,
        name: image.name,
        mime: image.mime,
        origin: request.origin,
        byteLength: image.bytes.length,
        sha256,
      }),
    );
    const token = begun?.publicationToken;
    const publicationToken = required(typeof token === 'string' ? token : null, 'publication_token');
    for (const { offset, end } of chunkRanges(image.bytes.length, 0)) {
      const chunk = image.bytes.subarray(offset, end);
      await invoke('write_page_import_chunk', {
        notebookId,
        importId,
        offset,
        sha256: await sha256Hex(chunk),
        bytes: base64Of(chunk),
      });
      onProgress((CHUNKS_SHARE * end) / image.bytes.length);
    }
    markKeeping('chunks');
    await notebookCommand(invoke, 'finish_page_import', notebookId, { importId, publicationToken });
    markKeeping('finished');
    onProgress(1);
    return { ok: true, notebookId };
  } catch (failure) {
    return { ok: false, code: failure instanceof Refused ? failure.code : (codeOf(failure) ?? null), notebookId };
  }
}
