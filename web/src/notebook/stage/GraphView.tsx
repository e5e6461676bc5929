// The drawing of one or more curves with their exact features.
import { useId, useMemo } from 'react';
import { MathText } from '../../math/MathText';
import { graphViewWords as words } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';
import { DRAWING, PLOT, computeGraph, fitModeFor, formatTick, type Curve, type GraphMode, type SampledCurves } from './graph';

export interface GraphViewProps {
  curves: Curve[];
  mode: GraphMode;
  onMode?: (mode: GraphMode) => void;
  small?: boolean;
  label?: string;
  rangeFrom?: Curve[];
  // Runs of points sampled by the service, drawn in its window.
  sampled?: SampledCurves | null;
}

const CURVE_CLASSES = ['graph-curve', 'graph-curve graph-curve-2', 'graph-curve graph-curve-3'];

export function GraphView({ curves, mode, onMode, small = false, label, rangeFrom, sampled = null }: GraphViewProps) {
  const layout = useMemo(() => computeGraph(curves, mode, rangeFrom ?? curves, sampled), [curves, mode, rangeFrom, sampled]);
  // A sampled curve may leave the window; the drawing stops at its edge.
  const clip = `graph-clip-${useId().replace(/:/g, '')}`;
  const [l, r] = layout.x.map(formatTick);
  const [b, t] = layout.y.map(formatTick);
  const expression = label ?? curves[0]?.result.forms.expanded ?? '';
  const notes = layout.notes.length > 0 ? `; ${layout.notes.join(' ')}` : '';
  // A sampled curve has no exact roots to count.
  const ariaLabel =
    (curves.length === 0 && sampled ? `${expression}; ${words.range(l, r, b, t)}` : words.graphLabel(expression, l, r, b, t, layout.visibleRoots, layout.realRoots)) + notes;
  const hasEvaluation = curves.some((curve) => curve.evaluation !== null);

  return (
    <figure className={cn('graph-view', small && 'graph-view-small')}>
      {onMode && !small ? (
        <div className="graph-modes" role="group">
          <Button size="sm" variant={mode === 'features' ? 'secondary' : 'ghost'} aria-pressed={mode === 'features'} onClick={() => onMode('features')}>
            {words.fitFeatures}
          </Button>
          <Button
            size="sm"
            variant={mode === 'evaluation' ? 'secondary' : 'ghost'}
            aria-pressed={mode === 'evaluation'}
            disabled={!hasEvaluation}
            onClick={() => onMode('evaluation')}
          >
            {words.fitEvaluation}
          </Button>
          <Button size="sm" variant={mode === 'origin' ? 'secondary' : 'ghost'} aria-pressed={mode === 'origin'} onClick={() => onMode('origin')}>
            {words.nearOrigin}
          </Button>
        </div>
      ) : null}
      <svg viewBox={`0 0 ${DRAWING.width} ${DRAWING.height}`} role="img" aria-label={ariaLabel} className="graph-drawing">
        <defs>
          <clipPath id={clip}>
            <rect x={PLOT.left} y={PLOT.top} width={PLOT.width} height={PLOT.height} />
          </clipPath>
        </defs>
        <rect x={PLOT.left} y={PLOT.top} width={PLOT.width} height={PLOT.height} className="graph-plot" />
        {layout.ticksX.map((tick) => (
          <g key={`x${tick.at}`}>
            <line x1={tick.at} x2={tick.at} y1={PLOT.top} y2={PLOT.top + PLOT.height} className="graph-grid" />
            <text x={tick.at} y={PLOT.top + PLOT.height + 18} textAnchor="middle" className="graph-tick">
              {tick.label}
            </text>
          </g>
        ))}
        {layout.ticksY.map((tick) => (
          <g key={`y${tick.at}`}>
            <line x1={PLOT.left} x2={PLOT.left + PLOT.width} y1={tick.at} y2={tick.at} className="graph-grid" />
            <text x={PLOT.left - 6} y={tick.at + 4} textAnchor="end" className="graph-tick">
              {tick.label}
            </text>
          </g>
        ))}
        {layout.axisX !== null ? (
          <line x1={layout.axisX} x2={layout.axisX} y1={PLOT.top} y2={PLOT.top + PLOT.height} className="graph-axis" />
        ) : null}
        {layout.axisY !== null ? (
          <line x1={PLOT.left} x2={PLOT.left + PLOT.width} y1={layout.axisY} y2={layout.axisY} className="graph-axis" />
        ) : null}
        <g clipPath={`url(#${clip})`}>
          {layout.segments.map((segment, index) => (
            <polyline key={index} points={segment.points.join(' ')} className={CURVE_CLASSES[segment.curve % CURVE_CLASSES.length]} fill="none" />
          ))}
        </g>
        {layout.placed.map((dot, index) => (
          <g key={index} className={`graph-feature graph-feature-${dot.features[0].kind}`}>
            <circle cx={dot.px} cy={dot.py} r={small ? 3.5 : 5} />
            {dot.features.length > 1 ? (
              <text x={dot.px + 8} y={dot.py - 8} className="graph-count">
                {dot.features.length}
              </text>
            ) : null}
          </g>
        ))}
      </svg>
      {!small ? (
        <figcaption className="graph-caption">
          <p className="graph-range">{words.range(l, r, b, t)}</p>
          {curves.length > 0 ? (
            <p className="graph-roots">
              {layout.everyInputIsRoot ? words.everyRealInputIsRoot : words.rootCount(layout.realRoots, layout.visibleRoots)}
            </p>
          ) : null}
          {layout.notes.map((note) => (
            <p key={note} className="graph-note">
              {note}
            </p>
          ))}
          {layout.outside.length > 0 ? (
            <div className="graph-outside">
              <p className="nb-eyebrow">{words.outsideThisView}</p>
              <ul>
                {layout.outside.map((feature, index) => (
                  <li key={index}>
                    <MathText text={feature.exact} />
                  </li>
                ))}
              </ul>
              {onMode ? (
                <Button size="sm" variant="outline" onClick={() => onMode(fitModeFor(layout.outside))}>
                  {words.fit}
                </Button>
              ) : null}
            </div>
          ) : null}
        </figcaption>
      ) : null}
    </figure>
  );
}
