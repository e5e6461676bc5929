// Ruler-and-compass constructions: points, segments, lines, circles, their
// intersections, triangles and angle marks, made step by step.
import type { ReactNode } from 'react';
import { commaList, readFigureNumber } from '../language';
import { PointName, type Pt, FIGURE, swatch } from '../drawings/common';
import { readDrawingPoints } from '../drawings/drawing';
import type { LessonKind } from './picture';

const BOX = 300;
const MARGIN = 26;
// Two intersections closer than this are one touching point.
const TOUCH = 1e-9;
// A construction reads at most this many steps.
export const MAX_CONSTRUCTION_STEPS = 200;

const NAME = /[A-Z](?:'|′|_?\d)?/g;
const names_in = (text: string): string[] => text.match(NAME) ?? [];

type Straight = { kind: 'segmento' | 'reta'; a: Pt; b: Pt };
type Circle = { kind: 'circulo'; centre: Pt; r: number };
type Curve = Straight | Circle;

export interface Construction {
  points: Map<string, Pt>;
  segments: [Pt, Pt][];
  lines: [Pt, Pt][];
  circles: { centre: Pt; r: number }[];
  triangles: Pt[][];
  angles: [Pt, Pt, Pt][];
}

const CHOOSERS = ['acima', 'abaixo', 'esquerda', 'direita'] as const;
type Chooser = (typeof CHOOSERS)[number];

function meet_straights(p: Straight, q: Straight): Pt[] {
  const d1 = { x: p.b.x - p.a.x, y: p.b.y - p.a.y };
  const d2 = { x: q.b.x - q.a.x, y: q.b.y - q.a.y };
  const cross = d1.x * d2.y - d1.y * d2.x;
  if (Math.abs(cross) < 1e-12) return [];
  const t = ((q.a.x - p.a.x) * d2.y - (q.a.y - p.a.y) * d2.x) / cross;
  const u = ((q.a.x - p.a.x) * d1.y - (q.a.y - p.a.y) * d1.x) / cross;
  if (p.kind === 'segmento' && (t < -TOUCH || t > 1 + TOUCH)) return [];
  if (q.kind === 'segmento' && (u < -TOUCH || u > 1 + TOUCH)) return [];
  return [{ x: p.a.x + t * d1.x, y: p.a.y + t * d1.y }];
}

function meet_straight_circle(s: Straight, c: Circle): Pt[] {
  const d = { x: s.b.x - s.a.x, y: s.b.y - s.a.y };
  const f = { x: s.a.x - c.centre.x, y: s.a.y - c.centre.y };
  const A = d.x * d.x + d.y * d.y;
  const B = 2 * (f.x * d.x + f.y * d.y);
  const C = f.x * f.x + f.y * f.y - c.r * c.r;
  const disc = B * B - 4 * A * C;
  if (A === 0 || disc < -TOUCH) return [];
  const root = Math.sqrt(Math.max(0, disc));
  const ts = root <= TOUCH ? [-B / (2 * A)] : [(-B - root) / (2 * A), (-B + root) / (2 * A)];
  return ts.filter((t) => s.kind !== 'segmento' || (t >= -TOUCH && t <= 1 + TOUCH)).map((t) => ({ x: s.a.x + t * d.x, y: s.a.y + t * d.y }));
}

function meet_circles(p: Circle, q: Circle): Pt[] {
  const dx = q.centre.x - p.centre.x;
  const dy = q.centre.y - p.centre.y;
  const d = Math.hypot(dx, dy);
  if (d === 0 || d > p.r + q.r + TOUCH || d < Math.abs(p.r - q.r) - TOUCH) return [];
  const a = (p.r * p.r - q.r * q.r + d * d) / (2 * d);
  const h = Math.sqrt(Math.max(0, p.r * p.r - a * a));
  const mid = { x: p.centre.x + (a * dx) / d, y: p.centre.y + (a * dy) / d };
  if (h <= TOUCH) return [mid];
  return [
    { x: mid.x - (h * dy) / d, y: mid.y + (h * dx) / d },
    { x: mid.x + (h * dy) / d, y: mid.y - (h * dx) / d },
  ];
}

export function meet(p: Curve, q: Curve): Pt[] {
  if (p.kind === 'circulo' && q.kind === 'circulo') return meet_circles(p, q);
  if (p.kind === 'circulo') return meet_straight_circle(q as Straight, p);
  if (q.kind === 'circulo') return meet_straight_circle(p, q);
  return meet_straights(p, q);
}

function choose(found: Pt[], chooser: Chooser | null): Pt | null {
  if (found.length === 1) return found[0];
  if (found.length !== 2 || chooser === null) return null;
  const [p, q] = found;
  switch (chooser) {
    case 'acima':
      return p.y >= q.y ? p : q;
    case 'abaixo':
      return p.y <= q.y ? p : q;
    case 'esquerda':
      return p.x <= q.x ? p : q;
    case 'direita':
      return p.x >= q.x ? p : q;
  }
}

// Runs the steps in order; a step that cannot be made is skipped.
export function runConstruction(pontos: string | undefined, passos: string | undefined): Construction {
  const points = readDrawingPoints(pontos);
  const made: Construction = { points, segments: [], lines: [], circles: [], triangles: [], angles: [] };
  // Curves by the names steps refer to them with: "AB" for a segment or
  // line through A and B, the centre's name for a circle.
  const curves = new Map<string, Curve>();
  const steps = commaList(passos).slice(0, MAX_CONSTRUCTION_STEPS);
  const point = (name: string) => points.get(name);
  for (let i = 0; i < steps.length; i += 1) {
    const step = steps[i];
    const m = /^(\S+)\s*(.*)$/.exec(step);
    if (m === null) continue;
    const [, word, rest] = m;
    const names = names_in(rest);
    if (word === 'segmento' || word === 'reta') {
      const [a, b] = [point(names[0] ?? ''), point(names[1] ?? '')];
      if (a === undefined || b === undefined || names.length !== 2) continue;
      (word === 'segmento' ? made.segments : made.lines).push([a, b]);
      curves.set(`${names[0]}${names[1]}`, { kind: word, a, b });
    } else if (word === 'circulo') {
      const cm = /^([A-Z](?:'|′|_?\d)?)\s+(?:raio\s+)?(.+)$/.exec(rest.trim());
      if (cm === null) continue;
      const centre = point(cm[1]);
      if (centre === undefined) continue;
      const through = names_in(cm[2]);
      let r: number | null = null;
      if (through.length === 2 && through.join('') === cm[2].replace(/\s+/g, '')) {
        const [p, q] = [point(through[0]), point(through[1])];
        if (p !== undefined && q !== undefined) r = Math.hypot(p.x - q.x, p.y - q.y);
      } else r = readFigureNumber(cm[2]);
      if (r === null || !(r > 0)) continue;
      made.circles.push({ centre, r });
      curves.set(cm[1], { kind: 'circulo', centre, r });
    } else if (word === 'ponto') {
      const pm = /^([A-Z](?:'|′|_?\d)?)\s*=\s*(\S+)\s*∩\s*(\S+)$/.exec(rest.trim());
      if (pm === null) continue;
      const [x, y] = [curves.get(pm[2]), curves.get(pm[3])];
      const next = steps[i + 1] as Chooser | undefined;
      const chooser = next !== undefined && (CHOOSERS as readonly string[]).includes(next) ? next : null;
      if (chooser !== null) i += 1;
      if (x === undefined || y === undefined) continue;
      const p = choose(meet(x, y), chooser);
      if (p !== null) points.set(pm[1], p);
    } else if (word === 'triangulo' || word === 'angulo') {
      const ps = names.map(point);
      if (names.length !== 3 || ps.some((p) => p === undefined)) continue;
      if (word === 'triangulo') made.triangles.push(ps as Pt[]);
      else made.angles.push(ps as [Pt, Pt, Pt]);
    }
    // "ponto P" alone marks an existing point, which is drawn anyway.
  }
  return made;
}

export const construcao: LessonKind = (campos, words) => {
  const made = runConstruction(campos.pontos, campos.passos);
  if (made.points.size === 0) return null;
  const all = [...made.points.values()];
  const xs = [...all.map((p) => p.x), ...made.circles.flatMap((c) => [c.centre.x - c.r, c.centre.x + c.r])];
  const ys = [...all.map((p) => p.y), ...made.circles.flatMap((c) => [c.centre.y - c.r, c.centre.y + c.r])];
  const xmin = Math.min(...xs);
  const xmax = Math.max(...xs);
  const ymin = Math.min(...ys);
  const ymax = Math.max(...ys);
  const scale = Math.min(BOX / Math.max(1e-9, xmax - xmin), BOX / Math.max(1e-9, ymax - ymin), xmax === xmin && ymax === ymin ? 1 : Infinity);
  const width = Math.ceil((xmax - xmin) * scale + 2 * MARGIN);
  const height = Math.ceil((ymax - ymin) * scale + 2 * MARGIN);
  const at = (p: Pt): Pt => ({ x: MARGIN + (p.x - xmin) * scale, y: MARGIN + (ymax - p.y) * scale });
  const line_across = ([a, b]: [Pt, Pt]): [Pt, Pt] => {
    // Far enough beyond both points to cross the whole picture.
    const d = { x: b.x - a.x, y: b.y - a.y };
    const l = Math.hypot(d.x, d.y) || 1;
    const reach = (Math.hypot(width, height) / scale) * 2;
    return [{ x: a.x - (d.x / l) * reach, y: a.y - (d.y / l) * reach }, { x: a.x + (d.x / l) * reach, y: a.y + (d.y / l) * reach }];
  };
  const centre = at({ x: all.reduce((s, p) => s + p.x, 0) / all.length, y: all.reduce((s, p) => s + p.y, 0) / all.length });
  const parts: ReactNode[] = [];
  made.triangles.forEach((t, i) => parts.push(<polygon key={`t${i}`} points={t.map(at).map((p) => `${p.x},${p.y}`).join(' ')} fill={swatch('laranja').fill} fillOpacity={0.7} stroke="none" />));
  // Pictures of one size share one clip.
  const clip = `cx-lesson-construction-${width}x${height}`;
  parts.push(
    <clipPath key="clip" id={clip}>
      <rect x={0} y={0} width={width} height={height} />
    </clipPath>,
  );
  made.circles.forEach((c, i) => {
    const p = at(c.centre);
    parts.push(<circle key={`c${i}`} data-circle="" cx={p.x} cy={p.y} r={c.r * scale} fill="none" stroke={swatch('cinzento').stroke} strokeWidth={1.2} />);
  });
  made.lines.forEach((l, i) => {
    const [a, b] = line_across(l).map(at);
    parts.push(<line key={`l${i}`} data-line="" x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke={swatch('cinzento').stroke} strokeWidth={1.2} clipPath={`url(#${clip})`} />);
  });
  made.segments.forEach((s, i) => {
    const [a, b] = s.map(at);
    parts.push(<line key={`s${i}`} data-segment="" x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke={swatch('azul').stroke} strokeWidth={1.8} />);
  });
  made.angles.forEach(([a, b, c], i) => {
    const [A, B, C] = [at(a), at(b), at(c)];
    const ua = Math.atan2(A.y - B.y, A.x - B.x);
    const uc = Math.atan2(C.y - B.y, C.x - B.x);
    let sweep = uc - ua;
    while (sweep <= -Math.PI) sweep += 2 * Math.PI;
    while (sweep > Math.PI) sweep -= 2 * Math.PI;
    const r = 15;
    const p1 = { x: B.x + r * Math.cos(ua), y: B.y + r * Math.sin(ua) };
    const p2 = { x: B.x + r * Math.cos(uc), y: B.y + r * Math.sin(uc) };
    parts.push(<path key={`a${i}`} d={`M ${p1.x} ${p1.y} A ${r} ${r} 0 0 ${sweep > 0 ? 1 : 0} ${p2.x} ${p2.y}`} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={1.4} />);
  });
  [...made.points].forEach(([name, p]) => {
    const q = at(p);
    const dx = q.x - centre.x;
    const dy = q.y - centre.y;
    const l = Math.hypot(dx, dy);
    const off = l < 1e-9 ? { x: 0, y: -13 } : { x: (dx / l) * 13, y: (dy / l) * 13 };
    parts.push(
      <g key={`p${name}`} data-point={name}>
        <circle cx={q.x} cy={q.y} r={3.2} fill={FIGURE.ink} />
        <PointName name={name} x={q.x + off.x} y={q.y + off.y + 4} />
      </g>,
    );
  });
  return [{ width, height, label: words.figureWords.construction(words.listed([...made.points.keys()])), svg: parts }];
};
