// An original going up to the service in chunks. The import record keeps
// what arrived, so a paused or failed upload resumes when the same file is
// chosen again: its stored import is reused while it is still staging with
// the same size, and the bytes are sent again from the start, which the
// service accepts for chunks it already holds.
import { newUuid } from '../../bridge/ids';
import type { NotebookController } from '../../notebook/controller/controller';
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
}

export type UploadEnd = { kind: 'finished'; importId: string } | { kind: 'paused'; importId: string };

export interface UploadHooks {
  // The import id is known: the draft keeps it before any byte is sent.
  onImport: (importId: string) => void;
  onProgress: (sent: number, total: number) => void;
  // Asked between chunks; true stops the upload there.
  paused: () => boolean;
}

// Refused before anything is sent.
export const uploadRefusal = (file: UploadFile): string | null => (file.bytes.length > UPLOAD_MAX_BYTES ? words.fileTooLarge : null);

async function reusableImport(controller: NotebookController, notebookId: string, file: UploadFile, stored: StoredImport): Promise<string | null> {
  if (!stored.importId || stored.fileName !== file.name) return null;
  try {
    const record = await controller.call('read_data_import', { notebookId, importId: stored.importId });
    return isRecord(record) && record.status === 'staging' && record.byteLength === file.bytes.length ? stored.importId : null;
  } catch {
    // An import the notebook no longer holds is begun anew.
    return null;
  }
}

export async function uploadOriginal(controller: NotebookController, notebookId: string, file: UploadFile, stored: StoredImport, hooks: UploadHooks): Promise<UploadEnd> {
  const refusal = uploadRefusal(file);
  if (refusal) throw refusal;
  const total = file.bytes.length;
  let importId = await reusableImport(controller, notebookId, file, stored);
  if (!importId) {
    importId = newUuid();
    hooks.onImport(importId);
    await controller.mutateFor(notebookId, 'begin_data_import', { importId, name: file.name, byteLength: total }, true);
  } else hooks.onImport(importId);
  hooks.onProgress(0, total);
  for (let offset = 0; offset < total; offset += CHUNK_BYTES) {
    if (hooks.paused()) return { kind: 'paused', importId };
    const end = Math.min(offset + CHUNK_BYTES, total);
    await controller.mutateFor(notebookId, 'write_data_import_chunk', { importId, offset, bytes: Array.from(file.bytes.subarray(offset, end)) }, true);
    hooks.onProgress(end, total);
  }
  if (hooks.paused()) return { kind: 'paused', importId };
  await controller.mutateFor(notebookId, 'finish_data_import', { importId }, true);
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
