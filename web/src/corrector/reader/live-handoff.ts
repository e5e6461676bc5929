// A book passage the student takes to the live session: the reader hands
// the place over, the live screen takes it once and opens it in a tab.
export interface HandedPlace {
  screen: 'leitor';
  livro: string;
  capitulo: string;
  bloco?: string;
}

let handed: HandedPlace | null = null;
const listeners = new Set<() => void>();

export function hand_to_live(place: HandedPlace): void {
  handed = place;
  for (const listener of [...listeners]) listener();
}

// The handed place, once: a second call answers null.
export function take_handed_place(): HandedPlace | null {
  const place = handed;
  handed = null;
  return place;
}

export function subscribe_handed_place(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
