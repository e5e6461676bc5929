// Counting pictures made of unit squares and unit cubes: rows, grids,
// staircases, boxes, cubes, the square of a sum and bundles in a base.
import type { ReactNode } from 'react';
import { commaList } from '../language';
import { integerField } from './fields';
import { GAP, PITCH, Square, UNIT, type LessonKind, type LessonPicture } from './picture';
import { FIGURE, swatch } from '../drawings/common';

const MARGIN = 6;
// Rows and grids are drawn at most this many squares long.
export const MAX_ROW = 20;
export const MAX_GRID_SIDE = 24;
export const MAX_STAIRCASE = 12;
export const MAX_BOX_SIDE = 10;
export const MAX_CUBE_EDGE = 8;
export const MAX_DOTS_PER_SQUARE = 16;
export const MAX_BUNDLED_NUMBER = 999;
// A square of a sum gets unit grid lines up to this side.
export const MAX_GRIDDED_SUM = 16;
export const MAX_SUM_PART = 100;

const span = (n: number): number => (n <= 0 ? 0 : n * PITCH - GAP);

function squares_row(count: number, tone: 'light' | 'dark', x: number, y: number, key: string): ReactNode[] {
  return Array.from({ length: count }, (_, i) => <Square key={`${key}${i}`} x={x + i * PITCH} y={y} tone={tone} />);
}

// Rows one under the other, each a count and a tone.
function rows_picture(rows: readonly { count: number; tone: 'light' | 'dark' }[], label: string, caption?: string): LessonPicture {
  const longest = Math.max(1, ...rows.map((r) => r.count));
  return {
    width: span(longest) + 2 * MARGIN,
    height: span(rows.length) + 2 * MARGIN,
    label,
    caption,
    svg: rows.map((r, i) => (
      <g key={i} data-row={i} data-count={r.count}>
        {r.count === 0 ? (
          <rect x={MARGIN} y={MARGIN + i * PITCH} width={span(3)} height={UNIT} fill="none" stroke={FIGURE.line} strokeDasharray="4 3" rx={3} />
        ) : (
          squares_row(r.count, r.tone, MARGIN, MARGIN + i * PITCH, `r${i}-`)
        )}
      </g>
    )),
  };
}

// A caption field written as mathematics unless it already marks its own.
export const mathText = (text: string | undefined): string | undefined => {
  const t = text?.trim();
  if (t === undefined || t === '') return undefined;
  return t.includes('$') ? t : `$${t}$`;
};

const times = (...n: (number | string)[]) => n.join(' \\times ');

export const virar: LessonKind = (campos, words) => {
  const a = integerField(campos.a, 0, 0, MAX_ROW);
  const b = integerField(campos.b, 0, 0, MAX_ROW);
  if (a === 0 && b === 0) return null;
  const w = words.figureWords;
  return [
    rows_picture([{ count: a, tone: 'light' }, { count: b, tone: 'dark' }], w.rows(words.listed([String(a), String(b)])), `$${a} + ${b}$`),
    rows_picture([{ count: b, tone: 'dark' }, { count: a, tone: 'light' }], w.rows(words.listed([String(b), String(a)])), `$${b} + ${a}$`),
  ];
};

export const grupos: LessonKind = (campos, words) => {
  const rows = commaList(campos.filas).map((t) => integerField(t, 0, 0, MAX_ROW));
  if (rows.length === 0 || rows.every((n) => n === 0)) return null;
  const label = words.figureWords.rows(words.listed(rows.map(String)));
  const last = rows.length - 1;
  return [
    rows_picture(rows.map((count, i) => ({ count, tone: i === last && last > 0 ? 'dark' : 'light' })), label, mathText(campos.antes)),
    rows_picture(rows.map((count, i) => ({ count, tone: i === 0 ? 'light' : 'dark' })), label, mathText(campos.depois)),
  ];
};

export const escada: LessonKind = (campos, words) => {
  const p = integerField(campos.primeiro, 5, 0, MAX_STAIRCASE);
  if (p === 0) return null;
  const height = p + 1;
  const svg: ReactNode[] = [];
  for (let k = 1; k <= p; k += 1) {
    for (let j = 0; j < height; j += 1) {
      // j counts from the bottom: the first k squares are the staircase.
      svg.push(<Square key={`${k}-${j}`} x={MARGIN + (k - 1) * PITCH} y={MARGIN + (height - 1 - j) * PITCH} tone={j < k ? 'light' : 'dark'} />);
    }
  }
  const terms = p <= 4 ? Array.from({ length: p }, (_, i) => String(i + 1)) : ['1', '2', '\\dots', String(p)];
  return [{ width: span(p) + 2 * MARGIN, height: span(height) + 2 * MARGIN, label: words.figureWords.staircase(p), caption: `$${terms.join(' + ')}$`, svg }];
};

