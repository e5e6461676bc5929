// Turning a chosen photograph into the image a page keeps: decoded, scaled
// down to a size the reader takes and re-encoded as JPEG; a file the
// platform cannot decode is kept as it came.
import { fileBytes } from '../../notebook/pages/bytes';
import { imageType } from '../../notebook/pages/imports';

// The longest side of a kept photograph.
export const LONGEST_SIDE = 3072;
export const JPEG_QUALITY = 0.9;
// The name of a photograph whose file name leaves nothing to keep.
const UNNAMED = 'pagina';
const UNKNOWN_TYPE = 'application/octet-stream';
// Only these types get a local preview: they are the ones every engine
// shows, and a preview of anything else would show a broken image.
const PREVIEW_TYPES = new Set(['image/jpeg', 'image/png', 'image/webp']);

export interface PreparedImage {
  bytes: Uint8Array<ArrayBuffer>;
  mime: string;
  name: string;
  width: number;
  height: number;
  // True when the bytes were re-encoded here.
  redrawn: boolean;
  // A local preview address; empty when there is none.
  url: string;
}

export interface Size {
  width: number;
  height: number;
}

// Scaled so that the longer side is at most LONGEST_SIDE, never enlarged,
// each side at least one pixel.
export function targetSize({ width, height }: Size): Size {
  const scale = Math.min(1, LONGEST_SIDE / Math.max(width, height, 1));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

// The chosen file's name without its extension, with ".jpg".
export function preparedName(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  const stem = dot < 0 ? fileName : fileName.slice(0, dot);
  return `${stem === '' ? UNNAMED : stem}.jpg`;
}

// The type of a file sent as it came: its own, else the one its extension
// names.
export function keptType(file: { name: string; type: string }): string {
  if (file.type !== '') return file.type;
  return imageType({ name: file.name, type: '' }) ?? UNKNOWN_TYPE;
}

export const previewable = (mime: string): boolean => PREVIEW_TYPES.has(mime);

// A decoded image as the platform holds it.
export interface Bitmap {
  width: number;
  height: number;
  close(): void;
}

// What preparing needs from the platform; injected so that the steps can be
// checked without an image engine.
export interface ImagePlatform {
  decode(file: Blob): Promise<Bitmap>;
  resize(bitmap: Bitmap, size: Size): Promise<Bitmap>;
  encodeJpeg(bitmap: Bitmap, quality: number): Promise<Blob>;
  bytesOf(blob: Blob): Promise<Uint8Array<ArrayBuffer>>;
  previewUrl(blob: Blob): string;
}

async function redrawn(file: File, platform: ImagePlatform): Promise<PreparedImage> {
  const decoded = await platform.decode(file);
  let scaled: Bitmap = decoded;
  try {
    const size = targetSize(decoded);
    if (size.width !== decoded.width || size.height !== decoded.height) {
      scaled = await platform.resize(decoded, size);
      // The full-size decode goes before encoding, so that a large
      // photograph is held at full size only once.
      decoded.close();
    }
    const blob = await platform.encodeJpeg(scaled, JPEG_QUALITY);
    return {
      bytes: await platform.bytesOf(blob),
      mime: 'image/jpeg',
      name: preparedName(file.name),
      width: scaled.width,
      height: scaled.height,
      redrawn: true,
      url: platform.previewUrl(blob),
    };
  } finally {
    decoded.close();
    scaled.close();
  }
}

// Never fails short of an unreadable file: a photograph that will not decode
// or encode is sent unchanged and without a preview.
export async function prepareImage(file: File, platform: ImagePlatform): Promise<PreparedImage> {
  try {
    return await redrawn(file, platform);
  } catch {
    return {
      bytes: await platform.bytesOf(file),
      mime: keptType(file),
      name: file.name === '' ? UNNAMED : file.name,
      width: 0,
      height: 0,
      redrawn: false,
      url: '',
    };
  }
}

type Canvas = OffscreenCanvas | HTMLCanvasElement;

function canvasOf(size: Size): Canvas {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(size.width, size.height);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  return canvas;
}

function jpegOf(canvas: Canvas, quality: number): Promise<Blob> {
  if ('convertToBlob' in canvas) return canvas.convertToBlob({ type: 'image/jpeg', quality });
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('encoding failed'))), 'image/jpeg', quality),
  );
}

// The engine's own decoder; the resize happens in the decoder, so the
// scaled image never passes through a full-size canvas.
export const browserImages: ImagePlatform = {
  decode: (file) => createImageBitmap(file),
  resize: (bitmap, size) =>
    createImageBitmap(bitmap as ImageBitmap, { resizeWidth: size.width, resizeHeight: size.height, resizeQuality: 'high' }),
  async encodeJpeg(bitmap, quality) {
    const canvas = canvasOf(bitmap);
    const context = canvas.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
    if (!context) throw new Error('no drawing context');
    context.drawImage(bitmap as ImageBitmap, 0, 0);
    return jpegOf(canvas, quality);
  },
  bytesOf: fileBytes,
  previewUrl: (blob) => (previewable(blob.type) ? URL.createObjectURL(blob) : ''),
};
