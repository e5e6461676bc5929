// Sends a chosen copy file to the back end chunk by chunk and answers the id
// it was received under. An answer with `ok` false stops the sending (the
// back end holds other bytes than were sent: the file counts as altered).
import type { Invoke } from '../shell';
import { base64Of, fileBytes } from '../../notebook/pages/bytes';
import { copyChunks, sentPercent } from './chunks';

export type Received = { id: string } | { refused: 'broken' };

export class ReceiveFailed extends Error {}

export async function sendCopyFile(file: Blob, invoke: Invoke, onPercent: (percent: number) => void): Promise<Received> {
  let id = '';
  for (const chunk of copyChunks(file.size)) {
    const bytes = await fileBytes(file.slice(chunk.offset, chunk.offset + chunk.length));
    const answer = await invoke('copy_receive', { id, offset: chunk.offset, bytes: base64Of(bytes) });
    const fields = answer ?? {};
    if (fields.ok === false) return { refused: 'broken' };
    if (fields.ok !== true || typeof fields.id !== 'string' || fields.id === '') throw new ReceiveFailed('copy_receive');
    id = fields.id;
    onPercent(sentPercent(chunk, file.size));
  }
  return { id };
}