export const zero: LessonKind = (campos, words) => {
  const a = integerField(campos.a, 0, 0, MAX_ROW);
  return [rows_picture([{ count: a, tone: 'light' }, { count: 0, tone: 'dark' }], words.figureWords.rowAndEmpty(a), `$${a} + 0$`)];
};

function grid_picture(rows: number, columns: number, label: string, caption: string | undefined, dots = 0): LessonPicture {
  const svg: ReactNode[] = [];
  const side = Math.ceil(Math.sqrt(dots));
  for (let r = 0; r < rows; r += 1) {
    for (let c = 0; c < columns; c += 1) {
      const x = MARGIN + c * PITCH;
      const y = MARGIN + r * PITCH;
      svg.push(<Square key={`${r}-${c}`} x={x} y={y} tone="light" />);
      for (let d = 0; d < dots; d += 1) {
        const step = UNIT / (side + 1);
        svg.push(<circle key={`${r}-${c}-${d}`} className="cx-lesson-dot" cx={x + step * ((d % side) + 1)} cy={y + step * (Math.floor(d / side) + 1)} r={Math.min(2.4, step / 2.6)} fill={FIGURE.ink} />);
      }
    }
  }
  return { width: span(columns) + 2 * MARGIN, height: span(rows) + 2 * MARGIN, label, caption, svg };
}

export const retangulo: LessonKind = (campos, words) => {
  const rows = integerField(campos.linhas, 3, 0, MAX_GRID_SIDE);
  const columns = integerField(campos.colunas, 4, 0, MAX_GRID_SIDE);
  if (rows === 0 || columns === 0) return null;
  const w = words.figureWords;
  const pictures = [grid_picture(rows, columns, w.grid(rows, columns), `$${times(rows, columns)}$`)];
  const rule = campos.regra?.trim();
  if (rows !== columns && rule !== undefined && rule !== '') pictures.push(grid_picture(columns, rows, w.grid(columns, rows), `$${times(columns, rows)}$`));
  return pictures;
};

export const pontos: LessonKind = (campos, words) => {
  const rows = integerField(campos.linhas, 3, 0, MAX_GRID_SIDE);
  const columns = integerField(campos.colunas, 4, 0, MAX_GRID_SIDE);
  const dots = integerField(campos.pontos, 1, 0, MAX_DOTS_PER_SQUARE);
  if (rows === 0 || columns === 0) return null;
  return [grid_picture(rows, columns, words.figureWords.gridWithDots(rows, columns, dots), undefined, dots)];
};

export const distribuir: LessonKind = (campos, words) => {
  const rows = integerField(campos.linhas, 3, 0, MAX_ROW);
  const parts = commaList(campos.partes);
  const light = integerField(parts[0], 2, 0, MAX_ROW);
  const dark = integerField(parts[1], 3, 0, MAX_ROW);
  if (rows === 0 || light + dark === 0) return null;
  const svg: ReactNode[] = [];
  for (let r = 0; r < rows; r += 1) {
    svg.push(...squares_row(light, 'light', MARGIN, MARGIN + r * PITCH, `l${r}-`));
    svg.push(...squares_row(dark, 'dark', MARGIN + light * PITCH, MARGIN + r * PITCH, `d${r}-`));
  }
  return [{ width: span(light + dark) + 2 * MARGIN, height: span(rows) + 2 * MARGIN, label: words.figureWords.lightAndDark(rows, light, dark), caption: `$${rows} \\times (${light} + ${dark})$`, svg }];
};

// ----------------------------------------------------------------- cubes

const CUBE = 16;
const DEPTH_DX = CUBE * 0.5 * Math.SQRT1_2;
const DEPTH_DY = CUBE * 0.5 * Math.SQRT1_2;

