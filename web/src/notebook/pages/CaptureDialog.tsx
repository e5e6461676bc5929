// The capture dialog: the camera or the student's files bring originals into
// the notebook; the selected page can be rotated or replaced; the tray and
// the imports that are not finished yet are shown beside them.
import { useEffect, useReducer, useRef, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { errorText } from '../../texts/errors';
import { pageCaptureDialogWords as words, pageReadingWords } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { Camera, captureFrame } from './camera';
import { followChecks, MAX_EXTRACTED_PAGES, requestCount } from './extraction';
import { fullyStored, storedPercent, type ImportOrigin, type StagedImport } from './imports';
import { ExtractionLine } from './PageReading';
import { PagePicture, PageTray, type TrayExtraction } from './PageTray';
import { useFollowPages, type PageEntry, type RetakeTarget, type SourcePages } from './use-source-pages';

export type CaptureEntry = 'camera' | 'images';

// What the file choosers accept: the types, and the extensions of files
// whose type the system does not know.
const ACCEPT = 'image/png,image/jpeg,image/webp,image/heic,image/heif,.heic,.heif';

const retakeOf = (page: PageEntry | null): RetakeTarget | null => (page ? { pageId: page.pageId, pageVersionId: page.pageVersionId } : null);

function useCamera(): Camera {
  const [, changed] = useReducer((count: number) => count + 1, 0);
  const [camera] = useState(() => new Camera(() => navigator.mediaDevices, changed));
  useEffect(() => () => camera.stop(), [camera]);
  return camera;
}

function StagedImports({ pages, onReselect }: { pages: SourcePages; onReselect: (staged: StagedImport) => void }) {
  const failed = pages.pending.filter((entry) => entry.error !== null && !entry.stopped);
  const failedIds = new Set(failed.map((entry) => entry.id));
  const staged = pages.staged.filter((entry) => !failedIds.has(entry.importId));
  if (failed.length === 0 && staged.length === 0) return null;
  const held = (id: string) => pages.pending.some((entry) => entry.id === id);
  return (
    <section aria-labelledby="unfinished-imports">
      <h3 id="unfinished-imports" className="panel-subheading">
        {words.unfinishedImports}
      </h3>
      <ul className="staged-imports">
        {failed.map((entry) => (
          <li key={entry.id} className="staged-import">
            <span>{entry.file.name}</span>
            <span className="muted">{entry.error}</span>
            <span className="staged-actions">
              <Button size="sm" variant="outline" busy={pages.importing} onClick={() => void pages.retryImport(entry.id)}>
                {words.retrySave}
              </Button>
              <Button size="sm" variant="ghost" onClick={() => void pages.stopImport(entry.id, true)}>
                {words.discardImport}
              </Button>
            </span>
          </li>
        ))}
        {staged.map((entry) => (
          <li key={entry.importId} className="staged-import">
            <span>{entry.name}</span>
            <span className="muted">{words.stagedLine(storedPercent(entry), words.statuses[entry.status] ?? entry.status)}</span>
            <span className="staged-actions">
              {fullyStored(entry) ? (
                <Button size="sm" variant="outline" busy={pages.importing} onClick={() => void pages.finishStaged(entry)}>
                  {words.finishSaving}
                </Button>
              ) : held(entry.importId) ? (
                <Button size="sm" variant="outline" busy={pages.importing} onClick={() => void pages.retryImport(entry.importId)}>
                  {words.resume}
                </Button>
              ) : (
                <Button size="sm" variant="outline" busy={pages.importing} onClick={() => onReselect(entry)}>
                  {words.reselectOriginal}
                </Button>
              )}
              {entry.status === 'receiving' ? (
                <Button size="sm" variant="ghost" onClick={() => void pages.stopImport(entry.importId)}>
                  {words.stop}
                </Button>
              ) : (
                <Button size="sm" variant="ghost" onClick={() => void pages.stopImport(entry.importId, true)}>
                  {words.discardImport}
                </Button>
              )}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

// The pages checked for extraction: on opening, those without a reading
// (at most twenty); pages that arrive without a reading join them.
function useExtractionChoice(pages: SourcePages, open: boolean): TrayExtraction {
  const [checked, setChecked] = useState<string[]>([]);
  const known = useRef<Set<string> | null>(null);
  const entries = pages.entries;
  const collection = entries.map((entry) => `${entry.pageVersionId}:${entry.readingId ?? ''}`).join(' ');
  useEffect(() => {
    if (!open) {
      known.current = null;
      return;
    }
    const before = known.current;
    setChecked((current) => followChecks(before ?? new Set(), before ? current : [], entries));
    known.current = new Set(entries.map((entry) => entry.pageVersionId));
    // The entries are read again only when the collection changed.
  }, [open, collection]);
  return {
    checked,
    onToggle: (page, check) => {
      if (!check) setChecked((current) => current.filter((id) => id !== page.pageVersionId));
      else if (checked.length >= MAX_EXTRACTED_PAGES) pages.setNotice(pageReadingWords.upToTwentyPages);
      else setChecked((current) => (current.includes(page.pageVersionId) ? current : [...current, page.pageVersionId]));
    },
  };
}

export interface CaptureDialogProps {
  pages: SourcePages;
  open: boolean;
  entry: CaptureEntry;
  onOpenChange: (open: boolean) => void;
}

export function CaptureDialog({ pages, open, entry, onOpenChange }: CaptureDialogProps) {
  useFollowPages(pages);
  const camera = useCamera();
  const video = useRef<HTMLVideoElement | null>(null);
  const upload = useRef<HTMLInputElement | null>(null);
  const reselect = useRef<HTMLInputElement | null>(null);
  const cameraButton = useRef<HTMLButtonElement | null>(null);
  const uploadButton = useRef<HTMLButtonElement | null>(null);
  const [retake, setRetake] = useState<PageEntry | null>(null);
  // The staged import whose original the student is choosing again.
  const reselecting = useRef<StagedImport | null>(null);
  const selected = pages.selected;
  const stream = camera.stream;
  const extraction = useExtractionChoice(pages, open);

  useEffect(() => {
    if (!open) {
      camera.stop();
      setRetake(null);
    }
  }, [open, camera]);

  useEffect(() => {
    if (stream && video.current) void camera.attach(video.current);
  }, [stream, camera]);

  const importFiles = async (files: File[], origin: ImportOrigin) => {
    const target = retake;
    await pages.addFiles(files, origin, retakeOf(target));
    if (target && !pages.pending.some((entry) => entry.retake?.pageId === target.pageId && entry.error !== null)) setRetake(null);
  };

  const capture = async () => {
    if (!video.current) return;
    let file: File;
    try {
      file = await captureFrame(video.current, new Date());
    } catch (failure) {
      pages.setNotice(errorText(failure));
      return;
    }
    await importFiles([file], 'camera');
  };

  const close = async () => {
    try {
      await pages.flush();
    } catch (failure) {
      pages.setNotice(errorText(failure));
      return;
    }
    onOpenChange(false);
  };

  const eyebrow = retake ? words.replaceThisPage : stream ? words.throughTheCamera : selected ? words.yourOriginal : words.placeToBegin;
  const status = pages.importing ? words.savingOriginal : retake ? words.replacementPending : words.originalsStay;

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (next ? onOpenChange(true) : void close())}
      title={words.title}
      description={words.description}
      wide
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        (entry === 'camera' ? cameraButton : uploadButton).current?.focus();
      }}
      footer={
        <>
          <div className="capture-extraction">
            <span>{pageReadingWords.footerCount(extraction.checked.length, requestCount(extraction.checked, pages.entries))}</span>
            <span className="muted">{pageReadingWords.footerNote}</span>
            <ExtractionLine pages={pages} />
          </div>
          <Button variant="outline" onClick={() => void close()}>
            {words.returnToNotebook}
          </Button>
          <Button busy={pages.job !== null} disabled={extraction.checked.length === 0} onClick={() => void pages.extract(extraction.checked, false)}>
            {pageReadingWords.extractPages}
          </Button>
        </>
      }
    >
      <div className="capture-dialog-body">
        <section className="capture-preview">
          <p className="nb-eyebrow">{eyebrow}</p>
          {stream ? (
            <video ref={video} aria-label={words.cameraPreview} muted playsInline />
          ) : selected ? (
            <PagePicture notebookId={pages.notebookId} asset={selected.preview} alt={selected.name} />
          ) : null}
        </section>
        <div className="capture-controls">
          {stream ? (
            <>
              <Button onClick={() => void capture()} busy={pages.importing}>
                {retake ? words.captureReplacement : words.capturePage}
              </Button>
              <Button ref={cameraButton} variant="outline" onClick={() => camera.stop()}>
                {words.stopCamera}
              </Button>
              {camera.devices.length > 1 ? (
                <label className="field">
                  <span>{words.cameraDevice}</span>
                  <select value={camera.deviceId ?? ''} onChange={(event) => void camera.start(event.target.value || null)}>
                    <option value="">{words.defaultCamera}</option>
                    {camera.devices.map((device) => (
                      <option key={device.id} value={device.id}>
                        {device.label}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
            </>
          ) : (
            <Button ref={cameraButton} variant="outline" onClick={() => void camera.start()}>
              {words.useCamera}
            </Button>
          )}
          <Button ref={uploadButton} variant="outline" onClick={() => upload.current?.click()}>
            {retake ? words.uploadReplacement : words.uploadImages}
          </Button>
          <input
            ref={upload}
            type="file"
            accept={ACCEPT}
            multiple={!retake}
            hidden
            data-testid="upload-images"
            onChange={(event) => {
              const files = [...(event.target.files ?? [])];
              event.target.value = '';
              if (files.length > 0) void importFiles(files, 'upload');
            }}
          />
          <input
            ref={reselect}
            type="file"
            accept={ACCEPT}
            hidden
            data-testid="reselect-original"
            onChange={(event) => {
              const file = event.target.files?.[0];
              const staged = reselecting.current;
              event.target.value = '';
              reselecting.current = null;
              if (!file || !staged) return;
              const target = staged.retakePageId && staged.basePageVersionId ? { pageId: staged.retakePageId, pageVersionId: staged.basePageVersionId } : null;
              void pages.addFiles([file], staged.origin, target, staged.importId);
            }}
          />
          {selected ? (
            <>
              <Button variant="ghost" onClick={() => void pages.rotate(selected)}>
                {words.rotate}
              </Button>
              {retake ? (
                <Button variant="ghost" onClick={() => setRetake(null)}>
                  {words.keepCurrentPage}
                </Button>
              ) : (
                <Button variant="ghost" onClick={() => setRetake(selected)}>
                  {words.retake}
                </Button>
              )}
            </>
          ) : null}
        </div>
        {camera.failure ? (
          <p className="capture-status" role="alert">
            {camera.failure}
          </p>
        ) : null}
        <p className="capture-status" role="status">
          {status}
        </p>
        {pages.notice ? <p className="page-notice">{pages.notice}</p> : null}
        <PageTray pages={pages} extraction={extraction} />
        <StagedImports
          pages={pages}
          onReselect={(staged) => {
            reselecting.current = staged;
            reselect.current?.click();
          }}
        />
      </div>
    </Dialog>
  );
}
