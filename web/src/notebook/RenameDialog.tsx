// The rename dialog of a notebook, with the way to export it.
import { useEffect, useState } from 'react';
import { Dialog } from '../frame/Dialog';
import { notebookAppWords as words } from '../texts/notebook-words';
import { Button } from '../ui/button';

export const NOTEBOOK_TITLE_MAX = 200;

export function RenameDialog({
  open,
  title,
  onOpenChange,
  onSave,
  onExport,
}: {
  open: boolean;
  title: string;
  onOpenChange: (open: boolean) => void;
  onSave: (title: string) => Promise<boolean>;
  onExport: () => void;
}) {
  const [name, setName] = useState(title);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) setName(title);
  }, [open, title]);
  const trimmed = name.trim();
  const save = async () => {
    if (trimmed === '' || saving) return;
    setSaving(true);
    try {
      if (await onSave(trimmed)) onOpenChange(false);
    } finally {
      setSaving(false);
    }
  };
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={words.renameTitle}
      description={words.renameDescription}
      footer={
        <>
          <Button variant="ghost" onClick={onExport}>
            {words.exportThisNotebook}
          </Button>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            {words.keepExploring}
          </Button>
          <Button type="submit" form="rename-form" busy={saving} disabled={trimmed === ''}>
            {words.saveName}
          </Button>
        </>
      }
    >
      <form
        id="rename-form"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <label className="field">
          <span>{words.nameYourInvestigation}</span>
          <input type="text" maxLength={NOTEBOOK_TITLE_MAX} value={name} onChange={(event) => setName(event.target.value)} />
        </label>
      </form>
    </Dialog>
  );
}
