// An edition folder's lazily loaded files by their name: "./ideias/x.json"
// is "x".
export function byName<T>(files: Record<string, () => Promise<T>>): Record<string, () => Promise<T>> {
  return Object.fromEntries(Object.entries(files).map(([path, load]) => [path.replace(/^.*\//, '').replace(/\.json$/, ''), load]));
}
