// The drawing of a construction from the service's rendering, with its free
// points dragged on the grid.
import type { ConstructionCurve, RenderedObject } from './model';

export interface ConstructionDrawingProps {
  rendering: readonly RenderedObject[];
  curves: readonly ConstructionCurve[];
  bounds: readonly number[];
  // The objects that can be dragged (free points).
  draggable: ReadonlySet<string>;
  selected: string | null;
  onSelect: (objectId: string) => void;
  // Positions as exact decimal text on the grid.
  onDrag: (objectId: string, x: string, y: string) => void;
  onRelease: (objectId: string, x: string, y: string) => void;
}

export function ConstructionDrawing(_props: ConstructionDrawingProps) {
  return null;
}
