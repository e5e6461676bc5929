// The handles of an interactive graph or drawing, drawn over everything.
import type { KeyboardEvent, PointerEvent } from 'react';
import type { FigureHandle } from '../language';
import { swatch, type Pt } from './common';

export type HandleKey = number | 'inicio' | 'fim';

export interface HandleProps {
  handles?: readonly FigureHandle[];
  // The pointer at a point in figure units, with the screen scale in pixels per unit.
  onMove?: (variable: string, point: Pt, scale: number) => void;
  onKey?: (variable: string, steps: HandleKey) => void;
  // Each handle's text, by variable: announced and shown as its tooltip.
  texts?: Readonly<Record<string, string>>;
}

const KEY_STEPS: Record<string, HandleKey> = {
  ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 10, PageDown: -10, Home: 'inicio', End: 'fim',
};

export function Handles({
  handles,
  onMove,
  onKey,
  texts,
  toPx,
  fromPx,
  scale,
  plot,
}: HandleProps & { toPx: (p: Pt) => Pt; fromPx: (p: Pt) => Pt; scale: number; plot?: { width: number; height: number } }) {
  if (handles === undefined || handles.length === 0) return null;
  const pointer = (event: PointerEvent<SVGGElement>, name: string) => {
    const group = event.currentTarget.parentNode as SVGGraphicsElement | null;
    const matrix = group?.getScreenCTM?.();
    if (!matrix || !onMove) return;
    const inverse = matrix.inverse();
    const local = { x: inverse.a * event.clientX + inverse.c * event.clientY + inverse.e, y: inverse.b * event.clientX + inverse.d * event.clientY + inverse.f };
    onMove(name, fromPx(local), scale * matrix.a);
  };
  return (
    <g className="cx-figure-handles">
      {handles.map((h) => {
        if (h.variable.escondida || h.position === null) return null;
        const kind = h.variable.pega.kind;
        if (kind === 'eixo' && plot === undefined) return null;
        if (kind === 'cursor' || kind === 'escolha') return null;
        const at = toPx(h.position);
        const axis = h.variable.pega.kind === 'eixo' ? h.variable.pega.eixo : null;
        const name = h.variable.nome;
        const pega = h.variable.pega;
        const text = texts?.[name] ?? h.variable.rotulo;
        return (
          <g
            key={name}
            role="slider"
            tabIndex={0}
            aria-label={h.variable.rotulo}
            aria-valuenow={h.value}
            aria-valuemin={h.variable.de}
            aria-valuemax={h.variable.ate}
            aria-valuetext={text}
            data-handle={name}
            style={{ cursor: 'grab', touchAction: 'none' }}
            onPointerDown={(e) => {
              e.currentTarget.setPointerCapture?.(e.pointerId);
              (e.currentTarget as unknown as HTMLElement).focus?.();
              pointer(e, name);
            }}
            onPointerMove={(e) => {
              if (e.currentTarget.hasPointerCapture?.(e.pointerId)) pointer(e, name);
            }}
            onKeyDown={(e: KeyboardEvent<SVGGElement>) => {
              const step = KEY_STEPS[e.key];
              if (step === undefined || !onKey) return;
              e.preventDefault();
              // Up and down move a free handle's paired variable.
              if (pega.kind === 'livre' && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) onKey(pega.par, step);
              else onKey(name, step);
            }}
          >
            <title>{text}</title>
            {axis === 'x' && plot && <rect x={0} y={at.y - 14} width={plot.width} height={28} fill="transparent" />}
            {axis === 'y' && plot && <rect x={at.x - 14} y={0} width={28} height={plot.height} fill="transparent" />}
            <circle cx={at.x} cy={at.y} r={18} fill="transparent" />
            <circle cx={at.x} cy={at.y} r={10} fill="none" stroke={swatch('laranja').stroke} strokeWidth={2} />
            <circle cx={at.x} cy={at.y} r={7} fill={swatch('laranja').stroke} />
          </g>
        );
      })}
    </g>
  );
}
