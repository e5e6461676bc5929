// Restoring a copy: the chosen file is sent and read, the screen says what
// restoring would bring in, and restoring joins the pages and what was
// learned. A refused copy changes nothing and says why.
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useShell } from '../shell';
import { copyReadingOf, isRefusal, restoredCopyOf, type CopyReading, type CopyRefusal } from './copy-answers';
import { copyToRestore, setCopyToRestore, type CopySource } from './copy-source';
import { signOut } from './AccountSection';
import { joinLearntIntoStorage } from './learnt';
import { sendCopyFile } from './receive';
import './me.css';

type Stage =
  | { kind: 'sending'; percent: number }
  | { kind: 'read'; id: string; reading: CopyReading }
  | { kind: 'refused'; refusal: CopyRefusal }
  | { kind: 'failed' }
  | { kind: 'restoring' }
  | { kind: 'done'; entered: number; total: number; kept: number; lessons: number };

const MS_PER_SECOND = 1000;
const two = (n: number) => String(n).padStart(2, '0');

function madeAt(seconds: number): string {
  const date = new Date(seconds * MS_PER_SECOND);
  return `${words.dateOf(date)}, ${two(date.getHours())}:${two(date.getMinutes())}`;
}

const nameOf = (source: CopySource) => (source.kind === 'file' ? source.file.name : source.name);

