// The pen and the eraser; holding the pen opens its width and colour.
import { useRef, useState } from 'react';
import words from '../../../texts/corrector-words';
import { PEN_COLOURS, PEN_OPTIONS_HOLD_MS, PEN_THICKNESSES, penOf, penPaint, penStyle, rememberPen, type Pen } from './pen';

export interface PenToolsProps {
  tool: 'pen' | 'eraser';
  pen: string;
  onTool(tool: 'pen' | 'eraser'): void;
  onPen(style: string): void;
}

export function PenTools({ tool, pen, onTool, onPen }: PenToolsProps) {
  const w = words.handWords.pen;
  const [open, setOpen] = useState(false);
  const hold = useRef<ReturnType<typeof setTimeout> | null>(null);
  const held = useRef(false);
  const current = penOf(pen);
  const stopHold = () => {
    if (hold.current !== null) clearTimeout(hold.current);
    hold.current = null;
  };
  const choose = (next: Pen) => {
    rememberPen(next);
    onPen(penStyle(next));
  };
  return (
    <div className="cx-pen-tools" role="group">
      <button
        type="button"
        className="cx-tool"
        aria-pressed={tool === 'pen'}
        aria-expanded={open}
        onPointerDown={() => {
          held.current = false;
          stopHold();
          hold.current = setTimeout(() => {
            held.current = true;
            setOpen(true);
          }, PEN_OPTIONS_HOLD_MS);
        }}
        onPointerUp={stopHold}
        onPointerLeave={stopHold}
        onClick={() => {
          if (held.current) return;
          if (tool === 'pen') setOpen(!open);
          onTool('pen');
        }}
      >
        <span className="cx-pen-swatch" style={{ background: penPaint(pen).colour }} aria-hidden="true" />
        {w.pen}
      </button>
      <button type="button" className="cx-tool" aria-pressed={tool === 'eraser'} onClick={() => onTool('eraser')}>
        {w.eraser}
      </button>
      {open && (
        <div className="cx-pen-options">
          <div role="radiogroup" aria-label={w.pen}>
            {PEN_THICKNESSES.map((thickness) => (
              <button
                key={thickness}
                type="button"
                role="radio"
                aria-checked={current.thickness === thickness}
                onClick={() => choose({ ...current, thickness })}
              >
                {w.thickness[thickness]}
              </button>
            ))}
          </div>
          <div role="radiogroup" aria-label={w.pen}>
            {PEN_COLOURS.map((colour) => (
              <button
                key={colour}
                type="button"
                role="radio"
                aria-checked={current.colour === colour}
                onClick={() => choose({ ...current, colour })}
              >
                <span className="cx-pen-swatch" style={{ background: penPaint(`m${colour}`).colour }} aria-hidden="true" />
                {w.colour[colour]}
              </button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
