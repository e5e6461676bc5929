// Geometric drawings from named points, with their three interactions:
// tracing a path and choosing three or four points.
import { useState, type ReactNode } from 'react';
import words from '../../../texts/corrector-words';
import {
  bracketGroups,
  colourOf,
  curveAt,
  curvePointLists,
  figureValue,
  hasOption,
  itemOptions,
  listItems,
  namedPoints,
  pairParts,
  quotedTexts,
  type Point,
} from '../language';
import { ArrowHead, Ball, FIGURE, FigureFrame, Label, lineStyle, MathLine, PointName, sideOf, swatch, type Pt } from './common';
import { Handles, type HandleProps } from './handles';

export interface Box {
  xmin: number;
  xmax: number;
  ymin: number;
  ymax: number;
}

const NAME_IN = /[A-Z](?:'|′|_?\d)?/g;
const names_in = (text: string): string[] => text.match(NAME_IN) ?? [];

export function readDrawingPoints(pontos: string | undefined): Map<string, Point> {
  const points = new Map<string, Point>();
  for (const item of listItems(pontos)) {
    for (const p of namedPoints(item)) {
      const x = figureValue(p.pair.x);
      const y = figureValue(p.pair.y);
      if (x !== null && y !== null) points.set(p.name, { x, y });
    }
  }
  return points;
}

type Stroke =
  | { kind: 'segmento' | 'reta' | 'semirreta' | 'seta'; a: Point; b: Point; options: string[] }
  | { kind: 'poligono' | 'linha'; points: Point[]; options: string[] }
  | { kind: 'circulo'; centre: Point; r: number; options: string[] }
  | { kind: 'arco'; centre: Point; a: Point; b: Point; options: string[] }
  | { kind: 'angulo'; a: Point; b: Point; c: Point; options: string[] }
  | { kind: 'ponto'; at: Point; options: string[] }
  | { kind: 'texto'; at: Point; text: string; options: string[] };

export function readStrokes(tracos: string | undefined, points: ReadonlyMap<string, Point>): Stroke[] {
  const strokes: Stroke[] = [];
  for (const item of listItems(tracos)) {
    const { body, options } = itemOptions(item);
    const m = /^(\S+)\s*(.*)$/.exec(body);
    if (m === null) continue;
    const [, kind, rest] = m;
    const named = names_in(rest.replace(/«[^»]*»/g, ''));
    const get = (n: string) => points.get(n);
    const all = named.map(get);
    if (all.some((p) => p === undefined) && kind !== 'circulo') continue;
    const ps = all as Point[];
    switch (kind) {
      case 'segmento':
      case 'reta':
      case 'semirreta':
      case 'seta':
        if (ps.length === 2) strokes.push({ kind, a: ps[0], b: ps[1], options });
        break;
      case 'poligono':
      case 'linha':
        if (ps.length >= 2) strokes.push({ kind, points: ps, options });
        break;
      case 'circulo': {
        const centre = get(named[0] ?? '');
        if (centre === undefined) break;
        let r: number | null = null;
        if (named.length === 3) {
          const a = get(named[1]);
          const b = get(named[2]);
          if (a && b) r = Math.hypot(a.x - b.x, a.y - b.y);
        } else if (named.length === 1) r = figureValue(rest.replace(/^\s*[A-Z](?:'|′|_?\d)?\s*/, ''));
        if (r !== null && r > 0) strokes.push({ kind, centre, r, options });
        break;
      }
      case 'arco':
        if (ps.length === 3) strokes.push({ kind, centre: ps[0], a: ps[1], b: ps[2], options });
        break;
      case 'angulo':
        if (ps.length === 3) strokes.push({ kind, a: ps[0], b: ps[1], c: ps[2], options });
        break;
      case 'ponto':
        if (ps.length === 1) strokes.push({ kind, at: ps[0], options });
        break;
      case 'texto': {
        const text = quotedTexts(rest)[0];
        if (ps.length >= 1 && text !== undefined) strokes.push({ kind, at: ps[0], text, options });
        break;
      }
    }
  }
  return strokes;
}

function path_points(text: string | undefined): Point[] {
  return bracketGroups(text ?? '')
    .map((g) => pairParts(g.inside))
    .map((p) => (p === null ? null : { x: figureValue(p.x), y: figureValue(p.y) }))
    .filter((p): p is Point => p !== null && p.x !== null && p.y !== null);
}

function read_grid(text: string | undefined): Box | null {
  const m = /x\s+de\s+(\S+)\s+a\s+(\S+)\s*,\s*y\s+de\s+(\S+)\s+a\s+(\S+)/.exec(text ?? '');
  if (m === null) return null;
  const [a, b, c, d] = m.slice(1).map((t) => figureValue(t));
  if (a === null || b === null || c === null || d === null) return null;
  return { xmin: Math.min(a, b), xmax: Math.max(a, b), ymin: Math.min(c, d), ymax: Math.max(c, d) };
}

// ----------------------------------------------------------- shapes

export type ShapeName = 'triangulo' | 'quadrado' | 'retangulo' | 'losango' | 'paralelogramo' | 'trapezio' | 'quadrilatero';

const cross = (u: Pt, v: Pt) => u.x * v.y - u.y * v.x;
const dot = (u: Pt, v: Pt) => u.x * v.x + u.y * v.y;
const sub = (a: Pt, b: Pt): Pt => ({ x: a.x - b.x, y: a.y - b.y });
const TOLERANCE = 1e-9;

const collinear = (a: Pt, b: Pt, c: Pt) => Math.abs(cross(sub(b, a), sub(c, a))) <= TOLERANCE;

// What three or four chosen points make, or nothing when three lie on one line.
export function classifyPoints(chosen: readonly Pt[]): ShapeName | null {
  if (chosen.length === 3) return collinear(chosen[0], chosen[1], chosen[2]) ? null : 'triangulo';
  if (chosen.length !== 4) return null;
  for (let i = 0; i < 4; i += 1) {
    const others = chosen.filter((_, j) => j !== i);
    if (collinear(others[0], others[1], others[2])) return null;
  }
  const cx = chosen.reduce((s, p) => s + p.x, 0) / 4;
  const cy = chosen.reduce((s, p) => s + p.y, 0) / 4;
  const ps = [...chosen].sort((a, b) => Math.atan2(a.y - cy, a.x - cx) - Math.atan2(b.y - cy, b.x - cx));
  const sides = ps.map((p, i) => sub(ps[(i + 1) % 4], p));
  const parallel = (u: Pt, v: Pt) => Math.abs(cross(u, v)) <= TOLERANCE;
  const lengths = sides.map((s) => Math.hypot(s.x, s.y));
  const longest = Math.max(...lengths);
  const equalSides = lengths.every((l) => Math.abs(l - longest) <= TOLERANCE * Math.max(1, longest));
  const right = Math.abs(dot(sides[0], sides[1])) <= TOLERANCE;
  const first = parallel(sides[0], sides[2]);
  const second = parallel(sides[1], sides[3]);
  if (first && second) {
    if (right && equalSides) return 'quadrado';
    if (right) return 'retangulo';
    if (equalSides) return 'losango';
    return 'paralelogramo';
  }
  if (first || second) return 'trapezio';
  return 'quadrilatero';
}

// The order of points around their centroid, for outlining a choice.
function around(ps: readonly Pt[]): Pt[] {
  const cx = ps.reduce((s, p) => s + p.x, 0) / ps.length;
  const cy = ps.reduce((s, p) => s + p.y, 0) / ps.length;
  return [...ps].sort((a, b) => Math.atan2(a.y - cy, a.x - cx) - Math.atan2(b.y - cy, b.x - cx));
}

// ------------------------------------------------------------ paths

// Binomial coefficient of whole numbers, for counting paths.
export function pathsCount(right: number, up: number): number {
  let c = 1;
  for (let i = 1; i <= up; i += 1) c = (c * (right + i)) / i;
  return Math.round(c);
}

function start_path(title: string | undefined): string[] {
  const w = words.bookFigureWords;
  const t = (title ?? '').replace(/\s+/g, '');
  if (t === '') return [];
  const letters = [...t];
  if (!letters.every((l) => l === w.rightLetter || l === w.upLetter)) return [];
  return letters.map((l) => (l === w.rightLetter ? 'r' : 'u'));
}

// ---------------------------------------------------------- drawing

export interface DrawingProps extends HandleProps {
  campos: Readonly<Record<string, string>>;
  frame?: Box;
  interaction?: string | null;
}

const SIDES = ['acima', 'abaixo', 'esquerda', 'direita', 'acima-esquerda', 'acima-direita', 'abaixo-esquerda', 'abaixo-direita'];
const DIRECTIONS: Record<string, Pt> = {
  acima: { x: 0, y: -1 }, abaixo: { x: 0, y: 1 }, esquerda: { x: -1, y: 0 }, direita: { x: 1, y: 0 },
  'acima-esquerda': { x: -0.71, y: -0.71 }, 'acima-direita': { x: 0.71, y: -0.71 },
  'abaixo-esquerda': { x: -0.71, y: 0.71 }, 'abaixo-direita': { x: 0.71, y: 0.71 },
};

export function Drawing({ campos, frame, interaction, handles, onMove, onKey, texts: handleTexts }: DrawingProps) {
  const points = readDrawingPoints(campos.pontos);
  const [path, setPath] = useState<string[]>(() => start_path(campos.titulo));
  const [chosen, setChosen] = useState<string[]>([]);
  const [found, setFound] = useState<{ key: string; shape: ShapeName }[]>([]);
  if (points.size === 0) return null;
  const w = words.bookFigureWords;
  const tracing = interaction === 'traça caminho';
  const choosing = interaction === 'escolhe 3 pontos' ? 3 : interaction === 'escolhe 4 pontos' ? 4 : 0;
  const strokes = readStrokes(campos.tracos, points).filter((s) => !(tracing && s.kind === 'linha'));
  const small = campos.tamanho?.trim() === 'pequeno';
  const thick = campos.grosso?.trim() === 'sim';
  const road = path_points(campos.caminho);
  const grid = read_grid(campos.rede);
  const ordered = [...points.entries()];
  const startPoint = ordered[0][1];
  const endPoint = ordered[ordered.length - 1][1];
  const pathEnd = path.reduce((p, s) => (s === 'r' ? { x: p.x + 1, y: p.y } : { x: p.x, y: p.y + 1 }), startPoint);

  // The frame: every point, the path, the grid corners, circles and the fixed frame.
  const box: Box = { xmin: Infinity, xmax: -Infinity, ymin: Infinity, ymax: -Infinity };
  const include = (p: Point, r = 0) => {
    box.xmin = Math.min(box.xmin, p.x - r);
    box.xmax = Math.max(box.xmax, p.x + r);
    box.ymin = Math.min(box.ymin, p.y - r);
    box.ymax = Math.max(box.ymax, p.y + r);
  };
  points.forEach((p) => include(p));
  road.forEach((p) => include(p));
  if (grid) {
    include({ x: grid.xmin, y: grid.ymin });
    include({ x: grid.xmax, y: grid.ymax });
  }
  for (const s of strokes) if (s.kind === 'circulo') include(s.centre, s.r);
  for (const s of strokes) if (s.kind === 'arco') include(s.centre, Math.hypot(s.a.x - s.centre.x, s.a.y - s.centre.y));
  if (frame) {
    include({ x: frame.xmin, y: frame.ymin });
    include({ x: frame.xmax, y: frame.ymax });
  }
  const [maxW, maxH] = small ? [170, 130] : [300, 220];
  const bw = Math.max(box.xmax - box.xmin, 1e-9);
  const bh = Math.max(box.ymax - box.ymin, 1e-9);
  const scale = Math.min(maxW / (bw > 1e-9 ? bw : 1), maxH / (bh > 1e-9 ? bh : 1));
  const textRoom = Math.max(
    0,
    ...strokes.filter((s) => s.kind === 'texto').map((s) => (s.kind === 'texto' ? s.text.length * (hasOption(s.options, 'grande') ? 9.5 : 7.4) : 0)),
  );
  const margin = Math.max(28, textRoom / 2 + 8);
  const width = Math.round(bw * scale + 2 * margin);
  const height = Math.round(bh * scale + 2 * margin);
  const px = (p: Point): Pt => ({ x: margin + (p.x - box.xmin) * scale, y: margin + (box.ymax - p.y) * scale });
  const centre = px({ x: (box.xmin + box.xmax) / 2, y: (box.ymin + box.ymax) / 2 });

  const fills: ReactNode[] = [];
  const lines: ReactNode[] = [];
  const balls: ReactNode[] = [];
  const texts: ReactNode[] = [];
  strokes.forEach((s, i) => {
    const style = lineStyle(s.options, 'preto', thick);
    const colour = swatch(colourOf(s.options, 'preto'));
    const filled = hasOption(s.options, 'cheio', 'cheia');
    const outline = !hasOption(s.options, 'sem-contorno');
    switch (s.kind) {
      case 'segmento':
      case 'reta':
      case 'semirreta':
      case 'seta': {
        let a = px(s.a);
        let b = px(s.b);
        const d = Math.hypot(b.x - a.x, b.y - a.y) || 1;
        const u = { x: (b.x - a.x) / d, y: (b.y - a.y) / d };
        if (s.kind === 'reta') a = { x: a.x - 18 * u.x, y: a.y - 18 * u.y };
        if (s.kind === 'reta' || s.kind === 'semirreta') b = { x: b.x + 18 * u.x, y: b.y + 18 * u.y };
        lines.push(<line key={i} x1={a.x} y1={a.y} x2={b.x} y2={b.y} {...style} />);
        if (s.kind === 'seta' || hasOption(s.options, 'seta', 'seta-dupla')) balls.push(<ArrowHead key={`h${i}`} tip={b} from={a} colour={style.stroke} />);
        if (hasOption(s.options, 'seta-dupla')) balls.push(<ArrowHead key={`t${i}`} tip={a} from={b} colour={style.stroke} />);
        break;
      }
      case 'poligono':
      case 'linha': {
        const d = s.points.map((p, j) => `${j === 0 ? 'M' : 'L'}${px(p).x} ${px(p).y}`).join('') + (s.kind === 'poligono' ? 'Z' : '');
        if (filled && s.kind === 'poligono') fills.push(<path key={i} d={d} fill={colour.fill} />);
        if (outline) lines.push(<path key={i} d={d} fill="none" {...style} strokeLinejoin="round" />);
        break;
      }
      case 'circulo': {
        const c = px(s.centre);
        if (filled) fills.push(<circle key={i} cx={c.x} cy={c.y} r={s.r * scale} fill={colour.fill} />);
        if (outline) lines.push(<circle key={i} cx={c.x} cy={c.y} r={s.r * scale} fill="none" {...style} />);
        break;
      }
      case 'arco': {
        const c = px(s.centre);
        const r = Math.hypot(s.a.x - s.centre.x, s.a.y - s.centre.y) * scale;
        const a1 = Math.atan2(s.a.y - s.centre.y, s.a.x - s.centre.x);
        let a2 = Math.atan2(s.b.y - s.centre.y, s.b.x - s.centre.x);
        while (a2 <= a1) a2 += 2 * Math.PI;
        const large = a2 - a1 > Math.PI ? 1 : 0;
        const p1 = { x: c.x + r * Math.cos(a1), y: c.y - r * Math.sin(a1) };
        const p2 = { x: c.x + r * Math.cos(a2), y: c.y - r * Math.sin(a2) };
        const arc = `M${p1.x} ${p1.y}A${r} ${r} 0 ${large} 0 ${p2.x} ${p2.y}`;
        if (filled) fills.push(<path key={i} d={`M${c.x} ${c.y}L${p1.x} ${p1.y}A${r} ${r} 0 ${large} 0 ${p2.x} ${p2.y}Z`} fill={colour.fill} />);
        if (outline) lines.push(<path key={i} d={arc} fill="none" {...style} />);
        break;
      }
      case 'angulo': {
        const b = px(s.b);
        const a = px(s.a);
        const c = px(s.c);
        const ua = { x: a.x - b.x, y: a.y - b.y };
        const uc = { x: c.x - b.x, y: c.y - b.y };
        const la = Math.hypot(ua.x, ua.y);
        const lc = Math.hypot(uc.x, uc.y);
        if (la === 0 || lc === 0) break;
        if (hasOption(s.options, 'reto')) {
          const e1 = { x: (ua.x / la) * 12, y: (ua.y / la) * 12 };
          const e2 = { x: (uc.x / lc) * 12, y: (uc.y / lc) * 12 };
          const d = `M${b.x + e1.x} ${b.y + e1.y}L${b.x + e1.x + e2.x} ${b.y + e1.y + e2.y}L${b.x + e2.x} ${b.y + e2.y}`;
          if (filled) fills.push(<path key={i} d={`${d}L${b.x} ${b.y}Z`} fill={colour.fill} />);
          lines.push(<path key={i} d={d} fill="none" {...style} />);
        } else {
          const r = thick ? Math.max(22, 0.42 * Math.min(la, lc)) : 20;
          const p1 = { x: b.x + (ua.x / la) * r, y: b.y + (ua.y / la) * r };
          const p2 = { x: b.x + (uc.x / lc) * r, y: b.y + (uc.y / lc) * r };
          const sweep = cross(ua, uc) > 0 ? 1 : 0;
          const arc = `M${p1.x} ${p1.y}A${r} ${r} 0 0 ${sweep} ${p2.x} ${p2.y}`;
          if (filled) fills.push(<path key={i} d={`M${b.x} ${b.y}L${p1.x} ${p1.y}A${r} ${r} 0 0 ${sweep} ${p2.x} ${p2.y}Z`} fill={colour.fill} />);
          lines.push(<path key={i} d={arc} fill="none" {...style} />);
        }
        break;
      }
      case 'ponto': {
        const big = thick || hasOption(s.options, 'grosso', 'grossa');
        balls.push(<Ball key={i} at={px(s.at)} colour={colour.stroke} hollow={hasOption(s.options, 'aberto', 'aberta')} r={big ? 4.8 : 3.4} />);
        break;
      }
      case 'texto':
        texts.push(<Label key={i} at={px(s.at)} text={s.text} side={sideOf(s.options, 'centro')} colour={colour.text} big={hasOption(s.options, 'grande')} />);
        break;
    }
  });

  const curves = curvePointLists(campos.curvas, points).map((ps, i) => {
    if (ps.length < 2) return null;
    const item = listItems(campos.curvas)[i];
    const style = lineStyle(itemOptions(item).options, 'preto', thick);
    const steps = (ps.length - 1) * 16;
    let d = '';
    for (let k = 0; k <= steps; k += 1) {
      const p = px(curveAt(ps, k / steps).point);
      d += `${k === 0 ? 'M' : 'L'}${p.x.toFixed(2)} ${p.y.toFixed(2)}`;
    }
    return <path key={`c${i}`} d={d} fill="none" {...style} />;
  });

  // Point names.
  const nomes = campos.nomes?.trim();
  const named = new Map<string, string | null>();
  if (nomes === undefined) points.forEach((_, n) => named.set(n, null));
  else if (nomes !== 'não') {
    for (const entry of nomes.split(/\s*,\s*/)) {
      const [n, side] = entry.split(/\s+/);
      if (points.has(n)) named.set(n, side !== undefined && SIDES.includes(side) ? side : null);
    }
  }
  const names = [...named].map(([n, side]) => {
    const at = px(points.get(n)!);
    let dir = side !== null ? DIRECTIONS[side] : { x: at.x - centre.x, y: at.y - centre.y };
    const l = Math.hypot(dir.x, dir.y);
    dir = l === 0 ? { x: 0.71, y: -0.71 } : { x: dir.x / l, y: dir.y / l };
    return <PointName key={n} name={n} x={at.x + dir.x * 13} y={at.y + dir.y * 13 + 4} />;
  });

  const roadPx = road.map(px);
  const pathPx = tracing ? [startPoint, ...path.map((_, k) => path.slice(0, k + 1).reduce((p, s) => (s === 'r' ? { x: p.x + 1, y: p.y } : { x: p.x, y: p.y + 1 }), startPoint))].map(px) : [];

  // Choosing points.
  const chosenPoints = chosen.map((n) => points.get(n)!).filter(Boolean);
  const complete = choosing > 0 && chosen.length === choosing;
  const shape = complete ? classifyPoints(chosenPoints) : null;
  const press = (name: string) => {
    let next: string[];
    if (complete) next = [name];
    else if (chosen.includes(name)) next = chosen.filter((n) => n !== name);
    else next = [...chosen, name];
    setChosen(next);
    if (next.length === choosing) {
      const kind = classifyPoints(next.map((n) => points.get(n)!));
      const key = [...next].sort().join(',');
      if (kind !== null && !found.some((f) => f.key === key)) setFound([...found, { key, shape: kind }]);
    }
  };
  const groups = listItems(campos.grupos)
    .map((g) => /^(\S+)\s+«([^»]*)»/.exec(g))
    .filter((m): m is RegExpExecArray => m !== null)
    .map((m) => ({ point: m[1].replace(/(?:_?\d+|['′])$/, ''), name: m[2] }));
  const groupOf = (n: string) => n.replace(/(?:_?\d+|['′])$/, '');
  const groupCounts = (names: readonly string[]) =>
    groups.map((g) => `${names.filter((n) => groupOf(n) === g.point).length} ${g.name}`).join(', ');

  let message: ReactNode = null;
  if (choosing > 0) {
    let line: string;
    if (!complete) line = w.chooseMore(choosing - chosen.length);
    else if (shape === null) line = choosing === 3 ? w.inLine3 : w.inLine4;
    else line = `${w.itIs}${w.shapes[shape][0]}${groups.length > 0 ? ` (${groupCounts(chosen)})` : ''}.`;
    const tally = new Map<ShapeName, number>();
    found.forEach((f) => tally.set(f.shape, (tally.get(f.shape) ?? 0) + 1));
    message = (
      <div className="cx-figure-message" aria-live="polite">
        <p>{line}</p>
        {found.length > 0 && (
          <p>
            {w.found}{' '}
            {[...tally].map(([s, n]) => `${n} ${w.shapes[s][n === 1 ? 0 : 1]}`).join(', ')}
          </p>
        )}
      </div>
    );
  }

  let tracer: ReactNode = null;
  if (tracing) {
    const canRight = pathEnd.x < endPoint.x - 1e-9;
    const canUp = pathEnd.y < endPoint.y - 1e-9;
    const letters = path.map((s) => (s === 'r' ? w.rightLetter : w.upLetter)).join('');
    const bits = path.map((s) => (s === 'r' ? '1' : '0')).join('');
    const right = Math.round(endPoint.x - startPoint.x);
    const up = Math.round(endPoint.y - startPoint.y);
    const reached = !canRight && !canUp;
    const endName = ordered[ordered.length - 1][0];
    const step = (s: 'r' | 'u') => setPath([...path, s]);
    tracer = (
      <div
        className="cx-figure-tracer"
        tabIndex={0}
        onKeyDown={(e) => {
          if (e.key === 'ArrowRight' && canRight) step('r');
          else if (e.key === 'ArrowUp' && canUp) step('u');
          else if (e.key === 'Backspace') setPath(path.slice(0, -1));
          else return;
          e.preventDefault();
        }}
      >
        <div className="cx-figure-buttons">
          <button type="button" aria-label={w.stepRight} disabled={!canRight} onClick={() => step('r')}>→</button>
          <button type="button" aria-label={w.stepUp} disabled={!canUp} onClick={() => step('u')}>↑</button>
          <button type="button" disabled={path.length === 0} onClick={() => setPath(path.slice(0, -1))}>{w.deleteLastStep}</button>
          <button type="button" disabled={path.length === 0} onClick={() => setPath([])}>{w.startAgain}</button>
        </div>
        <p className="cx-figure-message" aria-live="polite" data-path={path.join('')}>
          {w.letters} {letters === '' ? '—' : letters}
          {w.bits} {bits === '' ? '—' : bits}
          {reached ? (
            <>
              {w.reached(endName)}
              <MathLine text={`$\\binom{${right + up}}{${right}} = ${pathsCount(right, up)}$`} />
              {w.paths}
            </>
          ) : (
            w.missing(Math.max(0, Math.round(endPoint.x - pathEnd.x)), Math.max(0, Math.round(endPoint.y - pathEnd.y)))
          )}
        </p>
      </div>
    );
  }

  const title = tracing ? (path.length === 0 ? '—' : path.map((s) => (s === 'r' ? w.rightLetter : w.upLetter)).join('')) : campos.titulo?.trim();
  const outlineColour = shape === null ? swatch('vermelho').stroke : swatch('laranja').stroke;
  return (
    <FigureFrame
      kind="desenho"
      label={w.drawing}
      title={title}
      width={width}
      height={height}
      below={
        <>
          {tracer}
          {message}
        </>
      }
    >
      {grid && (
        <g fill={FIGURE.shade}>
          {Array.from({ length: Math.floor(grid.xmax) - Math.ceil(grid.xmin) + 1 }, (_, i) => Math.ceil(grid.xmin) + i).flatMap((x) =>
            Array.from({ length: Math.floor(grid.ymax) - Math.ceil(grid.ymin) + 1 }, (_, j) => Math.ceil(grid.ymin) + j).map((y) => {
              const p = px({ x, y });
              return <circle key={`${x},${y}`} cx={p.x} cy={p.y} r={2.8} />;
            }),
          )}
        </g>
      )}
      {fills}
      {lines}
      {curves}
      {roadPx.length >= 2 && (
        <g>
          <path d={roadPx.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x} ${p.y}`).join('')} fill="none" stroke={swatch('laranja').stroke} strokeWidth={2.4} />
          <circle cx={roadPx[roadPx.length - 1].x} cy={roadPx[roadPx.length - 1].y} r={4.5} fill={swatch('laranja').stroke} />
        </g>
      )}
      {tracing && (
        <g>
          {pathPx.length >= 2 && <path d={pathPx.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x} ${p.y}`).join('')} fill="none" stroke={swatch('azul').stroke} strokeWidth={3} />}
          <circle cx={pathPx[pathPx.length - 1].x} cy={pathPx[pathPx.length - 1].y} r={6} fill={swatch('laranja').stroke} />
        </g>
      )}
      {complete && (
        <path
          d={around(chosenPoints.map(px)).map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x} ${p.y}`).join('') + 'Z'}
          fill={shape === null ? 'none' : 'rgba(224,123,26,0.15)'}
          stroke={outlineColour}
          strokeWidth={2.4}
        />
      )}
      {balls}
      {names}
      {texts}
      {choosing > 0 &&
        ordered.map(([n, p]) => {
          const at = px(p);
          const on = chosen.includes(n);
          return (
            <g
              key={`b${n}`}
              role="button"
              tabIndex={0}
              aria-pressed={on}
              aria-label={w.point(n)}
              style={{ cursor: 'pointer' }}
              onClick={() => press(n)}
              onKeyDown={(e) => {
                if (e.key === 'Enter' || e.key === ' ') {
                  e.preventDefault();
                  press(n);
                }
              }}
            >
              <circle cx={at.x} cy={at.y} r={15} fill="transparent" />
              <circle cx={at.x} cy={at.y} r={3.8} fill={FIGURE.ink} />
              {on && <circle cx={at.x} cy={at.y} r={7.5} fill={complete && shape === null ? swatch('vermelho').stroke : swatch('laranja').stroke} />}
            </g>
          );
        })}
      <Handles handles={handles} onMove={onMove} onKey={onKey} texts={handleTexts} toPx={px} fromPx={(p) => ({ x: box.xmin + (p.x - margin) / scale, y: box.ymax - (p.y - margin) / scale })} scale={scale} />
    </FigureFrame>
  );
}
