// Small axes drawing the points and graphs the kept lines name; a button
// enlarges them.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { axesReach, type NamedGraph, type NamedPoint } from './drawing';

const SIZE = 200;
const SAMPLES = 160;

function graphPath(graph: NamedGraph, reach: number, scale: (v: number) => number): string {
  let path = '';
  let drawing = false;
  for (let i = 0; i <= SAMPLES; i += 1) {
    const x = -reach + (2 * reach * i) / SAMPLES;
    const y = graph.at(x);
    if (y === null || Math.abs(y) > reach * 2) {
      drawing = false;
      continue;
    }
    path += `${drawing ? 'L' : 'M'} ${scale(x).toFixed(2)} ${scale(-y).toFixed(2)} `;
    drawing = true;
  }
  return path.trim();
}

export function LinesDrawing({ points, graphs }: { points: NamedPoint[]; graphs: NamedGraph[] }) {
  const [open, setOpen] = useState(false);
  const t = words.writeWords;
  const reach = axesReach(points);
  const scale = (v: number) => ((v + reach) / (2 * reach)) * SIZE;
  const units = Array.from({ length: 2 * reach + 1 }, (_, i) => i - reach);
  return (
    <figure className={`cx-lines-drawing${open ? ' cx-open' : ''}`}>
      <svg viewBox={`0 0 ${SIZE} ${SIZE}`} role="img" aria-label={t.drawing}>
        <clipPath id="cx-lines-drawing-clip">
          <rect width={SIZE} height={SIZE} />
        </clipPath>
        {units.map((u) => (
          <g key={u} className="cx-grid">
            <line x1={scale(u)} y1={0} x2={scale(u)} y2={SIZE} />
            <line x1={0} y1={scale(u)} x2={SIZE} y2={scale(u)} />
          </g>
        ))}
        <line className="cx-axis" x1={0} y1={scale(0)} x2={SIZE} y2={scale(0)} />
        <line className="cx-axis" x1={scale(0)} y1={0} x2={scale(0)} y2={SIZE} />
        <g clipPath="url(#cx-lines-drawing-clip)">
          {graphs.map((graph, i) => (
            <path key={i} className="cx-graph" d={graphPath(graph, reach, scale)} />
          ))}
        </g>
        {points.map((point, i) => (
          <g key={i} className="cx-point">
            <circle cx={scale(point.x)} cy={scale(-point.y)} r={3} />
            <text x={scale(point.x) + 5} y={scale(-point.y) - 5}>
              {point.name}
            </text>
          </g>
        ))}
      </svg>
      <button type="button" className="cx-link" onClick={() => setOpen(!open)}>
        {open ? t.closeDrawing : t.openDrawing}
      </button>
    </figure>
  );
}
