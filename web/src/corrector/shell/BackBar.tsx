// The narrow layout's way back: a bar at the top of a screen with the back
// control and, on its right, the screen's own actions. The wide layout has
// the column for that and draws no bar, unless the screen asks for it.
import type { ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import './shell.css';

// `wide`: drawn in the wide layout too, on a screen the column has no entry
// to go back by.
export function BackBar({ actions, wide = false }: { actions?: ReactNode; wide?: boolean }) {
  const shell = useShell();
  // A desk tab is moved by the desk around it, not by buttons of its own.
  if ((shell.wide && !wide) || shell.deskTab) return null;
  return (
    <div className="cx-back-bar">
      <button type="button" className="cx-back" aria-label={words.shellWords.back} onClick={shell.go_back}>
        <span aria-hidden="true">←</span>
      </button>
      {actions ? <div className="cx-back-bar-actions">{actions}</div> : null}
    </div>
  );
}
