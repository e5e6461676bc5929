// Small axes drawing the points and graphs the kept lines name; a button
// enlarges them. A second set, drawn apart, shows the right drawing beside
// the student's.
import { useId, useState } from 'react';
import words from '../../texts/corrector-words';
import { axesReach, type Drawn, type NamedGraph } from './drawing';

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

function DrawnSet({ drawn, reach, scale, clip, className }: { drawn: Drawn; reach: number; scale: (v: number) => number; clip: string; className: string }) {
  return (
    <g className={className}>
      <g clipPath={`url(#${clip})`}>
        {drawn.graphs.map((graph, i) => (
          <path key={i} className="cx-graph" d={graphPath(graph, reach, scale)} />
        ))}
        {(drawn.verticals ?? []).map((x, i) => (
          <line key={i} className="cx-graph" x1={scale(x)} y1={0} x2={scale(x)} y2={SIZE} />
        ))}
      </g>
      {drawn.points.map((point, i) => (
        <g key={i} className="cx-point">
          <circle cx={scale(point.x)} cy={scale(-point.y)} r={3} />
          <text x={scale(point.x) + 5} y={scale(-point.y) - 5}>
            {point.name}
          </text>
        </g>
      ))}
    </g>
  );
}

export function LinesDrawing({ points, graphs, verticals, right = null }: Drawn & { right?: Drawn | null }) {
  const [open, setOpen] = useState(false);
  const clip = `cx-lines-drawing-clip${useId().replace(/:/g, '')}`;
  const t = words.writeWords;
  // Both drawings fit: points, and upright lines where they cross the x axis.
  const upright = [...(verticals ?? []), ...(right?.verticals ?? [])].map((x) => ({ name: '', x, y: 0 }));
  const reach = axesReach([...points, ...(right?.points ?? []), ...upright]);
  const scale = (v: number) => ((v + reach) / (2 * reach)) * SIZE;
  const units = Array.from({ length: 2 * reach + 1 }, (_, i) => i - reach);
  return (
    <figure className={`cx-lines-drawing${open ? ' cx-open' : ''}`}>
      <svg viewBox={`0 0 ${SIZE} ${SIZE}`} role="img" aria-label={t.drawing}>
        <clipPath id={clip}>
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
        <DrawnSet drawn={{ points, graphs, verticals }} reach={reach} scale={scale} clip={clip} className="cx-drawn" />
        {right && <DrawnSet drawn={right} reach={reach} scale={scale} clip={clip} className="cx-drawn cx-right" />}
      </svg>
      <button type="button" className="cx-link" onClick={() => setOpen(!open)}>
        {open ? t.closeDrawing : t.openDrawing}
      </button>
    </figure>
  );
}
