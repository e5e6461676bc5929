// The sheet's photograph: the working photographed or chosen, kept and read
// as a page, its lines put in place of the sheet's. While it runs the step
// shows; a failure leaves the lines as they were and says why.
import { useEffect, useRef, useState } from 'react';
import type { NotationRow } from '../../notation';
import words from '../../texts/corrector-words';
import { LOCALES, currentLocale, notationOf } from '../../texts/locales';
import { PhotographButton } from '../home/Taking';
import { pageTitle } from '../pages/keeping';
import { useUnreadNote } from '../pages/PageHost';
import { browserImages } from '../pages/preparation';
import { originOf } from '../pages/taking';
import { useShell } from '../shell';
import { readPhotograph, type PhotoFailure, type PhotoStage } from './sheet-photo';
import '../pages/page-host.css';

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function SheetPhoto({ shown, onLines }: { shown: NotationRow; onLines(lines: string[]): void }) {
  const shell = useShell();
  const [stage, setStage] = useState<PhotoStage | null>(null);
  const [failure, setFailure] = useState<PhotoFailure | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const read = async (file: File) => {
    setFailure(null);
    setStage({ stage: 'keeping', progress: 0 });
    const locale = currentLocale();
    const outcome = await readPhotograph(
      {
        file,
        origin: originOf('camera', shell.desktop),
        title: () => pageTitle(LOCALES[locale].language, new Date()),
        notation: notationOf(locale),
      },
      {
        platform: browserImages,
        invoke: shell.invoke,
        now: () => performance.now(),
        sleep,
        invalidatePages: () => shell.pageIndex.invalidate(),
      },
      shown,
      (next) => live.current && setStage(next),
    );
    // The lines are the book's: they are kept even when the sheet has closed.
    if (outcome.ok) onLines(outcome.lines);
    if (!live.current) return;
    setStage(null);
    setFailure(outcome.ok ? null : outcome.failure);
  };

  const home = words.homeWords;
  return (
    <div className="sh-photo" data-sheet-photo={stage?.stage ?? (failure ? 'failed' : 'ready')}>
      <p className="sh-small">{words.sheetWords.photographReplaces}</p>
      <PhotographButton source="camera" variant="secondary" busy={stage !== null} onFile={(file) => void read(file)}>
        {shell.desktop ? home.choosePhotograph : home.photographNotebook}
      </PhotographButton>
      {stage ? <PhotoProgress stage={stage} /> : null}
      {failure ? <PhotoFailureNote failure={failure} /> : null}
    </div>
  );
}

function PhotoProgress({ stage }: { stage: PhotoStage }) {
  const reading = words.pageWords.reading;
  if (stage.stage === 'keeping') {
    const label = words.homeWords.savingPhotograph;
    return (
      <div className="sh-photo-stage" aria-busy="true">
        <p role="status">{label}</p>
        <progress className="cx-progress" max={1} value={Math.min(1, Math.max(0, stage.progress))} aria-label={label} />
      </div>
    );
  }
  const label = stage.stage === 'checking' ? reading.checking : reading.reading;
  return (
    <div className="sh-photo-stage" aria-busy="true">
      <p role="status">{label}</p>
      <div className="cx-progress cx-progress-indeterminate" role="progressbar" aria-label={reading.title} />
    </div>
  );
}

function PhotoFailureNote({ failure }: { failure: PhotoFailure }) {
  const note = useUnreadNote(failure.kind === 'unread' ? failure.reason : 'never');
  const sentences =
    failure.kind === 'keeping'
      ? [words.homeWords.notSaved, words.keepError(failure.error === 'image' ? { code: 'image_invalid' } : null)]
      : note.length > 0
        ? note
        : [words.pageWords.unread.title];
  return (
    <div className="sh-photo-failed" role="alert">
      {sentences.map((sentence) => (
        <p key={sentence}>{sentence}</p>
      ))}
    </div>
  );
}
