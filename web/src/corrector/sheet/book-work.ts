// The back end's book work, asked once per operation and arguments: equal
// requests (compared as canonical JSON) share one pending call and its answer
// for as long as the window runs; a failed call is forgotten, so asking again
// tries again.
import type { Invoke } from '../../bridge';
import { canonicalKey, isRecord } from '../../notebook/service-values';

export type BookWorkOp = 'annotate' | 'broken' | 'next' | 'like' | 'full' | 'offers' | 'attempt' | 'numbers' | 'vary' | 'weigh';

const kept = new Map<string, Promise<Record<string, unknown>>>();

export function bookWork(invoke: Invoke, op: BookWorkOp, args: Record<string, unknown>): Promise<Record<string, unknown>> {
  const key = `${op}\u001f${canonicalKey(args)}`;
  const known = kept.get(key);
  if (known) return known;
  const call = invoke('book_work', { ...args, op }).then((answer) => {
    if (!isRecord(answer)) throw new Error('book_work answered no record');
    return answer;
  });
  kept.set(key, call);
  call.catch(() => {
    if (kept.get(key) === call) kept.delete(key);
  });
  return call;
}

// The same call, with a failure read as nothing: the material that needed it
// is simply not shown.
export async function bookWorkOrNull(invoke: Invoke, op: BookWorkOp, args: Record<string, unknown>): Promise<Record<string, unknown> | null> {
  try {
    return await bookWork(invoke, op, args);
  } catch {
    return null;
  }
}

export function forgetBookWorkForTests(): void {
  kept.clear();
}
