// Where each depth of the history was scrolled to, so that going back lands
// where the student left. A screen reached by a push starts at the top.
import type { Place, Screen } from '../place';

export class ScrollMemory {
  private readonly positions = new Map<number, number>();

  // A move made by the interface; answers where the new screen starts, or
  // null when the scroll is left alone. The photograph viewer opens over the
  // page, so the page keeps its place beneath it.
  moving(from: Place, to: Screen, replace: boolean, scrollTop: number): number | null {
    if (replace) return to === 'step' ? 0 : null;
    if (to === 'photo') return null;
    this.positions.set(from.depth, scrollTop);
    return 0;
  }

  // A move the history reported (back or forward): the position remembered
  // for the depth reached, unless the screen left was the photograph viewer,
  // which never moved the page.
  moved(from: Place, to: Place): number | null {
    if (from.screen === 'photo') return null;
    return this.positions.get(to.depth) ?? 0;
  }
}
