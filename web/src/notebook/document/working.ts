// What the Solutions view and the Compare dialog send about working steps:
// the solution set the student keeps, and the statements an item can be
// compared with.
import type { ItemSummary } from './types';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// One text per exact value whatever order its members were written in.
function exactKey(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(exactKey).join(',')}]`;
  if (isRecord(value)) {
    return `{${Object.keys(value)
      .sort()
      .map((key) => `${JSON.stringify(key)}:${exactKey(value[key])}`)
      .join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

// The solve answer's solution set with the values the student left out of
// the answer removed; null when the answer holds no solution values.
export function keepCheckedSolutions(solved: unknown, leftOut: readonly unknown[]): Record<string, unknown> | null {
  if (!isRecord(solved) || !Array.isArray(solved.values)) return null;
  const omitted = new Set(leftOut.map(exactKey));
  return { ...solved, values: solved.values.filter((entry) => !(isRecord(entry) && omitted.has(exactKey(entry.exact)))) };
}

// The other items kept in the same recorded context as the selected one.
export function compareCandidates(items: readonly ItemSummary[], selected: ItemSummary): ItemSummary[] {
  if (!selected.contextVersionId) return [];
  return items.filter((item) => item.itemId !== selected.itemId && item.contextVersionId === selected.contextVersionId);
}