// An oblique drawing of a box of unit cubes, `width` wide, `depth` deep and
// `height` high; `shaded` says which cubes are drawn dark.
function cubes_picture(width: number, depth: number, height: number, shaded: (x: number, y: number, z: number) => boolean, label: string, caption: string): LessonPicture {
  const w = width * CUBE + depth * DEPTH_DX + 2 * MARGIN;
  const h = height * CUBE + depth * DEPTH_DY + 2 * MARGIN;
  const baseY = h - MARGIN;
  const faces: ReactNode[] = [];
  const pt = (x: number, y: number, z: number) => `${(MARGIN + x * CUBE + z * DEPTH_DX).toFixed(1)},${(baseY - y * CUBE - z * DEPTH_DY).toFixed(1)}`;
  // Back to front, bottom to top, left to right: nearer cubes cover farther ones.
  for (let z = depth - 1; z >= 0; z -= 1) {
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) {
        const tone = shaded(x, y, z) ? 'dark' : 'light';
        const cls = `cx-lesson-${tone}`;
        faces.push(
          <g key={`${x}-${y}-${z}`} data-tone={tone}>
            <polygon className={cls} points={[pt(x, y + 1, z), pt(x + 1, y + 1, z), pt(x + 1, y + 1, z + 1), pt(x, y + 1, z + 1)].join(' ')} />
            <polygon className={cls} points={[pt(x + 1, y, z), pt(x + 1, y, z + 1), pt(x + 1, y + 1, z + 1), pt(x + 1, y + 1, z)].join(' ')} />
            <polygon className={cls} points={[pt(x, y, z), pt(x + 1, y, z), pt(x + 1, y + 1, z), pt(x, y + 1, z)].join(' ')} />
          </g>,
        );
      }
    }
  }
  return { width: Math.ceil(w), height: Math.ceil(h), label, caption, svg: faces };
}

export const caixa: LessonKind = (campos, words) => {
  const depth = integerField(campos.linhas, 3, 1, MAX_BOX_SIDE);
  const width = integerField(campos.colunas, 4, 1, MAX_BOX_SIDE);
  const layers = integerField(campos.camadas, 2, 1, MAX_BOX_SIDE);
  const label = words.figureWords.box(width, depth, layers);
  return [
    cubes_picture(width, depth, layers, (_x, y) => y === layers - 1, label, `$${layers} \\times (${times(depth, width)})$`),
    cubes_picture(width, depth, layers, (x) => x === 0, label, `$${width} \\times (${times(depth, layers)})$`),
  ];
};

export const cubo: LessonKind = (campos, words) => {
  const a = integerField(campos.aresta, 3, 1, MAX_CUBE_EDGE);
  return [cubes_picture(a, a, a, () => false, words.figureWords.cube(a), `$${times(a, a, a)}$`)];
};

// ------------------------------------------------------ the square of a sum

const SUM_SIDE = 200;

export const quadradoDaSoma: LessonKind = (campos, words) => {
  const a = integerField(campos.a, 3, 1, MAX_SUM_PART);
  const b = integerField(campos.b, 2, 1, MAX_SUM_PART);
  const unit = SUM_SIDE / (a + b);
  const A = a * unit;
  const B = b * unit;
  const o = MARGIN;
  const parts = [
    { x: o, y: o, w: A, h: A, cls: 'cx-lesson-lit', text: `${a}²`, part: 'a2' },
    { x: o + A, y: o, w: B, h: A, cls: 'cx-lesson-light', text: `${a}·${b}`, part: 'ab' },
    { x: o, y: o + A, w: A, h: B, cls: 'cx-lesson-light', text: `${a}·${b}`, part: 'ab' },
    { x: o + A, y: o + A, w: B, h: B, cls: 'cx-lesson-dark', text: `${b}²`, part: 'b2' },
  ];
  const grid: ReactNode[] = [];
  if (a + b <= MAX_GRIDDED_SUM) {
    for (let k = 1; k < a + b; k += 1) {
      grid.push(<line key={`v${k}`} x1={o + k * unit} y1={o} x2={o + k * unit} y2={o + SUM_SIDE} stroke={FIGURE.paper} strokeOpacity={0.7} />);
      grid.push(<line key={`h${k}`} x1={o} y1={o + k * unit} x2={o + SUM_SIDE} y2={o + k * unit} stroke={FIGURE.paper} strokeOpacity={0.7} />);
    }
  }
  // A label needs room for its text.
  const fits = (p: { w: number; h: number; text: string }) => p.w >= p.text.length * 8 + 6 && p.h >= 18;
  return [
    {
      width: SUM_SIDE + 2 * o,
      height: SUM_SIDE + 2 * o,
      label: words.figureWords.cutSquare(a, b),
      caption: `$(${a} + ${b})^2 = ${a}^2 + 2 \\cdot ${a} \\cdot ${b} + ${b}^2$`,
      svg: (
        <>
          {parts.map((p, i) => (
            <rect key={i} className={p.cls} data-part={p.part} x={p.x} y={p.y} width={p.w} height={p.h} />
          ))}
          {grid}
          {parts.filter(fits).map((p, i) => (
            <text key={`t${i}`} x={p.x + p.w / 2} y={p.y + p.h / 2 + 5} textAnchor="middle" fontSize={14} fill={FIGURE.ink}>
              {p.text}
            </text>
          ))}
        </>
      ),
    },
  ];
};