export function RestoreScreen() {
  const shell = useShell();
  const { invoke, pageIndex, go_back, go_to } = shell;
  const w = words.copiesWords;
  const where = words.deviceWords.pagesPlace;
  const [source, setSource] = useState<CopySource | null>(copyToRestore);
  const [stage, setStage] = useState<Stage>({ kind: 'sending', percent: 0 });
  const mounted = useRef(false);
  const started = useRef<CopySource | null>(null);
  const chooser = useRef<HTMLInputElement>(null);

  const show = useCallback((next: Stage) => {
    if (mounted.current) setStage(next);
  }, []);

  const read = useCallback(
    async (from: CopySource) => {
      show({ kind: 'sending', percent: 0 });
      try {
        let id: string;
        if (from.kind === 'opened') id = from.id;
        else {
          const received = await sendCopyFile(from.file, invoke, (percent) => show({ kind: 'sending', percent }));
          if (!('id' in received)) return show({ kind: 'refused', refusal: received });
          id = received.id;
        }
        const reading = copyReadingOf(await invoke('copy_read', { id }));
        if (reading === null) return show({ kind: 'failed' });
        show(isRefusal(reading) ? { kind: 'refused', refusal: reading } : { kind: 'read', id, reading });
      } catch {
        show({ kind: 'failed' });
      }
    },
    [invoke, show],
  );

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Without a copy to read there is nothing here: back at once.
  useEffect(() => {
    if (source === null) {
      if (started.current !== null || !mounted.current) return;
      started.current = { kind: 'opened', id: '', name: '' };
      go_back();
      return;
    }
    if (started.current === source) return;
    started.current = source;
    void read(source);
  }, [source, read, go_back]);

  const restore = async (id: string) => {
    show({ kind: 'restoring' });
    try {
      const restored = restoredCopyOf(await invoke('copy_restore', { id }));
      if (restored === null) return show({ kind: 'failed' });
      if (isRefusal(restored)) return show({ kind: 'refused', refusal: restored });
      const lessons = joinLearntIntoStorage(restored.learnt, restored.enteredIds);
      pageIndex.invalidate();
      setCopyToRestore(null);
      show({ kind: 'done', entered: restored.entered, total: restored.total, kept: restored.kept, lessons });
    } catch {
      show({ kind: 'failed' });
    }
  };

  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const next: CopySource = { kind: 'file', file };
    setCopyToRestore(next);
    setSource(next);
  };

  const another = (
    <>
      <Button variant="secondary" onClick={() => chooser.current?.click()}>
        {w.another}
      </Button>
      <input ref={chooser} type="file" accept=".kelvra" hidden onChange={chosen} data-testid="copy-file" />
    </>
  );

  if (source === null) return null;

  const body = (() => {
    switch (stage.kind) {
      case 'sending':
        return (
          <div className="cx-restore-wait" role="status">
            <span className="cx-spinner" aria-hidden="true" />
            <span>
              {w.reading}
              {stage.percent > 0 && stage.percent < 100 ? ` ${stage.percent}%` : ''}
            </span>
          </div>
        );
      case 'restoring':
        return (
          <div className="cx-restore-wait" role="status">
            <span className="cx-spinner" aria-hidden="true" />
            <span>{w.restoring}</span>
          </div>
        );
      case 'read': {
        const { reading } = stage;
        return (
          <>
            <p className="cx-restore-name">{nameOf(source)}</p>
            <p className="cx-restore-made">{w.madeOn(madeAt(reading.made), where)}</p>
            <dl className="cx-copies-facts">
              <dt>{w.pagesInCopy}</dt>
              <dd>{reading.pages}</dd>
            </dl>
            <ul className="cx-restore-list">
              {reading.missing > 0 ? <li>{`${w.comeIn(reading.missing)} ${w.notHere(reading.missing, where)}`}</li> : null}
              {reading.kept > 0 ? <li>{`${w.alreadyHere(reading.kept)} ${w.stayAsThey(reading.kept)}`}</li> : null}
              <li>{`${w.learned} ${w.learnedJoined}`}</li>
            </ul>
            <p className="cx-restore-adds">
              <strong>{w.onlyAdds}</strong> {w.nothingDeleted(where)}
            </p>
            <div className="cx-copies-actions">
              {reading.missing > 0 ? (
                <Button onClick={() => void restore(stage.id)}>{w.restorePages(reading.missing)}</Button>
              ) : (
                <p className="cx-restore-all">{w.allHere(where)}</p>
              )}
              {another}
            </div>
          </>
        );
      }
      case 'refused': {
        const { refusal } = stage;
        const [title, text] =
          refusal.refused === 'newer'
            ? [w.newerTitle, w.newerText(where)]
            : refusal.refused === 'account'
              ? [w.accountTitle, w.accountText(refusal.shown, where)]
              : [w.brokenTitle, w.brokenText(where)];
        return (
          <div className="cx-restore-refused" role="alert">
            <h2 className="cx-part-title">{title}</h2>
            <p>{text}</p>
            <div className="cx-copies-actions">
              {refusal.refused === 'account' ? (
                <Button onClick={() => void signOut(shell)}>{words.meWords.switchAccount}</Button>
              ) : null}
              {refusal.refused === 'newer' ? (
                <Button onClick={() => void shell.updates.act()}>{words.updateWords.updateKelvra}</Button>
              ) : null}
              {another}
            </div>
          </div>
        );
      }
      case 'failed':
        return (
          <div className="cx-restore-refused" role="alert">
            <p>{w.restoreFailed}</p>
            <div className="cx-copies-actions">{another}</div>
          </div>
        );
      case 'done':
        return (
          <>
            <h2 className="cx-part-title">{w.cameIn(stage.entered)}</h2>
            <p>{w.nowHave(stage.total, where)}</p>
            <ul className="cx-restore-list">
              {stage.kept > 0 ? <li>{w.stayed(stage.kept)}</li> : null}
              {stage.lessons > 0 ? <li>{w.inLearn(stage.lessons)}</li> : null}
              <li>{w.choicesStayed(where)}</li>
            </ul>
            <div className="cx-copies-actions">
              <Button onClick={() => go_to({ screen: 'notebook' })}>{w.seePages}</Button>
              <Button variant="secondary" onClick={() => go_to({ screen: 'me' }, true)}>
                {w.backToMe}
              </Button>
            </div>
          </>
        );
    }
  })();

  return (
    <div className="cx-me cx-restore">
      <header className="cx-head">
        <p className="cx-eyebrow">{w.me}</p>
        <h1 className="cx-title">{w.restoreCopy}</h1>
      </header>
      {body}
    </div>
  );
}
