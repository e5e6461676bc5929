// The write screen by hand: the strip on a narrow layout, the ruled sheet on
// a wide one. A wide page opened here that was written by hand is shown as
// the page, which holds the sheet.
import { useEffect } from 'react';
import { useShell } from '../../shell';
import type { WritePlace } from '../../place';
import { Button } from '../../../ui/button';
import words from '../../../texts/corrector-words';
import { useWrittenPage, writePlace } from '../written-page';
import { HandStrip } from './HandStrip';
import { RuledSheet } from './RuledSheet';
import { HandHead } from './HandHead';
import { writtenByHand } from './PageSheet';

export function HandForm() {
  const shell = useShell();
  const place = shell.place as WritePlace;
  const written = useWrittenPage(shell);
  // A page opened here that was written by hand holds the sheet itself; a
  // typed page goes on by hand here. Only the page as opened decides: rows
  // kept on this sheet leave the student writing where the pen was, even
  // when the first of them makes the page.
  const notebookId = written.page.notebookId;
  const opened = written.openedMarking;
  const toPage = shell.wide && notebookId !== null && opened !== null && writtenByHand(opened);
  useEffect(() => {
    if (toPage && notebookId !== null) shell.go_to({ screen: 'page', notebookId }, true);
  }, [toPage, notebookId, shell]);
  if (toPage || (shell.wide && written.opening)) return null;
  if (!shell.wide) return <HandStrip written={written} />;

  const w = words.handWords;
  const { page } = written;
  const keyboard = () => {
    shell.go_to(writePlace({ ...place, way: undefined }, page.notebookId), true);
  };
  return (
    <section className="cx-screen cx-write cx-write-sheet cx-hand" aria-busy={written.opening}>
      <HandHead page={page} practice={place.practice} keepsSpace />
      <RuledSheet
        page={page}
        onSaved={(removed) => (removed ? shell.go_to(writePlace(place, null), true) : written.kept())}
      />
      <div className="cx-sheet-actions">
        <Button variant="secondary" onClick={keyboard}>
          {w.keyboard}
        </Button>
      </div>
    </section>
  );
}
