// A book passage the student takes to the live session: the reader hands
// the place over, the live screen takes it once and opens it in a tab.
import { activateTab, openTab, type Desk } from '../live/desk';
export interface HandedPlace {
  screen: 'leitor';
  livro: string;
  capitulo: string;
  bloco?: string;
}

let handed: HandedPlace | null = null;
const listeners = new Set<() => void>();

export function handToLive(place: HandedPlace): void {
  handed = place;
  for (const listener of [...listeners]) listener();
}

// The handed place, once: a second call answers null.
export function takeHandedPlace(): HandedPlace | null {
  const place = handed;
  handed = null;
  return place;
}

export function subscribeHandedPlace(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// The desk with a handed passage open: a reader tab already on that chapter
// is made active (and named, so the desk can point it at the block), else a
// new tab opens.
export function deskWithHanded(desk: Desk, place: HandedPlace): { desk: Desk; reused: string | null } {
  const same = desk.tabs.find((tab) => tab.place.screen === 'leitor' && tab.place.livro === place.livro && tab.place.capitulo === place.capitulo);
  if (same) return { desk: activateTab(desk, same.id), reused: same.id };
  return { desk: openTab(desk, { ...place }), reused: null };
}
