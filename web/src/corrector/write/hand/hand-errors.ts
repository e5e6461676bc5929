// Failures of `read_hand`, in the classes the screens tell apart, and what
// each says to the student.
import { codeOf } from '../../../notebook/controller/mutation-queue';
import type { HandWords } from '../../../texts/corrector/hand';

export type HandFailure =
  // The service refused to read, until some time or for good.
  | { kind: 'refused'; code: string; until: string | null }
  | { kind: 'unreadable' }
  | { kind: 'noReader' }
  | { kind: 'offline' };

const UNREADABLE = new Set(['hand_unreadable', 'hand_provider_error', 'response_limit']);

export function handFailureOf(failure: unknown): HandFailure {
  const code = codeOf(failure);
  if (code === undefined) return { kind: 'offline' };
  if (code.startsWith('reading_')) {
    const until = (failure as { until?: unknown }).until;
    return { kind: 'refused', code, until: typeof until === 'string' ? until : null };
  }
  if (UNREADABLE.has(code)) return { kind: 'unreadable' };
  if (code === 'hand_reader_unavailable') return { kind: 'noReader' };
  return { kind: 'offline' };
}

// Whether the rows after this one are worth reading: only an unreadable row
// is about that row alone.
export const failureStopsPass = (failure: HandFailure) => failure.kind !== 'unreadable';

export function handFailureText(failure: HandFailure, words: HandWords, device: string): string {
  switch (failure.kind) {
    case 'unreadable':
      return words.failures.unreadable;
    case 'offline':
      return words.failures.offline;
    case 'noReader':
      return words.failures.noReader(device);
    case 'refused':
      if (failure.code === 'reading_paused') return words.failures.paused;
      if (failure.code === 'reading_signed_out') return words.failures.signedOut;
      return words.failures.outdated;
  }
}
