// Asks before a page is deleted, and stays open (and cannot be closed) while
// the deletion runs; a deleted page is left for the list of the pages.
import { useState } from 'react';
import { Dialog } from '../../../frame/Dialog';
import words from '../../../texts/corrector-words';
import { Button } from '../../../ui/button';
import type { Destination, PagePlace } from '../../place';
import { useShell, type CorrectorShell } from '../../shell';
import { isPageScreen } from '../../shell/screen-choice';
import { announce } from '../../shell/announcer';
import { deletePage, type DeletionFailure } from './delete-page';
import './deletion.css';

export interface DeletePageDialogProps {
  notebookId: string;
  // A photographed page (else a written one): the texts say what leaves.
  photographed: boolean;
  open: boolean;
  onOpenChange(open: boolean): void;
  // A screen that holds the page open deletes it through what it holds, so
  // that it knows the page is gone; else the store deletes it.
  remove?: () => Promise<DeletionFailure | null>;
}

// A deleted page is left for the list of the pages, in its place: going
// back could land on the deleted page again, or on the screen it was written
// on. Wide, the pane beside the list shows the first page still listed; a
// page opened from a filtered list goes back to that list.
export function leaveDeletedPage(shell: Pick<CorrectorShell, 'place' | 'go_to'>): void {
  const { place } = shell;
  const list: Destination = { screen: 'notebook' };
  if (isPageScreen(place.screen)) {
    const { filter, listTheme } = place as PagePlace;
    if (filter && filter !== 'all') list.filter = filter;
    if (listTheme) list.theme = listTheme;
  }
  shell.go_to(list, true);
}

export function DeletePageDialog({ notebookId, photographed, open, onOpenChange, remove }: DeletePageDialogProps) {
  const shell = useShell();
  const w = words.pageWords.deletion;
  const [deleting, setDeleting] = useState(false);
  const [failure, setFailure] = useState<DeletionFailure | null>(null);

  const change = (next: boolean) => {
    if (deleting) return;
    if (!next) setFailure(null);
    onOpenChange(next);
  };

  const confirm = async () => {
    setDeleting(true);
    setFailure(null);
    const failed = await (remove ? remove() : deletePage(shell.invoke, shell.pageIndex, notebookId));
    setDeleting(false);
    if (failed) {
      setFailure(failed);
      return;
    }
    onOpenChange(false);
    announce(w.deleted);
    leaveDeletedPage(shell);
  };

  const description = photographed
    ? [w.photographed, shell.phone ? w.phoneCopyStays : w.fileStays, w.cannotUndo].join(' ')
    : w.written;

  return (
    <Dialog
      open={open}
      onOpenChange={change}
      title={w.title}
      description={description}
      className="cx-delete-dialog"
      footer={
        <>
          <Button variant="secondary" onClick={() => change(false)} disabled={deleting}>
            {w.cancel}
          </Button>
          <Button className="cx-delete-confirm" onClick={() => void confirm()} busy={deleting} aria-busy={deleting}>
            {w.confirm}
          </Button>
        </>
      }
    >
      {failure ? (
        <p className="cx-delete-failure" role="alert">
          {failure === 'busy' ? w.busy : w.failed}
        </p>
      ) : null}
    </Dialog>
  );
}
