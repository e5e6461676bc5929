// The one rule by which any failure becomes a sentence.
import { errorWords } from './notebook-words';

// The failures of a reader without its keys: their sentence says what to
// configure, and the screen adds where it goes.
const READER_KEYS_MISSING = new Set(['hand_reader_unavailable', 'image_recognition_unavailable']);

// `settings`, the settings file when the screen knows it, is named in the
// sentence of a reader that lacks its keys.
export function errorText(failure: unknown, settings: string | null = null): string {
  if (typeof failure === 'string') return failure;
  if (typeof failure === 'object' && failure !== null) {
    const { code, message } = failure as { code?: unknown; message?: unknown };
    if (code === 'offline') return errorWords.offline;
    if (code === 'carry_ask') return errorWords.carryAsk;
    if (code === 'carry_in_progress') return errorWords.carryInProgress;
    if (typeof code === 'string' && READER_KEYS_MISSING.has(code) && typeof message === 'string') return `${message} ${errorWords.readerKeys(settings)}`;
    if ('message' in failure && message !== undefined && message !== null) return String(message);
  }
  return errorWords.actionCouldNotBe;
}
