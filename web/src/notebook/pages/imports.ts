// Planning the import of page images: which files may be sent, as what
// type, and in which pieces. Nothing here talks to the service.
import { useSourcePagesWords as words } from '../../texts/notebook-words';

export const MAX_FILES_AT_ONCE = 20;
// The service stages originals of 1 byte to 20 MiB.
export const MAX_IMAGE_BYTES = 20 * 1024 * 1024;
// The largest chunk the service takes in one call (256 KiB).
export const CHUNK_BYTES = 262_144;

export type ImportOrigin = 'upload' | 'camera';

const ACCEPTED_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp', 'image/heic', 'image/heif']);
const TYPE_OF_EXTENSION: Record<string, string> = {
  heic: 'image/heic',
  heif: 'image/heif',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  png: 'image/png',
  webp: 'image/webp',
};

export interface NamedFile {
  name: string;
  type: string;
  size: number;
}

// The file's own type when it has one, else the type its extension names;
// null when neither is an accepted image type.
export function imageType(file: Pick<NamedFile, 'name' | 'type'>): string | null {
  if (file.type !== '') return ACCEPTED_TYPES.has(file.type) ? file.type : null;
  const dot = file.name.lastIndexOf('.');
  const extension = dot < 0 ? '' : file.name.slice(dot + 1).toLowerCase();
  return TYPE_OF_EXTENSION[extension] ?? null;
}

// The sentence that refuses a choice of files, or null when every file may
// be imported.
export function refusalOf(files: readonly NamedFile[], replacement: boolean): string | null {
  if (files.length > MAX_FILES_AT_ONCE) return words.upToTwenty;
  if (replacement && files.length > 1) return words.oneReplacement;
  const refused = files.find((file) => file.size === 0 || file.size > MAX_IMAGE_BYTES || imageType(file) === null);
  return refused ? words.chooseImage(refused.name) : null;
}

// The pieces still to send, from the bytes the service already holds.
export function chunkRanges(byteLength: number, receivedBytes: number): { offset: number; end: number }[] {
  const ranges: { offset: number; end: number }[] = [];
  for (let offset = Math.max(0, receivedBytes); offset < byteLength; offset += CHUNK_BYTES) {
    ranges.push({ offset, end: Math.min(byteLength, offset + CHUNK_BYTES) });
  }
  return ranges;
}

// What the service lists of a staged import.
export interface StagedImport {
  importId: string;
  name: string;
  mime: string;
  origin: ImportOrigin;
  sha256: string;
  byteLength: number;
  receivedBytes: number;
  status: string;
  publicationToken: string | null;
  retakePageId: string | null;
  basePageVersionId: string | null;
}

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function readStagedImports(value: unknown): StagedImport[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry): StagedImport[] => {
    if (typeof entry !== 'object' || entry === null || typeof entry.importId !== 'string') return [];
    return [
      {
        importId: entry.importId,
        name: text(entry.name) ?? '',
        mime: text(entry.mime) ?? '',
        origin: entry.origin === 'camera' ? 'camera' : 'upload',
        sha256: text(entry.sha256) ?? '',
        byteLength: count(entry.byteLength),
        receivedBytes: count(entry.receivedBytes),
        status: text(entry.status) ?? '',
        publicationToken: text(entry.publicationToken),
        retakePageId: text(entry.retakePageId),
        basePageVersionId: text(entry.basePageVersionId),
      },
    ];
  });
}

// A staged import may be resumed from a file only when it is the same file.
export function sameOriginal(staged: StagedImport, sha256: string, byteLength: number): boolean {
  return staged.sha256 === sha256 && staged.byteLength === byteLength;
}

export const fullyStored = (staged: StagedImport): boolean => staged.byteLength > 0 && staged.receivedBytes >= staged.byteLength;

export function storedPercent(staged: StagedImport): number {
  if (staged.byteLength <= 0) return 0;
  return Math.min(100, Math.floor((staged.receivedBytes * 100) / staged.byteLength));
}

// "Camera " and the ISO time, with the characters that some file systems
// refuse in names made into dashes.
export function cameraFileName(at: Date): string {
  return words.cameraFileName(at.toISOString().replace(/[:.]/g, '-'));
}
