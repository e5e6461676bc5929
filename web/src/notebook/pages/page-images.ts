// Page images read from the service piece by piece: every answer of
// `read_page_asset` carries at most 256 KiB, so an image is asked for from
// offset 0 until all its bytes arrived, then joined into one image of its
// type. An image id never names other bytes, so what was read is kept.
import { useEffect, useState } from 'react';
import { invokeCommand, type Invoke } from '../../bridge';
import { errorText } from '../../texts/errors';
import { useSourcePagesWords as words } from '../../texts/notebook-words';
import { isRecord } from '../service-values';
import { bytesOfBase64 } from './bytes';

export interface PageAsset {
  id: string;
  byteLength: number;
  mime: string;
}

// What reads the service: the bridge, or a test's stand-in.
export type Read = Invoke;

export function readPageAsset(value: unknown): PageAsset | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  const byteLength = typeof value.byteLength === 'number' ? value.byteLength : 0;
  return { id: value.id, byteLength, mime: typeof value.mime === 'string' ? value.mime : '' };
}

export async function readPageImage(read: Read, notebookId: string, asset: PageAsset): Promise<Blob> {
  const pieces: Uint8Array<ArrayBuffer>[] = [];
  let offset = 0;
  while (offset < asset.byteLength) {
    const answer = await read('read_page_asset', { notebookId, assetId: asset.id, offset });
    const piece = isRecord(answer) && typeof answer.bytes === 'string' ? bytesOfBase64(answer.bytes) : new Uint8Array();
    if (piece.length === 0) throw words.previewIncomplete;
    pieces.push(piece);
    offset += piece.length;
  }
  return new Blob(pieces, { type: asset.mime });
}

// Object addresses of the images read so far, by image id. Reads under way
// are shared, so tiles of one image ask once.
const addresses = new Map<string, Promise<string>>();

function addressOf(notebookId: string, asset: PageAsset): Promise<string> {
  const key = `${notebookId}:${asset.id}`;
  let address = addresses.get(key);
  if (!address) {
    address = readPageImage(invokeCommand, notebookId, asset).then((blob) => URL.createObjectURL(blob));
    address.catch(() => addresses.delete(key));
    addresses.set(key, address);
  }
  return address;
}

export interface PageImage {
  url: string | null;
  failure: string | null;
}

export function usePageImage(notebookId: string, asset: PageAsset | null): PageImage {
  const [state, setState] = useState<PageImage & { id: string | null }>({ id: null, url: null, failure: null });
  const id = asset?.id ?? null;
  useEffect(() => {
    if (!asset) return;
    let live = true;
    addressOf(notebookId, asset).then(
      (url) => live && setState({ id: asset.id, url, failure: null }),
      (failure) => live && setState({ id: asset.id, url: null, failure: errorText(failure) }),
    );
    return () => {
      live = false;
    };
    // The image id names its bytes; the record object may be new each render.
  }, [notebookId, id]);
  return state.id === id ? state : { url: null, failure: null };
}
