// Saving a notebook as an archive in Downloads: the shell writes it and
// answers where it went; the page shows that one line and lets the student
// call the export off while it is written.
import { useCallback, useRef, useState } from 'react';
import { notebookAppWords as words } from '../texts/notebook-words';
import type { CommandAnswer, Invoke } from '../bridge';
import { localDay } from '../bridge/local-day';
import { Button } from '../ui/button';

export type ExportAnswer = NonNullable<CommandAnswer<'save_export_notebook'>>;

// The confirmation of a saved export: the file's own name, then the
// shell's warning, if any.
export function exportSavedText(answer: ExportAnswer): string {
  const path = typeof answer.path === 'string' ? answer.path : '';
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  const warning = typeof answer.warning === 'string' && answer.warning !== '' ? answer.warning : null;
  return words.savedInDownloads(name, warning);
}

export type ExportCalls = {
  call: Invoke;
  // Everything typed so far is saved first, so the archive holds it.
  flush: () => Promise<void>;
  newId: () => string;
  // The time: the day it is where the student is names the file, with the
  // notebook's title.
  now: () => Date;
  onSaved: (text: string) => void;
  onFailure: (failure: unknown) => void;
};

type Running = { notebookId: string; exportId: string };

// One export at a time: a second start while one runs is ignored, as the
// shell would refuse it.
export function useNotebookExport(calls: ExportCalls) {
  const [running, setRunning] = useState<Running | null>(null);
  const current = useRef<Running | null>(null);
  const done = useRef<Promise<void>>(Promise.resolve());
  const latest = useRef(calls);
  latest.current = calls;

  const start = useCallback((notebookId: string): Promise<void> => {
    if (current.current) return done.current;
    const entry = { notebookId, exportId: latest.current.newId() };
    current.current = entry;
    setRunning(entry);
    done.current = run(entry);
    return done.current;
  }, []);

  async function run(entry: Running): Promise<void> {
    try {
      await latest.current.flush();
      const answer = await latest.current.call('save_export_notebook', { ...entry, day: localDay(latest.current.now()) });
      latest.current.onSaved(exportSavedText(answer ?? {}));
    } catch (failure) {
      latest.current.onFailure(failure);
    } finally {
      current.current = null;
      setRunning(null);
    }
  }

  // Leaving a page waits for a running export, so that what it wrote is
  // not changed under it by the page's last saves.
  const settled = useCallback(() => done.current, []);

  const cancel = useCallback(() => {
    const entry = current.current;
    if (!entry) return;
    void latest.current.call('cancel_export_notebook', entry).catch((failure) => latest.current.onFailure(failure));
  }, []);

  return { running: running !== null, start, cancel, settled };
}

// The global line while an export is written.
export function ExportLine({ onCancel }: { onCancel: () => void }) {
  return (
    <div className="nb-export-line" role="status">
      <span>{words.writingExport}</span>
      <Button variant="outline" size="sm" onClick={onCancel}>
        {words.cancelExport}
      </Button>
    </div>
  );
}
