// Where the page runs as a tab of the live session's desk (read once from
// the address when not given), and the tab's end of the link to the desk.
import { useState } from 'react';
import { deskTabOf, type DeskTabAddress } from '../history';
import { deskTabEnd } from '../live/desk-tab';

export function useDeskTab(given: DeskTabAddress | null | undefined) {
  const [deskTab] = useState(() => (given !== undefined ? given : deskTabOf(window.location.search)));
  const [tabEnd] = useState(() => (deskTab !== null ? deskTabEnd(deskTab.tab) : null));
  return { deskTab, tabEnd };
}
