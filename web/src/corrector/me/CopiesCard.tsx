// Me's copies card: how many pages a copy would hold, when the last one was
// kept and what was written since, and the ways to save or restore a copy.
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import words, { pagesAreInAccount } from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { usePageSummaries, useShell } from '../shell';
import { copySizesOf, type CopySizes } from './copy-answers';
import { setCopyToRestore } from './copy-source';
import { CopySheet } from './CopySheet';

const MS_PER_SECOND = 1000;

function writtenSince(updatedAt: readonly string[], lastMadeSeconds: number): number {
  const after = lastMadeSeconds * MS_PER_SECOND;
  return updatedAt.filter((stamp) => Date.parse(stamp) > after).length;
}

export interface CopiesCardProps {
  openAtOnce?: boolean;
  // Told when the sheet closes, kept or not.
  onSheetClosed?(): void;
}

export function CopiesCard({ openAtOnce = false, onSheetClosed }: CopiesCardProps) {
  const shell = useShell();
  const pages = usePageSummaries();
  const w = words.copiesWords;
  const device = words.deviceWords.device;
  const [sizes, setSizes] = useState<CopySizes | null>(null);
  const [sizesFailed, setSizesFailed] = useState(false);
  const [asked, setAsked] = useState(0);
  const [sheetOpen, setSheetOpen] = useState(openAtOnce);
  const [keptNote, setKeptNote] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const pageCount = pages?.length ?? null;

  // Asked when shown, when the number of pages changes and after a copy was kept.
  useEffect(() => {
    let alive = true;
    shell.invoke('copy_sizes').then(
      (answer) => {
        if (!alive) return;
        const read = copySizesOf(answer);
        setSizes(read);
        setSizesFailed(read === null);
      },
      () => alive && setSizesFailed(true),
    );
    return () => {
      alive = false;
    };
  }, [shell.invoke, pageCount, asked]);

  const count = sizes?.pages ?? pageCount ?? 0;
  const inAccount = pagesAreInAccount();
  const countText =
    count === 0
      ? inAccount
        ? w.noPagesInAccount
        : w.noPagesOn(device)
      : inAccount
        ? w.pagesInAccount(count)
        : w.pagesOnlyOn(count, device);

  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    setCopyToRestore({ kind: 'file', file });
    shell.go_to({ screen: 'restore' });
  };

  const lastMade = sizes?.lastMade ?? null;
  return (
    <section className="cx-card cx-copies" aria-label={w.yourPages}>
      <h2 className="cx-part-title">{w.yourPages}</h2>
      <p className="cx-copies-count">{countText}</p>
      {count > 0 && sizes ? (
        <dl className="cx-copies-facts">
          <dt>{w.lastCopy}</dt>
          <dd>{lastMade === null ? w.noneYet : words.dateOf(lastMade * MS_PER_SECOND)}</dd>
          {lastMade !== null && pages ? (
            <>
              <dt>{w.writtenSince}</dt>
              <dd>{((n) => (n === 0 ? w.none : String(n)))(writtenSince(pages.map((page) => page.updatedAt), lastMade))}</dd>
            </>
          ) : null}
        </dl>
      ) : null}
      {sizesFailed ? <p className="cx-copies-failed">{w.sizesFailed}</p> : null}
      {keptNote ? (
        <p className="cx-copies-kept" role="status">
          {w.keptNote}
        </p>
      ) : null}
      <div className="cx-copies-actions">
        {count > 0 ? (
          <Button
            onClick={() => {
              setKeptNote(false);
              setSheetOpen(true);
            }}
          >
            {w.saveCopy}
          </Button>
        ) : null}
        <Button variant="secondary" onClick={() => chooser.current?.click()}>
          {w.restoreCopy}
        </Button>
        <input ref={chooser} type="file" accept=".kelvra" hidden onChange={chosen} data-testid="copy-file" />
      </div>
      <CopySheet
        open={sheetOpen}
        sizes={sizes}
        onClose={() => {
          setSheetOpen(false);
          onSheetClosed?.();
        }}
        onKept={() => {
          setSheetOpen(false);
          onSheetClosed?.();
          setKeptNote(true);
          setAsked((n) => n + 1);
        }}
      />
    </section>
  );
}
