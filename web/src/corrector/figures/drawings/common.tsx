// The drawing vocabulary shared by the panel kinds: palette, line styles,
// end marks, balls, labels and the figure's frame.
import type { ReactNode } from 'react';
import { BookFormula } from '../../../math/MathText';
import { colourOf, hasOption, pointLabelParts } from '../language';

export interface Swatch {
  stroke: string;
  fill: string;
  text: string;
}

// Each named colour as the theme's tokens, which hold a stroke, an area and
// a text readable in both schemes.
const named = (name: string): Swatch => ({
  stroke: `var(--figure-${name})`,
  fill: `var(--figure-${name}-fill)`,
  text: `var(--figure-${name}-text)`,
});

export const PALETTE: Record<string, Swatch> = Object.fromEntries(
  ['verde', 'laranja', 'azul', 'vermelho', 'amarelo', 'preto', 'roxo', 'cinzento', 'rosa', 'ciano'].map((name) => [name, named(name)]),
);

// The colours of a drawing that no option names, from the theme too.
export const FIGURE = {
  ink: 'var(--figure-ink)',
  axis: 'var(--figure-axis)',
  quiet: 'var(--figure-quiet)',
  line: 'var(--figure-line)',
  grid: 'var(--figure-grid)',
  shade: 'var(--figure-shade)',
  ground: 'var(--figure-ground)',
  paper: 'var(--figure-paper)',
} as const;

export const SERIES_ORDER = ['azul', 'laranja', 'verde', 'roxo', 'amarelo', 'cinzento', 'rosa', 'ciano'];
export const seriesColour = (i: number): string => SERIES_ORDER[i % SERIES_ORDER.length];
export const swatch = (name: string): Swatch => PALETTE[name] ?? PALETTE.preto;

export interface LineStyle {
  stroke: string;
  strokeWidth: number;
  strokeDasharray?: string;
}

export function lineStyle(options: readonly string[], fallback: string, thick = false): LineStyle {
  const colour = swatch(colourOf(options, fallback));
  const width = hasOption(options, 'grosso', 'grossa') || (thick && !hasOption(options, 'fino', 'fina')) ? 3.2 : hasOption(options, 'fino', 'fina') ? 1 : 1.8;
  const dash = hasOption(options, 'tracejado', 'tracejada') ? '6 4' : hasOption(options, 'pontilhado', 'pontilhada') ? '1.5 3.5' : undefined;
  return { stroke: colour.stroke, strokeWidth: width, strokeDasharray: dash };
}

export interface Pt {
  x: number;
  y: number;
}

// An arrow head 9 long and 8 wide with its tip at `tip`, pointing from `from`.
export function ArrowHead({ tip, from, colour }: { tip: Pt; from: Pt; colour: string }) {
  const dx = tip.x - from.x;
  const dy = tip.y - from.y;
  const length = Math.hypot(dx, dy);
  if (length === 0) return null;
  const ux = dx / length;
  const uy = dy / length;
  const base = { x: tip.x - ux * 9, y: tip.y - uy * 9 };
  const points = [tip, { x: base.x - uy * 4, y: base.y + ux * 4 }, { x: base.x + uy * 4, y: base.y - ux * 4 }];
  return <polygon points={points.map((p) => `${p.x.toFixed(2)},${p.y.toFixed(2)}`).join(' ')} fill={colour} />;
}

// An end of a line: "seta", "aberta", "fechada" or "nada".
export function EndMark({ kind, at, from, colour }: { kind: string | null; at: Pt; from: Pt; colour: string }) {
  if (kind === 'seta') return <ArrowHead tip={at} from={from} colour={colour} />;
  if (kind === 'aberta') return <circle cx={at.x} cy={at.y} r={3.8} fill={FIGURE.paper} stroke={colour} strokeWidth={1.6} />;
  if (kind === 'fechada') return <circle cx={at.x} cy={at.y} r={3.8} fill={colour} />;
  return null;
}

export function Ball({ at, colour, hollow = false, r = 3.8 }: { at: Pt; colour: string; hollow?: boolean; r?: number }) {
  return <circle cx={at.x} cy={at.y} r={r} fill={hollow ? FIGURE.paper : colour} stroke={colour} strokeWidth={hollow ? 1.6 : 0} />;
}

export type Side = 'acima' | 'abaixo' | 'esquerda' | 'direita' | 'centro' | 'acima-direita';

