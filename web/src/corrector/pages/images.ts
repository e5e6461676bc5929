// Page images read from the store in slices and shown from a local address.
// An asset id always names the same bytes, so each is read once for the life
// of the page; a failed read is forgotten so that it can be tried again.
import { useEffect, useState } from 'react';
import type { CommandAnswer } from '../../bridge';
import { bytesOfBase64 } from '../../notebook/pages/bytes';
import { useShell, type Invoke } from '../shell';
import { previewable } from './preparation';

export interface PageImage {
  // A local address for an <img>; null while reading, after a failure, or
  // when the type is not one a page may show.
  url: string | null;
  // The image was left out of the copy the page came from.
  leftOut: boolean;
  failed: boolean;
}

// What one read of an asset ends with.
export interface ReadImage {
  url: string | null;
  leftOut: boolean;
}

const LEFT_OUT = 'image_left_out';

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const codeOf = (failure: unknown) => (typeof failure === 'object' && failure !== null ? (failure as { code?: unknown }).code : undefined);

const startsWith = (bytes: Uint8Array, at: number, expected: number[]) => expected.every((b, i) => bytes[at + i] === b);
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

// The type of an image whose MIME type was not given, from its first bytes.
export function sniffedMime(bytes: Uint8Array): string | null {
  if (startsWith(bytes, 0, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(bytes, 0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png';
  if (startsWith(bytes, 0, ascii('RIFF')) && startsWith(bytes, 8, ascii('WEBP'))) return 'image/webp';
  return null;
}

async function readAsset(invoke: Invoke, notebookId: string, assetId: string, mime: string | undefined): Promise<ReadImage> {
  const chunks: Uint8Array<ArrayBuffer>[] = [];
  let offset = 0;
  let declared = mime || '';
  for (;;) {
    const answer = await invoke('read_page_asset', { notebookId, assetId, offset });
    const reply: Partial<CommandAnswer<'read_page_asset'>> = isObject(answer) ? answer : {};
    const asset = isObject(reply.asset) ? reply.asset : {};
    if (asset.leftOut === true) return { url: null, leftOut: true };
    if (!declared && typeof asset.mime === 'string') declared = asset.mime;
    const chunk = typeof reply.bytes === 'string' ? bytesOfBase64(reply.bytes) : new Uint8Array();
    if (chunk.length === 0) break;
    chunks.push(chunk);
    offset += chunk.length;
    if (reply.done === true) break;
  }
  if (offset === 0) throw new Error(`The image ${assetId} has no bytes.`);
  const type = declared || sniffedMime(chunks[0]) || '';
  return { url: previewable(type) ? URL.createObjectURL(new Blob(chunks, { type })) : null, leftOut: false };
}

const reads = new Map<string, Promise<ReadImage>>();

// The one read of an asset; a failure for an image left out of a copy is an
// answer, any other failure rejects and is not kept.
export function pageImageOf(invoke: Invoke, notebookId: string, assetId: string, mime?: string): Promise<ReadImage> {
  let read = reads.get(assetId);
  if (!read) {
    read = readAsset(invoke, notebookId, assetId, mime).catch((failure: unknown) => {
      if (codeOf(failure) === LEFT_OUT) return { url: null, leftOut: true };
      reads.delete(assetId);
      throw failure;
    });
    reads.set(assetId, read);
  }
  return read;
}

// Forgets every read (tests start from an empty page).
export function forgetPageImages(): void {
  reads.clear();
}

const WAITING: PageImage = { url: null, leftOut: false, failed: false };

export function usePageImage(notebookId: string, assetId: string | null, mime?: string, leftOut?: boolean): PageImage {
  const { invoke } = useShell();
  const [state, setState] = useState<{ key: string; image: PageImage } | null>(null);
  const key = `${notebookId}\n${assetId ?? ''}`;
  useEffect(() => {
    if (!assetId || leftOut) return;
    let live = true;
    pageImageOf(invoke, notebookId, assetId, mime).then(
      (read) => live && setState({ key, image: { ...read, failed: false } }),
      () => live && setState({ key, image: { url: null, leftOut: false, failed: true } }),
    );
    return () => {
      live = false;
    };
    // The asset id names its bytes; the MIME type only helps to read them.
  }, [key, leftOut, invoke]);
  if (leftOut) return { url: null, leftOut: true, failed: false };
  return state?.key === key ? state.image : WAITING;
}
