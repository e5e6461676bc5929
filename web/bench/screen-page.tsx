// A corrector screen mounted on a timing page as the wide interface shows
// it, in a shell of its own at the given place (its commands scripted, its
// moves no-ops).
import type { ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import type { Place } from '../src/corrector/place';
import { ShellProvider } from '../src/corrector/shell';
import { WIDE_MIN_WIDTH } from '../src/corrector/shell/viewport';
import { baseShell } from '../src/corrector/testing/shell-for-tests';
import { scriptedCommands } from '../src/corrector/testing/scripted-commands';

export function renderScreen(place: Place, screen: ReactNode): void {
  const shell = baseShell(scriptedCommands(), { place, wide: window.innerWidth >= WIDE_MIN_WIDTH, reducedMotion: false });
  createRoot(document.getElementById('root')!).render(
    <ShellProvider value={shell}>
      <div className="cx cx-wide">
        <main className="cx-main">{screen}</main>
      </div>
    </ShellProvider>,
  );
}
