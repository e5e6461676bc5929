// An original going up to the service in chunks. The import record keeps
// what arrived, so a paused or failed upload resumes when the same file is
// chosen again: its stored import is reused while it is still staging with
// the same size and the draft remembers the same digest, and the bytes are
// sent again from the start, which the service accepts for chunks it
// already holds. Names say little (every large paste has the same one), so
// only the digest tells that the bytes are the same.
import { newUuid } from '../../bridge/ids';
import type { NotebookController } from '../../notebook/controller/controller';
import { sha256Hex } from '../../notebook/pages/bytes';
import { isRecord } from '../../notebook/service-values';
import { dataWords as words } from '../../texts/data-words';
import { CHUNK_BYTES, UPLOAD_MAX_BYTES } from './model';

export interface UploadFile {
  name: string;
  bytes: Uint8Array;
}

// The import a draft remembers, to resume.
export interface StoredImport {
  importId: string | null;
  fileName: string | null;
  fileSha256: string | null;
}

export type UploadEnd = { kind: 'finished'; importId: string } | { kind: 'paused'; importId: string };

export interface UploadHooks {
  // The import id and the file's digest are known: the draft keeps them
  // before any byte is sent.
  onImport: (importId: string, sha256: string) => void;
  onProgress: (sent: number, total: number) => void;
  // Asked between chunks; true stops the upload there.
  paused: () => boolean;
}

// Refused before anything is sent.
export const uploadRefusal = (file: UploadFile): string | null => (file.bytes.length > UPLOAD_MAX_BYTES ? words.fileTooLarge : null);

// The stored import's status, or null when the notebook no longer holds it.
async function stagingOf(controller: NotebookController, notebookId: string, importId: string): Promise<{ status: unknown; byteLength: unknown } | null> {
  try {
    const record = await controller.call('read_data_import', { notebookId, importId });
    return isRecord(record) ? { status: record.status, byteLength: record.byteLength } : null;
  } catch {
    return null;
  }
}

// A staged import the draft no longer remembers can never be resumed: its
// chunks are discarded so that they stop taking the notebook's data room.
// A sealed import stays (a dataset may rest on it), and a discard that
// fails leaves the import as it was, which costs room and nothing else.
export async function letGoOfImport(controller: NotebookController, notebookId: string, importId: string | null): Promise<void> {
  if (!importId) return;
  const staged = await stagingOf(controller, notebookId, importId);
  if (staged?.status === 'staging') await discardStaged(controller, notebookId, importId);
}

const discardStaged = (controller: NotebookController, notebookId: string, importId: string) =>
  controller.mutateFor(notebookId, 'discard_data_import', { importId }, true).then(
    () => undefined,
    () => undefined,
  );

export async function uploadOriginal(controller: NotebookController, notebookId: string, file: UploadFile, stored: StoredImport, hooks: UploadHooks): Promise<UploadEnd> {
  const refusal = uploadRefusal(file);
  if (refusal) throw refusal;
  const total = file.bytes.length;
  const sha256 = await sha256Hex(new Uint8Array(file.bytes));
  let importId: string | null = null;
  if (stored.importId) {
    const staged = await stagingOf(controller, notebookId, stored.importId);
    const same = stored.fileName === file.name && stored.fileSha256 === sha256 && staged?.byteLength === total;
    if (staged?.status === 'staging') {
      if (same) importId = stored.importId;
      else await discardStaged(controller, notebookId, stored.importId);
    }
  }
  if (!importId) {
    importId = newUuid();
    hooks.onImport(importId, sha256);
    await controller.mutateFor(notebookId, 'begin_data_import', { importId, name: file.name, byteLength: total }, true);
  } else hooks.onImport(importId, sha256);
  hooks.onProgress(0, total);
  for (let offset = 0; offset < total; offset += CHUNK_BYTES) {
    if (hooks.paused()) return { kind: 'paused', importId };
    const end = Math.min(offset + CHUNK_BYTES, total);
    await controller.mutateFor(notebookId, 'write_data_import_chunk', { importId, offset, bytes: Array.from(file.bytes.subarray(offset, end)) }, true);
    hooks.onProgress(end, total);
  }
  if (hooks.paused()) return { kind: 'paused', importId };
  // The service seals only bytes of this digest.
  await controller.mutateFor(notebookId, 'finish_data_import', { importId, sha256 }, true);
  return { kind: 'finished', importId };
}

// The bytes of a chosen file.
export async function fileBytes(file: Blob): Promise<Uint8Array> {
  if (typeof file.arrayBuffer === 'function') return new Uint8Array(await file.arrayBuffer());
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(file);
  });
}
