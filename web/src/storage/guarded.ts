// Guarded access to the page's storage. Storage can be missing or refuse
// (private modes, quotas): a read that fails counts as absent and a write
// that fails is skipped, so no key is ever required.

type Area = 'local' | 'session';

function areaOf(area: Area): Storage | null {
  try {
    return area === 'local' ? globalThis.localStorage ?? null : globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

export function readStored(area: Area, key: string): string | null {
  try {
    return areaOf(area)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// Writing no value (null or undefined) removes the key.
export function writeStored(area: Area, key: string, value: string | null | undefined): void {
  try {
    const storage = areaOf(area);
    if (!storage) return;
    if (value === null || value === undefined) storage.removeItem(key);
    else storage.setItem(key, value);
  } catch {
    // Skipped: preferences fall back to their defaults.
  }
}

export const readLocal = (key: string) => readStored('local', key);

// True when local storage is there and answers a read.
export function localStorageReadable(): boolean {
  try {
    const storage = areaOf('local');
    if (!storage) return false;
    storage.getItem('kelvra-intro-seen');
    return true;
  } catch {
    return false;
  }
}
export const writeLocal = (key: string, value: string | null | undefined) => writeStored('local', key, value);
export const readSession = (key: string) => readStored('session', key);
export const writeSession = (key: string, value: string | null | undefined) => writeStored('session', key, value);

// A JSON value, or the fallback when absent, unreadable or of the wrong shape.
export function readLocalJson<T>(key: string, accept: (value: unknown) => value is T, fallback: T): T {
  const text = readLocal(key);
  if (text === null) return fallback;
  try {
    const value: unknown = JSON.parse(text);
    return accept(value) ? value : fallback;
  } catch {
    return fallback;
  }
}
