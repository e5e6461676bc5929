// What the function and construction workspaces share: the profile their
// operations run under, the one geometry view state they both keep (its
// default plot window and the bound on a stored draft) and the given values
// typed as "name = value" lines.
import { geometryWords as words } from '../texts/geometry-words';

// The computation profile both workspaces run their operations under.
export const PLANE_PROFILE = 'functions-geometry';

// The default plot window: x from −6 to 6, y from −4 to 4.
export const DEFAULT_BOUNDS: readonly [number, number, number, number] = [-6, 6, -4, 4];
// Each view draft is kept within this many bytes of JSON text.
export const VIEW_DRAFT_BYTES = 32_768;

export type Checked<T> = { ok: true; value: T } | { ok: false; error: string };

// "name = exact value" lines, blank lines skipped.
export function givenValues(text: string): Checked<{ name: string; value: string }[]> {
  const values: { name: string; value: string }[] = [];
  for (const line of text.split('\n')) {
    if (line.trim() === '') continue;
    const at = line.indexOf('=');
    const name = at < 0 ? '' : line.slice(0, at).trim();
    const value = at < 0 ? '' : line.slice(at + 1).trim();
    if (name === '' || value === '') return { ok: false, error: words.givenShape(line.trim()) };
    values.push({ name, value });
  }
  return { ok: true, value: values };
}

// Whether a view draft may be stored: at most 32 KiB of JSON text.
export function draftFits(draft: unknown): boolean {
  return new TextEncoder().encode(JSON.stringify(draft)).length <= VIEW_DRAFT_BYTES;
}
