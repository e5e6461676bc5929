// A chosen copy file goes to the back end in chunks of one mebibyte, each as
// base64 text; an empty file still sends one (empty) chunk so the back end
// makes its received file.
export const COPY_CHUNK_BYTES = 1_048_576;

export interface Chunk {
  offset: number;
  length: number;
}

export function copyChunks(size: number): Chunk[] {
  if (size <= 0) return [{ offset: 0, length: 0 }];
  const chunks: Chunk[] = [];
  for (let offset = 0; offset < size; offset += COPY_CHUNK_BYTES) {
    chunks.push({ offset, length: Math.min(COPY_CHUNK_BYTES, size - offset) });
  }
  return chunks;
}

// Whole percent of the file sent once a chunk has been answered.
export function sentPercent(chunk: Chunk, size: number): number {
  if (size <= 0) return 100;
  return Math.floor(((chunk.offset + chunk.length) * 100) / size);
}
