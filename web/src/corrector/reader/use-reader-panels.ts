// The reader's panels (contents, margin, sheet, their widths) and text-only
// mode. Wide, text-only mode is a member of the panels, stored with them;
// narrow, it is kept apart and not stored. A desk tab starts as text only
// and keeps no layout of its own.
import { useState } from 'react';
import { BOOK_PANEL_DEFAULTS } from '../../storage/disk';
import { readPanels, storePanels, type BookPanels, type PanelName } from './panels';

export function useReaderPanels(bookId: string, inDesk: boolean, wide: boolean) {
  const [panels, setPanels] = useState<BookPanels>(() => (inDesk ? { ...structuredClone(BOOK_PANEL_DEFAULTS), limpo: true } : readPanels(bookId)));
  const [narrowClean, setNarrowClean] = useState(inDesk);
  const limpo = wide ? panels.limpo : narrowClean;
  const changePanels = (change: (panels: BookPanels) => BookPanels, store = true) => {
    setPanels((current) => {
      const next = change(current);
      if (store && !inDesk) storePanels(bookId, next);
      return next;
    });
  };
  const setClean = (on: boolean) => (wide ? changePanels((current) => ({ ...current, limpo: on })) : setNarrowClean(on));
  const toggle = (name: 'indice' | 'margem') => changePanels((current) => ({ ...current, [name]: !current[name], limpo: false }));
  const setWidth = (name: PanelName, width: number, store: boolean) =>
    changePanels((current) => ({ ...current, larguras: { ...current.larguras, [name]: width } }), store);
  return { panels, limpo, changePanels, setClean, toggle, setWidth };
}
