// The line the desk lit in this tab, as a screen draws it, and the student's
// ways of putting it out: the small close button on the lit row, and Escape
// while the row has the focus.
import { useCallback, useEffect, useState, type KeyboardEvent } from 'react';
import words from '../../texts/corrector-words';
import type { TabReporter } from './tab-reports';
import './lit-line.css';

export interface LitLine {
  // The lit line by its position on the page, or null.
  lit: number | null;
  // Puts the line out here and tells the desk.
  unlight(): void;
}

export function useLitLine(reports: TabReporter | null): LitLine {
  const [lit, setLit] = useState<number | null>(() => reports?.lit ?? null);
  useEffect(() => {
    if (reports === null) return undefined;
    setLit(reports.lit);
    const stop = reports.listen({ lit: setLit });
    return () => void stop();
  }, [reports]);
  const unlight = useCallback(() => reports?.unlit(), [reports]);
  return { lit, unlight };
}

// Escape on the lit row (or anything in it) puts the light out.
export function unlightOnEscape(unlight: () => void) {
  return (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    unlight();
  };
}

export function UnlightButton({ onUnlight }: { onUnlight(): void }) {
  return (
    <button type="button" className="lv-unlight" aria-label={words.liveWords.unlight} onClick={onUnlight}>
      ×
    </button>
  );
}