const SIDE_OFFSETS: Record<Side, { dx: number; dy: number; anchor: 'middle' | 'start' | 'end' }> = {
  acima: { dx: 0, dy: -9, anchor: 'middle' },
  abaixo: { dx: 0, dy: 17, anchor: 'middle' },
  esquerda: { dx: -8, dy: 4, anchor: 'end' },
  direita: { dx: 8, dy: 4, anchor: 'start' },
  centro: { dx: 0, dy: 5, anchor: 'middle' },
  'acima-direita': { dx: 6, dy: -8, anchor: 'start' },
};

export function sideOf(options: readonly string[], fallback: Side): Side {
  const found = options.find((o) => o === 'acima' || o === 'abaixo' || o === 'esquerda' || o === 'direita');
  return (found as Side | undefined) ?? fallback;
}

// A label is set in italics when it holds a letter but no run of three
// letters and no word "ou".
export function italicLabel(text: string): boolean {
  return /[A-Za-z\u0370-\u03FF]/.test(text) && !/\p{L}{3}/u.test(text) && !/(^|\s)ou(\s|$)/.test(text);
}

export function Label({ at, text, side, colour = FIGURE.ink, big = false }: { at: Pt; text: string; side: Side; colour?: string; big?: boolean }) {
  const o = SIDE_OFFSETS[side];
  return (
    <text
      x={at.x + o.dx}
      y={at.y + o.dy}
      textAnchor={o.anchor}
      fill={colour}
      fontSize={big ? 17 : 13}
      fontStyle={italicLabel(text) ? 'italic' : undefined}
    >
      {text}
    </text>
  );
}

// A point's name with its digit as a subscript and its prime as "′".
export function PointName({ name, x, y, anchor = 'middle' }: { name: string; x: number; y: number; anchor?: 'middle' | 'start' | 'end' }) {
  const { base, sub } = pointLabelParts(name);
  return (
    <text x={x} y={y} textAnchor={anchor} fontSize={13} fontStyle="italic" fill={FIGURE.ink}>
      {base}
      {sub !== '' && (
        <tspan fontSize={9} dy={3}>
          {sub}
        </tspan>
      )}
    </text>
  );
}

// Text with $…$ formulas, for the lines under a drawing.
export function MathLine({ text }: { text: string }) {
  const parts: ReactNode[] = [];
  text.split(/(\$[^$]*\$)/).forEach((piece, i) => {
    if (piece.startsWith('$') && piece.endsWith('$') && piece.length >= 2) parts.push(<BookFormula key={i} latex={piece.slice(1, -1)} />);
    else if (piece !== '') parts.push(<span key={i}>{piece}</span>);
  });
  return <>{parts}</>;
}

export interface FrameProps {
  kind: string;
  label: string;
  title?: string;
  width: number;
  height: number;
  children: ReactNode;
  below?: ReactNode;
  viewBox?: string;
}

// The frame of one drawing: the title above, the picture, lines below.
export function FigureFrame({ kind, label, title, width, height, children, below, viewBox }: FrameProps) {
  return (
    <div className="cx-figure-drawing" data-figure-kind={kind}>
      {title !== undefined && title !== '' && <div className="cx-figure-drawing-title">{title}</div>}
      <svg
        role="img"
        aria-label={title !== undefined && title !== '' ? title : label}
        width={width}
        height={height}
        viewBox={viewBox ?? `0 0 ${width} ${height}`}
        style={{ maxWidth: '100%', height: 'auto', overflow: 'visible' }}
      >
        {children}
      </svg>
      {below}
    </div>
  );
}

// The first of 1, 2, 5 and 10 times the power of ten at or below the target
// that is at least the target.
export function tickStep(target: number): number {
  if (!(target > 0) || !Number.isFinite(target)) return 1;
  const power = 10 ** Math.floor(Math.log10(target));
  for (const m of [1, 2, 5, 10]) if (m * power >= target - 1e-12 * power) return m * power;
  return 10 * power;
}

// The multiples of a step inside [from, to].
export function multiples(from: number, to: number, step: number, limit = 400): number[] {
  const out: number[] = [];
  const first = Math.ceil(from / step - 1e-9);
  for (let k = first; k * step <= to + 1e-9 * Math.max(1, Math.abs(to)) && out.length < limit; k += 1) out.push(k * step);
  return out;
}

// "–" for a hyphen or dash in the items named by `acesas`.
export function litNames(text: string | undefined): string[] {
  if (text === undefined) return [];
  return text
    .split(';')
    .map((s) => s.trim().replace(/[-−‐]/g, '–'))
    .filter((s) => s !== '');
}

export const DIM_OPACITY = 0.3;
