// A set of axes drawn under the ink: a square grid, one line a step, and
// the two axes where zero falls inside.
import { notationById } from '../../../notation';
import { axesReach, pointsOf } from '../drawing';
import { checkedText, type Referencial, type WrittenLine } from '../typed-page';

// Square axes, one unit a step, reaching every point the page's lines name.
export function axesFor(lines: readonly WrittenLine[], notation: string): Referencial {
  const texts = lines.map(checkedText).filter((text): text is string => text !== null);
  const reach = axesReach(pointsOf(texts, notationById(notation)));
  return { x: [-reach, reach], y: [-reach, reach], step: 1 };
}

export function AxesGrid({ referencial, unit, top = 0 }: { referencial: Referencial; unit: number; top?: number }) {
  const { x, y, step } = referencial;
  const columns = (x[1] - x[0]) / step;
  const lines = (y[1] - y[0]) / step;
  const width = columns * unit;
  const height = lines * unit;
  const zeroX = (-x[0] / step) * unit;
  const zeroY = top + (y[1] / step) * unit;
  return (
    <g className="cx-axes-grid">
      {Array.from({ length: columns + 1 }, (_, i) => (
        <line key={`x${i}`} x1={i * unit} x2={i * unit} y1={top} y2={top + height} />
      ))}
      {Array.from({ length: lines + 1 }, (_, i) => (
        <line key={`y${i}`} x1={0} x2={width} y1={top + i * unit} y2={top + i * unit} />
      ))}
      {x[0] <= 0 && x[1] >= 0 && <line className="cx-axes-axis" x1={zeroX} x2={zeroX} y1={top} y2={top + height} />}
      {y[0] <= 0 && y[1] >= 0 && <line className="cx-axes-axis" x1={0} x2={width} y1={zeroY} y2={zeroY} />}
    </g>
  );
}
