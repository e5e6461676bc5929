// The sheet open beside the reader's text, and the note shown when the
// sheet's panel is turned on with no sheet in it. A sheet opened in the
// wide layout turns its panel on.
import { useCallback, useState } from 'react';
import type { SheetTarget } from '../sheet/sheet-model';
import type { SheetWay } from '../sheet/Sheet';
import type { OpenSheet } from './ChapterText';
import type { BookPanels } from './panels';

export function useOpenSheet(wide: boolean, changePanels: (change: (panels: BookPanels) => BookPanels) => void) {
  const [openSheet, setOpenSheet] = useState<OpenSheet | null>(null);
  const [sheetNote, setSheetNote] = useState(false);
  const openTarget = useCallback(
    (target: SheetTarget, under?: string, way?: SheetWay) => {
      setOpenSheet((now) => ({ target, under: under ?? now?.under ?? '', ...(way ? { way } : {}) }));
      setSheetNote(false);
      if (wide) changePanels((current) => (current.folha && !current.limpo ? current : { ...current, folha: true, limpo: false }));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [wide],
  );
  const toggleSheet = () => {
    if (openSheet === null) setSheetNote((shown) => !shown);
    changePanels((current) => ({ ...current, folha: !current.folha, limpo: false }));
  };
  return { openSheet, openTarget, sheetNote, setSheetNote, toggleSheet };
}
