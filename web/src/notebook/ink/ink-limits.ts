// The bounds of ink that is drawn but not yet saved. An unsaved edit lives
// only in this page, so the bounds keep a long outage from growing the page
// without end; a single stroke is bounded by what the service accepts.
export const inkLimits = {
  // Edits waiting to be saved.
  entries: 256,
  // Samples in every waiting edit together, and in one stroke.
  points: 250_000,
  strokePoints: 100_000,
  // UTF-8 bytes of every waiting edit's JSON together (32 MiB).
  bytes: 33_554_432,
} as const;

// What a gesture reserves beyond its samples for the rest of its edit: the
// stroke's id, surface and pointer type, or the eraser's envelope.
export const EDIT_OVERHEAD_BYTES = 512;

// Whether a new edit of `points` samples and `bytes` bytes fits beside the
// waiting ones.
export function hasRoomFor(
  waiting: { entries: number; points: number; bytes: number },
  points: number,
  bytes: number,
): boolean {
  return (
    waiting.entries < inkLimits.entries &&
    waiting.points + points < inkLimits.points &&
    waiting.bytes + bytes < inkLimits.bytes &&
    points < inkLimits.strokePoints
  );
}

const encoder = new TextEncoder();

// The length of a value as UTF-8 JSON.
export function jsonBytes(value: unknown): number {
  return encoder.encode(JSON.stringify(value)).length;
}
