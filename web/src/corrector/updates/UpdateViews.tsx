// What the interface shows of a newer version: the side column's section,
// the folded rail's button, and the two dialogs the root keeps above every
// screen (the notes with the stage's action, and the installer's sheet).
import { useSyncExternalStore, type ReactNode } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { UpdateIcon } from '../shell/icons';
import { downloadPercent, noteParagraphs, shownVersion, stageDisplay, updateDisplay, type UpdateDisplay } from './update-state';
import type { Updates, UpdateView } from './updates';
import './updates.css';

export function useUpdates(updates: Updates): UpdateView {
  return useSyncExternalStore(
    (notify) => updates.subscribe(notify),
    () => updates.state,
  );
}

interface StageParts {
  title: string;
  line: string | null;
  progress: boolean;
  action: { label: string; run: () => void } | null;
}

// One stage's title, line and action, as the section and the dialog show them.
function stageParts(display: UpdateDisplay, view: UpdateView, updates: Updates): StageParts {
  const w = words.updateWords;
  const version = shownVersion(view);
  switch (display) {
    case 'found':
      return { title: w.newVersion(version), line: null, progress: false, action: { label: w.update, run: () => void updates.fetch() } };
    case 'fetching':
      return { title: w.downloading(version), line: w.keepWorking(downloadPercent(view.status)), progress: true, action: null };
    case 'ready':
      return {
        title: w.ready(version),
        line: w.installedOnRestart,
        progress: false,
        action: { label: w.restartAndUpdate, run: () => void updates.apply() },
      };
    case 'notPassed':
      return { title: w.notInstalled(version), line: w.notPassed, progress: false, action: null };
    case 'notInstalled':
      return { title: w.couldNotInstall(version), line: w.closeAndOpen, progress: false, action: null };
    case 'notDownloaded':
      return {
        title: w.couldNotDownload(version),
        line: w.tryLater,
        progress: false,
        action: { label: w.tryAgain, run: () => void updates.fetch() },
      };
  }
}

function DownloadProgress({ view }: { view: UpdateView }) {
  const percent = downloadPercent(view.status);
  const label = words.updateWords.downloading(shownVersion(view));
  // Without a known size the bar moves without saying how far.
  return percent === null ? (
    <progress className="cx-update-progress" aria-label={label} />
  ) : (
    <progress className="cx-update-progress" aria-label={label} max={100} value={percent} />
  );
}

// The side column's section, for an offer the program puts in place itself.
export function UpdateSection({ updates }: { updates: Updates }) {
  const view = useUpdates(updates);
  const display = updateDisplay(view);
  if (display === null) return null;
  const parts = stageParts(display, view, updates);
  const hasNotes = view.offer !== null && view.offer.notes !== '';
  return (
    <section className="cx-update" aria-label={parts.title}>
      <p className="cx-update-title">{parts.title}</p>
      {parts.progress ? <DownloadProgress view={view} /> : null}
      {parts.line !== null ? <p className="cx-update-line">{parts.line}</p> : null}
      {display === 'found' && hasNotes ? (
        <Button variant="ghost" size="sm" onClick={() => updates.open('whatsNew')}>
          {words.updateWords.whatsNew}
        </Button>
      ) : null}
      {parts.action !== null ? (
        <Button size="sm" busy={view.applying} onClick={parts.action.run}>
          {parts.action.label}
        </Button>
      ) : null}
    </section>
  );
}

// The folded rail's button: the notes with the stage's action.
export function UpdateRailButton({ updates }: { updates: Updates }) {
  const view = useUpdates(updates);
  if (updateDisplay(view) === null) return null;
  const label = words.updateWords.newVersionButton(shownVersion(view));
  return (
    <button type="button" className="cx-side-item cx-update-rail" aria-label={label} title={label} onClick={() => updates.open('whatsNew')}>
      <UpdateIcon />
    </button>
  );
}

function Notes({ notes }: { notes: string }) {
  return (
    <>
      {noteParagraphs(notes).map((paragraph, i) => (
        <p key={i} className="cx-update-notes">
          {paragraph}
        </p>
      ))}
    </>
  );
}

// The dialog the root keeps: whichever one the update state has open.
export function UpdateDialogs({ updates }: { updates: Updates }) {
  const view = useUpdates(updates);
  if (view.offer === null) return null;
  return view.offer.how === 'installer' ? <InstallerSheet updates={updates} view={view} /> : <WhatsNew updates={updates} view={view} />;
}

function WhatsNew({ updates, view }: { updates: Updates; view: UpdateView }) {
  const w = words.updateWords;
  const offer = view.offer!;
  const display = stageDisplay(view.status);
  const parts = display === null ? null : stageParts(display, view, updates);
  const size = offer.size === null ? null : words.megabytes(offer.size);
  const footer: ReactNode = (
    <>
      <Button variant="ghost" onClick={() => updates.open(null)}>
        {w.later}
      </Button>
      {parts?.action ? (
        <Button busy={view.applying} onClick={parts.action.run}>
          {parts.action.label}
        </Button>
      ) : null}
    </>
  );
  return (
    <Dialog
      open={view.dialog === 'whatsNew'}
      onOpenChange={(open) => updates.open(open ? 'whatsNew' : null)}
      title={w.whatsNewIn(offer.version)}
      className="cx-update-dialog"
      footer={footer}
    >
      <p className="cx-update-version">{w.versionLine(offer.version, size)}</p>
      <Notes notes={offer.notes} />
      <p className="cx-update-stay">{w.pagesStay}</p>
      {parts !== null && display !== 'found' ? (
        <div className="cx-update-stage" role="status">
          <p className="cx-update-title">{parts.title}</p>
          {parts.progress ? <DownloadProgress view={view} /> : null}
          {parts.line !== null ? <p className="cx-update-line">{parts.line}</p> : null}
        </div>
      ) : null}
    </Dialog>
  );
}

// A version the system's installer puts in place: downloaded, waited for,
// then handed over.
function InstallerSheet({ updates, view }: { updates: Updates; view: UpdateView }) {
  const w = words.updateWords;
  const offer = view.offer!;
  const stage = view.status.stage;
  const fetching = stage === 'fetching';
  const label = stage === 'ready' ? w.install : stage === 'failed' ? w.tryAgain : w.installWhenDone;
  const failure = stage === 'failed' ? stageParts(stageDisplay(view.status)!, view, updates) : null;
  return (
    <Dialog
      open={view.dialog === 'installer'}
      onOpenChange={(open) => updates.open(open ? 'installer' : null)}
      title={w.installerTitle}
      className="cx-update-dialog"
      footer={
        <>
          <Button variant="ghost" onClick={() => updates.open(null)}>
            {w.later}
          </Button>
          <Button busy={fetching || view.applying} onClick={() => void updates.installWhenDone()}>
            {label}
          </Button>
        </>
      }
    >
      <p className="cx-update-version">{w.versionLine(offer.version, offer.size === null ? null : words.megabytes(offer.size))}</p>
      <Notes notes={offer.notes} />
      <p className="cx-update-stay">{w.pagesStay}</p>
      <div className="cx-update-stage" role="status">
        {fetching ? (
          <>
            <p className="cx-update-title">{w.downloading(shownVersion(view))}</p>
            <DownloadProgress view={view} />
          </>
        ) : null}
        {failure !== null ? <p className="cx-update-title">{failure.title}</p> : null}
        {view.handedOver !== null ? <p className="cx-update-line">{view.handedOver === 'allow' ? w.allow : w.handed}</p> : null}
      </div>
    </Dialog>
  );
}
