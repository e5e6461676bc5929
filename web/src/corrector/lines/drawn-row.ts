// A drawn row as small axes draw it: the point or line its text names. The
// drawing reader writes points with ";" whatever the page's notation, so the
// page's row is tried first and the source row after it.
import { notationById, SOURCE_ROW } from '../../notation';
import { graphsOf, pointsOf, verticalsOf, type Drawn } from '../write/drawing';

export function drawnOf(text: string, notation: string | null): Drawn | null {
  for (const row of [notationById(notation), SOURCE_ROW]) {
    const drawn = { points: pointsOf([text], row), graphs: graphsOf([text], row), verticals: verticalsOf([text], row) };
    if (drawn.points.length + drawn.graphs.length + drawn.verticals.length > 0) return drawn;
  }
  return null;
}
