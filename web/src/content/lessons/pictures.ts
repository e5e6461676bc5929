// The entries' picture files, shipped with the window: an entry's `url`
// names one of them.
const files = import.meta.glob<string>('./imagens/*.svg', { query: '?url', import: 'default', eager: true });

export const ENTRY_PICTURES: Record<string, string> = Object.fromEntries(
  Object.entries(files).map(([path, address]) => [path.replace(/^.*\//, ''), address]),
);
