// The notebook interface's colour mode, shared by every component through one
// subscription set.
import { useEffect, useSyncExternalStore } from 'react';
import { readLocal, writeLocal } from './guarded';
import { COLOR_MODE_KEY, isColorMode, modeOrSystem, paintColorMode, type ColorMode } from './color-scheme';

const subscribers = new Set<() => void>();
let mode: ColorMode | null = null;
let applied = false;

function current(): ColorMode {
  if (mode === null) mode = modeOrSystem(readLocal(COLOR_MODE_KEY));
  return mode;
}

function applyColorMode(next: ColorMode): void {
  paintColorMode(next);
  writeLocal(COLOR_MODE_KEY, next);
  mode = next;
  applied = true;
  for (const notify of subscribers) notify();
}

function onStorage(event: StorageEvent): void {
  if (event.key === COLOR_MODE_KEY && isColorMode(event.newValue)) applyColorMode(event.newValue);
}

function subscribe(notify: () => void): () => void {
  if (subscribers.size === 0 && typeof window !== 'undefined') window.addEventListener('storage', onStorage);
  subscribers.add(notify);
  return () => {
    subscribers.delete(notify);
    if (subscribers.size === 0 && typeof window !== 'undefined') window.removeEventListener('storage', onStorage);
  };
}

export function toggleColorMode(): void {
  applyColorMode(current() === 'dark' ? 'light' : 'dark');
}

export function useColorMode(): { colorMode: ColorMode; toggleColorMode: () => void } {
  const colorMode = useSyncExternalStore(subscribe, current, current);
  useEffect(() => {
    if (!applied) applyColorMode(current());
  }, []);
  return { colorMode, toggleColorMode };
}

// Forgets the in-memory mode (tests).
export function resetColorModeForTesting(): void {
  mode = null;
  applied = false;
}
