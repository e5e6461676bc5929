// The sheet that makes a copy: the two choices with their sizes, then making,
// handing the file to the shell's save dialog and recording that it was kept.
// While the copy is made the choice is fixed and the sheet cannot be closed.
import { useEffect, useRef, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { newUuid } from '../../bridge/ids';
import { localDay } from '../../bridge/local-day';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useShell } from '../shell';
import { madeCopyOf, type CopySizes } from './copy-answers';
import { copySizeText } from './sizes';

type Stage = { kind: 'choosing'; problem: 'makeFailed' | 'notSaved' | null } | { kind: 'making'; id: string } | { kind: 'handing' };

const CANCELED = 'copy_canceled';

const codeOf = (failure: unknown) =>
  typeof failure === 'object' && failure !== null ? (failure as { code?: unknown }).code : undefined;

export interface CopySheetProps {
  open: boolean;
  sizes: CopySizes | null;
  onClose(): void;
  onKept(): void;
  now?: () => Date;
}

export function CopySheet({ open, sizes, onClose, onKept, now = () => new Date() }: CopySheetProps) {
  const { invoke } = useShell();
  const w = words.copiesWords;
  const where = words.deviceWords.pagesPlace;
  const [withPhotographs, setWithPhotographs] = useState(true);
  const [stage, setStage] = useState<Stage>({ kind: 'choosing', problem: null });
  const stopped = useRef<string | null>(null);
  const busy = stage.kind !== 'choosing';
  // "Stop" takes the place of the pressed "Save in…" while the copy is made,
  // and "Save in…" comes back when it ends: the focus goes with them, rather
  // than staying on the sheet itself. A copy kept closes the sheet, which
  // gives the focus back to what opened it.
  const stopButton = useRef<HTMLButtonElement>(null);
  const saveButton = useRef<HTMLButtonElement>(null);
  const started = useRef(false);
  useEffect(() => {
    if (!open) started.current = false;
    else if (stage.kind === 'making') stopButton.current?.focus();
    else if (stage.kind === 'choosing' && started.current) saveButton.current?.focus();
  }, [stage.kind, open]);

  const close = () => {
    if (busy) return;
    setStage({ kind: 'choosing', problem: null });
    onClose();
  };

  const make = async () => {
    const id = newUuid();
    stopped.current = null;
    started.current = true;
    setStage({ kind: 'making', id });
    let made;
    try {
      made = madeCopyOf(await invoke('copy_make', { withPhotographs, day: localDay(now()), id }));
    } catch (failure) {
      setStage({ kind: 'choosing', problem: codeOf(failure) === CANCELED || stopped.current === id ? null : 'makeFailed' });
      return;
    }
    // A copy that finished as it was stopped is not handed.
    if (stopped.current === id) return setStage({ kind: 'choosing', problem: null });
    if (!made) return setStage({ kind: 'choosing', problem: 'makeFailed' });
    setStage({ kind: 'handing' });
    try {
      const handed = await invoke('copy_hand', { path: made.path, name: made.name });
      if (handed?.kept !== true) return setStage({ kind: 'choosing', problem: null });
      await invoke('copy_kept', { made: made.made, pages: made.pages, path: made.path });
    } catch {
      return setStage({ kind: 'choosing', problem: 'notSaved' });
    }
    setStage({ kind: 'choosing', problem: null });
    onKept();
  };

  const stop = () => {
    if (stage.kind !== 'making') return;
    stopped.current = stage.id;
    void invoke('copy_cancel', { id: stage.id }).catch(() => {});
  };

  const choice = (value: boolean, title: string, hint: string, bytes: number | undefined) => (
    <label className={`cx-copy-choice${withPhotographs === value ? ' cx-copy-choice-on' : ''}`}>
      <input
        type="radio"
        name="cx-copy-photographs"
        checked={withPhotographs === value}
        disabled={busy}
        onChange={() => setWithPhotographs(value)}
      />
      <span className="cx-copy-choice-body">
        <span className="cx-copy-choice-title">{title}</span>
        <span className="cx-copy-choice-hint">{hint}</span>
      </span>
      {bytes !== undefined ? <span className="cx-copy-size">{copySizeText(bytes)}</span> : null}
    </label>
  );

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (next ? undefined : close())}
      title={w.saveCopy}
      description={w.sheetLead}
      className="cx-copy-sheet"
      footer={
        busy ? (
          <>
            <span className="cx-spinner" aria-hidden="true" />
            <span className="cx-copy-making" role="status">
              {w.making}
            </span>
            {stage.kind === 'making' ? (
              <Button ref={stopButton} variant="secondary" onClick={stop}>
                {w.stop}
              </Button>
            ) : null}
          </>
        ) : (
          <>
            <Button variant="secondary" onClick={close}>
              {w.cancel}
            </Button>
            <Button ref={saveButton} onClick={() => void make()}>
              {w.saveIn}
            </Button>
          </>
        )
      }
    >
      <div className="cx-copy-choices" role="radiogroup" aria-label={w.saveCopy}>
        {choice(true, w.withPhotographs, w.withHint(where), sizes?.withPhotographs)}
        {choice(false, w.withoutPhotographs, w.withoutHint, sizes?.withoutPhotographs)}
      </div>
      {stage.kind === 'choosing' && stage.problem !== null ? (
        <p className="cx-copy-problem" role="alert">
          {stage.problem === 'makeFailed' ? w.makeFailed : w.notSaved}
        </p>
      ) : null}
    </Dialog>
  );
}