// ------------------------------------------------------------------ bundles

// The digits of n in a base, the highest first.
export function baseDigits(n: number, base: number): number[] {
  const digits: number[] = [];
  let rest = n;
  do {
    digits.unshift(rest % base);
    rest = Math.floor(rest / base);
  } while (rest > 0);
  return digits;
}

const SMALL = 6;
const SMALL_PITCH = 7;
const LOOSE_PITCH = 16;

function loose_dots(n: number, label: string): LessonPicture {
  const per = Math.max(1, Math.ceil(Math.sqrt(n * 1.6)));
  const rows = Math.ceil(n / per);
  // A fixed jitter, so the same figure always looks the same.
  const jitter = (i: number, k: number) => Math.sin(i * 12.9898 + k * 78.233) * 3.5;
  return {
    width: per * LOOSE_PITCH + 2 * MARGIN,
    height: rows * LOOSE_PITCH + 2 * MARGIN,
    label,
    svg: Array.from({ length: n }, (_, i) => (
      <circle key={i} className="cx-lesson-dot" cx={MARGIN + LOOSE_PITCH / 2 + (i % per) * LOOSE_PITCH + jitter(i, 1)} cy={MARGIN + LOOSE_PITCH / 2 + Math.floor(i / per) * LOOSE_PITCH + jitter(i, 2)} r={4.5} fill={swatch('azul').stroke} />
    )),
  };
}

export const molhos: LessonKind = (campos, words) => {
  const n = integerField(campos.numero, 0, 0, MAX_BUNDLED_NUMBER);
  const base = integerField(campos.base, 10, 2, 10);
  const w = words.figureWords;
  if (campos.mostra?.trim() === 'soltos') return n === 0 ? null : [loose_dots(n, w.looseDots(n))];
  const digits = baseDigits(n, base);
  const groups: ReactNode[] = [];
  let x = MARGIN;
  let tallest = 0;
  const sizes = digits.map((d, i) => {
    const place = digits.length - 1 - i;
    // A bundle of the hundreds and higher is a square of base × base small
    // squares, of the tens a column of base, of the units one square.
    const bw = place >= 2 ? base * SMALL_PITCH : SMALL_PITCH;
    const bh = place >= 2 ? base * SMALL_PITCH : place === 1 ? base * SMALL_PITCH : SMALL_PITCH * 2;
    return { d, place, bw, bh };
  });
  for (const { bh } of sizes) tallest = Math.max(tallest, bh);
  const digitY = MARGIN + tallest + 18;
  sizes.forEach(({ d, place, bw, bh }, i) => {
    const start = x;
    const parts: ReactNode[] = [];
    for (let k = 0; k < d; k += 1) {
      const bx = x;
      const by = MARGIN + tallest - bh;
      if (place >= 2) {
        for (let r = 0; r < base; r += 1) for (let c = 0; c < base; c += 1) parts.push(<rect key={`${k}-${r}-${c}`} className="cx-lesson-light" x={bx + c * SMALL_PITCH} y={by + r * SMALL_PITCH} width={SMALL} height={SMALL} />);
      } else if (place === 1) {
        for (let r = 0; r < base; r += 1) parts.push(<rect key={`${k}-${r}`} className="cx-lesson-light" x={bx} y={by + r * SMALL_PITCH} width={SMALL} height={SMALL} />);
      } else {
        parts.push(<rect key={k} className="cx-lesson-dark" x={bx} y={MARGIN + tallest - UNIT} width={SMALL * 2} height={SMALL * 2} rx={2} />);
      }
      x += (place === 0 ? SMALL * 2 : bw) + 4;
    }
    const middle = d === 0 ? x + 6 : (start + x - 4) / 2;
    if (d === 0) x += 12;
    groups.push(
      <g key={i} data-place={place}>
        {parts}
        <text data-digit={d} x={middle} y={digitY} textAnchor="middle" fontSize={15} fill={FIGURE.ink}>
          {d}
        </text>
      </g>,
    );
    x += 14;
  });
  const written = digits.join('');
  const caption = base === 10 ? `$${n} = ${written}$` : `$${n} = ${written}_{\\text{${w.baseName(base)}}}$`;
  return [{ width: Math.max(60, Math.ceil(x) + MARGIN), height: digitY + MARGIN, label: w.bundles(n, base), caption, svg: groups }];
};

export const SQUARE_KINDS: Readonly<Record<string, LessonKind>> = {
  virar,
  grupos,
  escada,
  zero,
  retangulo,
  pontos,
  distribuir,
  caixa,
  cubo,
  'quadrado-da-soma': quadradoDaSoma,
  molhos,
};

