// Pen styles: two letters, the thickness then the colour. The chosen pen is
// remembered on this device only.
import { DEFAULT_PEN, KEYS, readPen, writeLocalValue } from '../../../storage/disk';

export const PEN_THICKNESSES = ['f', 'm', 'b'] as const;
export const PEN_COLOURS = ['i', 'u', 'g', 'v'] as const;

export type PenThickness = (typeof PEN_THICKNESSES)[number];
export type PenColour = (typeof PEN_COLOURS)[number];

export interface Pen {
  thickness: PenThickness;
  colour: PenColour;
}

// How long a press on the pen tool is held before its options open.
export const PEN_OPTIONS_HOLD_MS = 450;

// Line widths in surface pixels.
const WIDTHS: Record<PenThickness, number> = { f: 1.6, m: 2.6, b: 4.2 };
// CSS values for an SVG stroke: ink follows the colour scheme, the others are
// hues readable on light and dark paper.
const COLOURS: Record<PenColour, string> = { i: 'var(--ink)', u: '#2f6fd0', g: '#2e8b57', v: '#7d4fc2' };

export function isPenStyle(style: unknown): style is string {
  return (
    typeof style === 'string' &&
    style.length === 2 &&
    (PEN_THICKNESSES as readonly string[]).includes(style[0]) &&
    (PEN_COLOURS as readonly string[]).includes(style[1])
  );
}

// The pen of a style; anything unknown is the default pen.
export function penOf(style: string | undefined): Pen {
  const known = isPenStyle(style) ? style : DEFAULT_PEN;
  return { thickness: known[0] as PenThickness, colour: known[1] as PenColour };
}

export const penStyle = ({ thickness, colour }: Pen): string => thickness + colour;

export function penPaint(style: string | undefined): { width: number; colour: string } {
  const pen = penOf(style);
  return { width: WIDTHS[pen.thickness], colour: COLOURS[pen.colour] };
}

export const rememberedPen = (): Pen => penOf(readPen());

export function rememberPen(pen: Pen): void {
  writeLocalValue(KEYS.pen, penStyle(pen));
}
