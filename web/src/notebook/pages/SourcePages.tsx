// The source panel's pages: the tabs "Writing" and "Pages · n", the buttons
// that open the capture dialog on the camera or the images, and in pages
// mode the selected page with its actions and the tray.
import { useEffect, useState, type ReactNode } from 'react';
import { invokeCommand } from '../../bridge';
import { notebookAppWords, sourcePagesWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { CaptureDialog, type CaptureEntry } from './CaptureDialog';
import { ModeTabs } from './ModeTabs';
import { OtherExtractionLine } from './PageReading';
import { PagePicture, PageTray } from './PageTray';
import { useFollowPages, type SourceMode, type SourcePages } from './use-source-pages';
import { VersionsDialog } from './VersionsDialog';

export interface SourcePagesAreaProps {
  pages: SourcePages;
  // A capture asked for from elsewhere (the desk), opened once.
  capture?: CaptureEntry | null;
  onCaptureShown?: () => void;
  // The writing surface, shown in writing mode.
  children?: ReactNode;
  // Opens the pages of another notebook whose extraction runs.
  onViewPages?: (notebookId: string) => void;
}

export function SourcePagesArea({ pages, capture: requested = null, onCaptureShown, children, onViewPages }: SourcePagesAreaProps) {
  useFollowPages(pages);
  const [capture, setCapture] = useState<CaptureEntry | null>(null);
  useEffect(() => {
    if (!requested) return;
    setCapture(requested);
    onCaptureShown?.();
  }, [requested, onCaptureShown]);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const mode = pages.sourceMode;
  const selected = pages.selected;
  const state = pages.pages;
  const tabs: [SourceMode, string][] = [
    ['writing', notebookAppWords.writing],
    ['pages', words.pages(state?.entries.length ?? 0)],
  ];

  return (
    <div className="source-pages">
      <OtherExtractionLine pages={pages} onViewPages={onViewPages} />
      <div className="source-mode-tabs">
        <ModeTabs label={words.sourceModes} className="source-mode-list" tabs={tabs} value={mode} onChange={(value) => void pages.setSourceMode(value)} />
        <Button variant="ghost" size="sm" onClick={() => setCapture('camera')}>
          {words.camera}
        </Button>
        <Button variant="ghost" size="sm" onClick={() => setCapture('images')}>
          {words.images}
        </Button>
      </div>
      {mode === 'pages' ? (
        <section className="source-page-view" role="tabpanel" aria-label={words.pages(state?.entries.length ?? 0)}>
          {selected ? <PagePicture notebookId={pages.notebookId} asset={selected.preview} alt={selected.name} /> : null}
          <p className="source-page-name">{selected?.name ?? words.yourSourcePages}</p>
          <div className="source-page-actions">
            <Button variant="outline" size="sm" disabled={!selected} onClick={() => selected && void pages.rotate(selected)}>
              {words.rotatePage}
            </Button>
            <Button variant="outline" size="sm" disabled={!selected} onClick={() => setVersionsOpen(true)}>
              {words.versions}
            </Button>
            <Button variant="outline" size="sm" onClick={() => setCapture('images')}>
              {words.addPages}
            </Button>
          </div>
          {pages.notice && capture === null ? <p className="page-notice">{pages.notice}</p> : null}
          <PageTray pages={pages} />
        </section>
      ) : (
        children
      )}
      <CaptureDialog pages={pages} open={capture !== null} entry={capture ?? 'images'} onOpenChange={(open) => !open && setCapture(null)} />
      <VersionsDialog
        read={invokeCommand}
        notebookId={pages.notebookId}
        page={selected}
        retainedBytes={state?.retainedBytes ?? 0}
        open={versionsOpen && selected !== null}
        onOpenChange={setVersionsOpen}
      />
    </div>
  );
}
