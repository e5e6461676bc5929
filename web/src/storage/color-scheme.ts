// The colour mode painted on the document root.

export type ColorMode = 'light' | 'dark';

export const APPEARANCE_KEY = 'kelvra-appearance';
export const COLOR_MODE_KEY = 'kelvra-color-mode';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function isColorMode(value: unknown): value is ColorMode {
  return value === 'light' || value === 'dark';
}

export function systemPrefersDark(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches;
  } catch {
    return false;
  }
}

// Calls `onChange` whenever the system preference changes; returns the
// function that stops following it.
export function followSystemPreference(onChange: (dark: boolean) => void): () => void {
  try {
    if (typeof matchMedia !== 'function') return () => {};
    const query = matchMedia(DARK_QUERY);
    const listener = (event: MediaQueryListEvent) => onChange(event.matches);
    query.addEventListener('change', listener);
    return () => query.removeEventListener('change', listener);
  } catch {
    return () => {};
  }
}

export function modeOrSystem(value: unknown): ColorMode {
  if (isColorMode(value)) return value;
  return systemPrefersDark() ? 'dark' : 'light';
}

// The style sheet turns transitions off while `data-color-mode-changing` is
// present, so the whole page changes in one frame, whichever road the change
// comes by (a toggle, a setting, the computer's own preference): a colour
// still on its way would stand a moment on the ground of the other scheme.
export function paintColorMode(mode: ColorMode, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-color-mode-changing', '');
  void root.offsetHeight;
  root.setAttribute('data-color-mode', mode);
  root.style.colorScheme = mode;
  void root.offsetHeight;
  root.removeAttribute('data-color-mode-changing');
}
