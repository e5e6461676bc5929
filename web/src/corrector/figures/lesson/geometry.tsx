// Right triangles, circles, shadows, polygons in circles, conic sections,
// Eratosthenes' measurement, figures on spheres and the golden rectangle.
import type { ReactNode } from 'react';
import { commaList, readFigureNumber } from '../language';
import { ArrowHead, PointName, type Pt, FIGURE, swatch } from '../drawings/common';
import { integerField, mathNumber, numberField, shown } from './fields';
import type { LessonKind, LessonPicture } from './picture';

const MARGIN = 26;
export const MAX_POLYGON_SIDES = 1000;
export const MAX_POLYGON_PICTURES = 6;
export const MAX_CONE_PICTURES = 4;
export const MAX_GOLDEN_CUTS = 8;
// Sides of a triangle that barely close make no triangle.
const TRIANGLE_TOLERANCE = 1e-9;

const pts = (ps: readonly Pt[]) => ps.map((p) => `${p.x.toFixed(2)},${p.y.toFixed(2)}`).join(' ');
const deg = (r: number) => (r * 180) / Math.PI;
const rad = (d: number) => (d * Math.PI) / 180;

// The vertices of a triangle with sides a = BC, b = CA, c = AB: B at the
// origin, C on the x axis; null when the sides do not make a triangle.
export function triangleVertices(a: number, b: number, c: number): { A: Pt; B: Pt; C: Pt } | null {
  if (!(a > 0 && b > 0 && c > 0)) return null;
  if (a + b <= c + TRIANGLE_TOLERANCE || b + c <= a + TRIANGLE_TOLERANCE || a + c <= b + TRIANGLE_TOLERANCE) return null;
  const x = (a * a + c * c - b * b) / (2 * a);
  const y = Math.sqrt(Math.max(0, c * c - x * x));
  return { A: { x, y }, B: { x: 0, y: 0 }, C: { x: a, y: 0 } };
}

// The angle at a vertex, in degrees.
export function angleAt(vertex: Pt, p: Pt, q: Pt): number {
  const a = Math.atan2(p.y - vertex.y, p.x - vertex.x);
  const b = Math.atan2(q.y - vertex.y, q.x - vertex.x);
  let d = Math.abs(deg(a - b));
  if (d > 180) d = 360 - d;
  return d;
}

// A mapping of figure units into a box, y upwards, one scale for both axes.
function fit(points: readonly Pt[], maxW: number, maxH: number, margin = MARGIN) {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const xmin = Math.min(...xs);
  const xmax = Math.max(...xs);
  const ymin = Math.min(...ys);
  const ymax = Math.max(...ys);
  const scale = Math.min(maxW / Math.max(1e-9, xmax - xmin), maxH / Math.max(1e-9, ymax - ymin));
  return {
    scale,
    width: Math.ceil((xmax - xmin) * scale + 2 * margin),
    height: Math.ceil((ymax - ymin) * scale + 2 * margin),
    at: (p: Pt): Pt => ({ x: margin + (p.x - xmin) * scale, y: margin + (ymax - p.y) * scale }),
  };
}

export const triangulo: LessonKind = (campos, words) => {
  const sides = commaList(campos.lados).map((t) => readFigureNumber(t));
  if (sides.length !== 3 || sides.some((s) => s === null)) return null;
  const [a, b, c] = sides as number[];
  const v = triangleVertices(a, b, c);
  if (v === null) return null;
  const show = commaList(campos.mostra);
  const map = fit([v.A, v.B, v.C], 260, 180);
  const A = map.at(v.A);
  const B = map.at(v.B);
  const C = map.at(v.C);
  const centre = { x: (A.x + B.x + C.x) / 3, y: (A.y + B.y + C.y) / 3 };
  const away = (p: Pt, d: number): Pt => {
    const dx = p.x - centre.x;
    const dy = p.y - centre.y;
    const l = Math.hypot(dx, dy) || 1;
    return { x: p.x + (dx / l) * d, y: p.y + (dy / l) * d + 4 };
  };
  const parts: ReactNode[] = [<polygon key="t" points={pts([A, B, C])} fill={swatch('azul').fill} stroke={swatch('azul').stroke} strokeWidth={1.8} />];
  const vertices: [string, Pt, Pt, Pt][] = [['A', A, B, C], ['B', B, C, A], ['C', C, A, B]];
  for (const [name, p] of vertices) {
    const at = away(p, 13);
    parts.push(<PointName key={name} name={name} x={at.x} y={at.y} />);
  }
  // Each side's length stands at its middle, outside the triangle.
  const sideLabels: [number, Pt, Pt][] = [[a, B, C], [b, C, A], [c, A, B]];
  sideLabels.forEach(([length, p, q], i) => {
    const at = away({ x: (p.x + q.x) / 2, y: (p.y + q.y) / 2 }, 12);
    parts.push(
      <text key={`s${i}`} x={at.x} y={at.y} textAnchor="middle" fontSize={12} fill={swatch('azul').text}>
        {shown(length)}
      </text>,
    );
  });
  if (show.includes('angulos')) {
    for (const [name, p, q, r] of vertices) {
      const inside = { x: p.x + (centre.x - p.x) * 0.32, y: p.y + (centre.y - p.y) * 0.32 + 4 };
      parts.push(
        <text key={`a${name}`} data-angle={name} x={inside.x} y={inside.y} textAnchor="middle" fontSize={11} fill={swatch('laranja').text}>
          {`${shown(angleAt(p, q, r), 1)}°`}
        </text>,
      );
    }
  }
  if (show.includes('angulo-reto')) {
    // The right angle is at the vertex opposite the longest side, when the
    // sides make one.
    const found = vertices.find(([, p, q, r]) => Math.abs(angleAt(p, q, r) - 90) < 1e-6);
    if (found !== undefined) {
      const [name, p, q, r] = found;
      const unit = (t: Pt) => {
        const l = Math.hypot(t.x - p.x, t.y - p.y) || 1;
        return { x: ((t.x - p.x) / l) * 12, y: ((t.y - p.y) / l) * 12 };
      };
      const u = unit(q);
      const w = unit(r);
      parts.push(<polyline key="right" data-right-angle={name} points={pts([{ x: p.x + u.x, y: p.y + u.y }, { x: p.x + u.x + w.x, y: p.y + u.y + w.y }, { x: p.x + w.x, y: p.y + w.y }])} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={1.4} />);
    }
  }
  return [{ width: map.width, height: map.height, label: words.figureWords.triangle(words.listed([a, b, c].map((s) => shown(s)))), svg: parts }];
};

export const sombras: LessonKind = (campos, words) => {
  const height = numberField(campos.altura, 2);
  const shadow = numberField(campos.sombra, 3);
  const other = numberField(campos.outra, 0);
  if (!(height > 0 && shadow > 0)) return null;
  const w = words.figureWords;
  const picture = (h: number | null, s: number): LessonPicture => {
    const real = h ?? (height / shadow) * s;
    const map = fit([{ x: 0, y: 0 }, { x: s, y: 0 }, { x: 0, y: real }], 200, 150);
    const foot = map.at({ x: 0, y: 0 });
    const top = map.at({ x: 0, y: real });
    const end = map.at({ x: s, y: 0 });
    return {
      width: map.width + 20,
      height: map.height,
      label: h === null ? w.shadowUnknown(shown(s)) : w.shadow(shown(h), shown(s)),
      svg: (
        <>
          <line x1={foot.x - 12} y1={foot.y} x2={end.x + 16} y2={foot.y} stroke={swatch('cinzento').stroke} />
          <line x1={foot.x} y1={foot.y} x2={end.x} y2={end.y} stroke={FIGURE.quiet} strokeWidth={5} strokeOpacity={0.45} />
          <line x1={foot.x} y1={foot.y} x2={top.x} y2={top.y} stroke={swatch('roxo').stroke} strokeWidth={3} />
          <line x1={top.x} y1={top.y} x2={end.x} y2={end.y} stroke={swatch('amarelo').stroke} strokeWidth={1.6} strokeDasharray="6 4" />
          <text x={foot.x - 8} y={(foot.y + top.y) / 2 + 4} textAnchor="end" fontSize={12} fill={swatch('roxo').text}>
            {h === null ? '?' : shown(h)}
          </text>
          <text x={(foot.x + end.x) / 2} y={foot.y + 16} textAnchor="middle" fontSize={12} fill={FIGURE.quiet}>
            {shown(s)}
          </text>
        </>
      ),
    };
  };
  return other > 0 ? [picture(height, shadow), picture(null, other)] : [picture(height, shadow)];
};

// The square on a segment PQ, on the side away from `inside`.
function square_on(p: Pt, q: Pt, inside: Pt): Pt[] {
  const dx = q.x - p.x;
  const dy = q.y - p.y;
  let n = { x: -dy, y: dx };
  const mid = { x: (p.x + q.x) / 2, y: (p.y + q.y) / 2 };
  if ((inside.x - mid.x) * n.x + (inside.y - mid.y) * n.y > 0) n = { x: dy, y: -dx };
  return [p, q, { x: q.x + n.x, y: q.y + n.y }, { x: p.x + n.x, y: p.y + n.y }];
}

const centre_of = (ps: readonly Pt[]): Pt => ({ x: ps.reduce((s, p) => s + p.x, 0) / ps.length, y: ps.reduce((s, p) => s + p.y, 0) / ps.length });

export const pitagoras: LessonKind = (campos, words) => {
  const a = numberField(campos.a, 3);
  const b = numberField(campos.b, 4);
  if (!(a > 0 && b > 0)) return null;
  const c2 = a * a + b * b;
  const right = { x: 0, y: 0 };
  const P = { x: a, y: 0 };
  const Q = { x: 0, y: b };
  const inside = centre_of([right, P, Q]);
  const squares = [
    { ps: square_on(right, P, inside), area: a * a, cls: 'cx-lesson-light' },
    { ps: square_on(Q, right, inside), area: b * b, cls: 'cx-lesson-light' },
    { ps: square_on(P, Q, inside), area: c2, cls: 'cx-lesson-lit' },
  ];
  const map = fit(squares.flatMap((s) => s.ps), 240, 240, 12);
  return [
    {
      width: map.width,
      height: map.height,
      label: words.figureWords.rightTriangle(shown(a), shown(b)),
      caption: `$${mathNumber(a)}^2 + ${mathNumber(b)}^2 = ${mathNumber(c2)}$`,
      svg: (
        <>
          {squares.map((s, i) => {
            const at = map.at(centre_of(s.ps));
            return (
              <g key={i}>
                <polygon className={s.cls} points={pts(s.ps.map(map.at))} />
                <text x={at.x} y={at.y + 5} textAnchor="middle" fontSize={13} fill={FIGURE.ink}>
                  {shown(s.area)}
                </text>
              </g>
            );
          })}
          <polygon points={pts([right, P, Q].map(map.at))} fill={FIGURE.paper} stroke={FIGURE.ink} strokeWidth={1.6} />
        </>
      ),
    },
  ];
};

export const pitagorasBhaskara: LessonKind = (campos, words) => {
  const [a, b] = [numberField(campos.a, 3), numberField(campos.b, 4)].sort((x, y) => x - y);
  if (!(a > 0 && b > 0)) return null;
  // One right triangle with legs b (along x) and a (along y), turned three
  // times by a quarter about the point that makes the hypotenuses close
  // into the square on the hypotenuse; the right angles then make the
  // small square of side b − a.
  const centre = { x: (b - a) / 2, y: -(b - a) / 2 };
  const turn = (p: Pt, k: number): Pt => {
    let q = p;
    for (let i = 0; i < k; i += 1) q = { x: centre.x - (q.y - centre.y), y: centre.y + (q.x - centre.x) };
    return q;
  };
  const first = [{ x: 0, y: 0 }, { x: b, y: 0 }, { x: 0, y: a }];
  const triangles = [0, 1, 2, 3].map((k) => first.map((p) => turn(p, k)));
  const corners = triangles.map((t) => t[1]);
  const inner = triangles.map((t) => t[0]);
  const map = fit(corners, 200, 200, 14);
  const pieces = `4 \\cdot \\frac{${mathNumber(a)} \\cdot ${mathNumber(b)}}{2} + (${mathNumber(b)} - ${mathNumber(a)})^2`;
  return [
    {
      width: map.width,
      height: map.height,
      label: words.figureWords.squareOnHypotenuse(shown(a), shown(b)),
      caption: `$c^2 = ${pieces} = ${mathNumber(a * a + b * b)}$`,
      svg: (
        <>
          {triangles.map((t, i) => (
            <polygon key={i} className={i % 2 === 0 ? 'cx-lesson-dark' : 'cx-lesson-light'} points={pts(t.map(map.at))} />
          ))}
          {b > a && <polygon data-small-square="" points={pts(inner.map(map.at))} fill={FIGURE.paper} stroke={FIGURE.ink} />}
          <polygon points={pts(corners.map(map.at))} fill="none" stroke={FIGURE.ink} strokeWidth={1.8} />
        </>
      ),
    },
  ];
};

const POLYGON_R = 52;

// The bounds of π by the perimeters of the regular n-gons inside and around
// a circle of diameter 1.
export const polygonBounds = (n: number): [number, number] => [n * Math.sin(Math.PI / n), n * Math.tan(Math.PI / n)];

export const poligonosNoCirculo: LessonKind = (campos, words) => {
  const counts = commaList(campos.lados)
    .map((t) => readFigureNumber(t.replace(/\s+/g, '')))
    .filter((v): v is number => v !== null && Number.isFinite(v))
    .map((v) => Math.round(v))
    .filter((n) => n >= 3 && n <= MAX_POLYGON_SIDES)
    .slice(0, MAX_POLYGON_PICTURES);
  if (counts.length === 0) return null;
  const w = words.figureWords;
  const c = { x: 70, y: 70 };
  return counts.map((n) => {
    const vertex = (k: number, r: number): Pt => ({ x: c.x + r * Math.sin((2 * Math.PI * k) / n), y: c.y - r * Math.cos((2 * Math.PI * k) / n) });
    const around = POLYGON_R / Math.cos(Math.PI / n);
    const inside = Array.from({ length: n }, (_, k) => vertex(k, POLYGON_R));
    const outside = Array.from({ length: n }, (_, k) => vertex(k, around));
    const [low, high] = polygonBounds(n);
    const four = (v: number) => v.toFixed(4).replace('.', '{,}');
    return {
      width: 140,
      height: 140,
      label: w.polygons(String(n)),
      caption: `${w.sides(n)}: $${four(low)} < \\pi < ${four(high)}$`,
      svg: (
        <g data-sides={n}>
          <polygon points={pts(outside)} fill="none" stroke={swatch('laranja').stroke} strokeWidth={1.4} />
          <circle cx={c.x} cy={c.y} r={POLYGON_R} fill="none" stroke={FIGURE.ink} strokeWidth={1.6} />
          <polygon points={pts(inside)} fill={swatch('azul').fill} fillOpacity={0.6} stroke={swatch('azul').stroke} strokeWidth={1.4} />
        </g>
      ),
    };
  });
};

const CIRCLE_R = 70;

export const circulo: LessonKind = (campos, words) => {
  const diameter = campos.diametro?.trim() || 'd';
  const show = campos.mostra?.trim();
  const w = words.figureWords;
  const c = { x: 90, y: 86 };
  const lit = show === 'area' || show === 'perimetro' ? show : null;
  const caption = lit === 'area' ? w.area : lit === 'perimetro' ? w.perimeter : `$d = ${/^\p{L}$/u.test(diameter) ? diameter : `\\text{${diameter.replace(/[{}\\$]/g, '')}}`}$`;
  return [
    {
      width: 180,
      height: 172,
      label: w.circle(diameter),
      caption,
      svg: (
        <g data-lit={lit ?? undefined}>
          <circle cx={c.x} cy={c.y} r={CIRCLE_R} className={lit === 'area' ? 'cx-lesson-lit' : undefined} fill={lit === 'area' ? undefined : 'none'} stroke={lit === 'perimetro' ? swatch('laranja').stroke : FIGURE.ink} strokeWidth={lit === 'perimetro' ? 4 : 1.6} />
          <line x1={c.x - CIRCLE_R} y1={c.y} x2={c.x + CIRCLE_R} y2={c.y} stroke={swatch('azul').stroke} strokeWidth={1.8} />
          <circle cx={c.x} cy={c.y} r={2.5} fill={FIGURE.ink} />
          <text x={c.x} y={c.y - 7} textAnchor="middle" fontSize={13} fontStyle="italic" fill={swatch('azul').text}>
            {diameter}
          </text>
        </g>
      ),
    },
  ];
};

const CONICS = ['circulo', 'elipse', 'parabola', 'hiperbole'] as const;
type Conic = (typeof CONICS)[number];

// The cutting plane through the double cone, and the curve it leaves, in a
// 150 × 170 box for the cone and a 110 × 170 box for the curve.
function cone_cut(conic: Conic): { plane: [Pt, Pt]; curve: ReactNode } {
  const cx = 55;
  switch (conic) {
    case 'circulo':
      return { plane: [{ x: 5, y: 42 }, { x: 145, y: 42 }], curve: <circle cx={cx} cy={85} r={34} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} /> };
    case 'elipse':
      return { plane: [{ x: 10, y: 22 }, { x: 140, y: 62 }], curve: <ellipse cx={cx} cy={85} rx={44} ry={26} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} /> };
    case 'parabola':
      return { plane: [{ x: 40, y: 2 }, { x: 130, y: 86 }], curve: <path d="M 15 35 Q 55 175 95 35" fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} /> };
    case 'hiperbole':
      return {
        plane: [{ x: 100, y: 2 }, { x: 100, y: 168 }],
        curve: (
          <>
            <path d="M 20 10 Q 55 110 90 10" fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} />
            <path d="M 20 160 Q 55 60 90 160" fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} />
          </>
        ),
      };
  }
}

export const coneCortado: LessonKind = (campos, words) => {
  const cuts = commaList(campos.cortes).filter((c): c is Conic => (CONICS as readonly string[]).includes(c)).slice(0, MAX_CONE_PICTURES);
  if (cuts.length === 0) return null;
  const w = words.figureWords;
  return cuts.map((conic) => {
    const { plane, curve } = cone_cut(conic);
    const name = w.conicNames[conic] ?? conic;
    return {
      width: 270,
      height: 170,
      label: w.cone(name),
      caption: name,
      svg: (
        <g data-conic={conic}>
          <line x1={20} y1={5} x2={130} y2={165} stroke={FIGURE.quiet} strokeWidth={1.4} />
          <line x1={130} y1={5} x2={20} y2={165} stroke={FIGURE.quiet} strokeWidth={1.4} />
          <ellipse cx={75} cy={5} rx={55} ry={6} fill="none" stroke={FIGURE.quiet} />
          <ellipse cx={75} cy={165} rx={55} ry={6} fill="none" stroke={FIGURE.quiet} />
          <line x1={plane[0].x} y1={plane[0].y} x2={plane[1].x} y2={plane[1].y} stroke={swatch('azul').stroke} strokeWidth={2.4} strokeOpacity={0.8} />
          <g transform="translate(158, 0)">{curve}</g>
        </g>
      ),
    };
  });
};

// The drawn angle is never narrower than this, so the picture stays legible.
const MIN_DRAWN_EARTH_ANGLE = 24;

export const eratostenes: LessonKind = (campos, words) => {
  const angle = numberField(campos.angulo, 7.2);
  if (!(angle > 0 && angle < 90)) return null;
  const drawn = rad(Math.max(MIN_DRAWN_EARTH_ANGLE, angle));
  const c = { x: 150, y: 170 };
  const R = 110;
  const syene = { x: c.x, y: c.y - R };
  const alex = { x: c.x - R * Math.sin(drawn), y: c.y - R * Math.cos(drawn) };
  const up = { x: (alex.x - c.x) / R, y: (alex.y - c.y) / R };
  const stickTop = { x: alex.x + up.x * 30, y: alex.y + up.y * 30 };
  const rays = [-40, 0, 60, 120].map((x) => x);
  const arc = (centre: Pt, r: number, from: number, to: number) =>
    `M ${centre.x + r * Math.sin(from)} ${centre.y - r * Math.cos(from)} A ${r} ${r} 0 0 0 ${centre.x + r * Math.sin(to)} ${centre.y - r * Math.cos(to)}`;
  return [
    {
      width: 300,
      height: 290,
      label: words.figureWords.earth(shown(angle, 1)),
      svg: (
        <>
          <circle cx={c.x} cy={c.y} r={R} fill={swatch('ciano').fill} stroke={swatch('ciano').text} strokeWidth={1.6} />
          {rays.map((dx, i) => (
            <line key={i} x1={c.x + dx - 20} y1={0} x2={c.x + dx - 20} y2={c.y - Math.sqrt(Math.max(0, R * R - (dx - 20) ** 2))} stroke={swatch('amarelo').stroke} strokeWidth={1.4} strokeDasharray="5 4" />
          ))}
          <line x1={stickTop.x} y1={0} x2={stickTop.x} y2={stickTop.y} stroke={swatch('amarelo').stroke} strokeWidth={1.6} />
          <line x1={c.x} y1={c.y} x2={syene.x} y2={syene.y - 8} stroke={FIGURE.quiet} strokeDasharray="3 3" />
          <line x1={c.x} y1={c.y} x2={stickTop.x} y2={stickTop.y} stroke={FIGURE.quiet} strokeDasharray="3 3" />
          <line x1={alex.x} y1={alex.y} x2={stickTop.x} y2={stickTop.y} stroke={swatch('roxo').stroke} strokeWidth={3} />
          <path d={arc(stickTop, 16, 0, -drawn)} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={1.6} />
          <path d={arc(c, 24, 0, -drawn)} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={1.6} />
          <text x={c.x - 6} y={c.y - 30} textAnchor="end" fontSize={11} fill={swatch('vermelho').text}>{`${shown(angle, 1)}°`}</text>
          <text x={stickTop.x + 4} y={stickTop.y - 18} fontSize={11} fill={swatch('vermelho').text}>{`${shown(angle, 1)}°`}</text>
          <text x={syene.x + 6} y={syene.y - 6} fontSize={11} fill={FIGURE.ink}>{words.figureWords.syene}</text>
          <text x={alex.x - 8} y={alex.y + 4} textAnchor="end" fontSize={11} fill={FIGURE.ink}>{words.figureWords.alexandria}</text>
        </>
      ),
    },
  ];
};

export const trianguloNaEsfera: LessonKind = (campos, words) => {
  const given = commaList(campos.angulos).map((t) => readFigureNumber(t));
  const angles = [0, 1, 2].map((i) => {
    const v = given[i];
    return v !== null && v !== undefined && v > 0 && v < 360 ? v : 90;
  });
  const sum = angles[0] + angles[1] + angles[2];
  const c = { x: 110, y: 110 };
  const R = 90;
  // The pole at the top; two points of the equator, seen obliquely, apart
  // by the pole's angle.
  const pole = { x: c.x, y: c.y - R };
  const eq = (t: number): Pt => ({ x: c.x + R * Math.sin(t), y: c.y + R * 0.28 * Math.cos(t) });
  const t0 = rad(-angles[0] / 2);
  const t1 = rad(angles[0] / 2);
  const P = eq(t0);
  const Q = eq(t1);
  const meridian = (p: Pt) => `M ${pole.x} ${pole.y} Q ${p.x + (p.x - c.x) * 0.25} ${(pole.y + p.y) / 2 - 10} ${p.x} ${p.y}`;
  const steps = 24;
  const along = Array.from({ length: steps + 1 }, (_, k) => eq(t0 + ((t1 - t0) * k) / steps));
  const sumText = mathNumber(sum, 1);
  return [
    {
      width: 220,
      height: 220,
      label: words.figureWords.sphericalTriangle(words.listed(angles.map((a) => `${shown(a, 1)}°`))),
      caption: `$${angles.map((a) => `${mathNumber(a, 1)}^\\circ`).join(' + ')} = ${sumText}^\\circ$`,
      svg: (
        <>
          <circle cx={c.x} cy={c.y} r={R} fill={swatch('ciano').fill} stroke={swatch('ciano').text} strokeWidth={1.6} />
          <ellipse cx={c.x} cy={c.y} rx={R} ry={R * 0.28} fill="none" stroke={swatch('ciano').text} strokeDasharray="4 3" />
          <path d={meridian(P)} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} />
          <path d={meridian(Q)} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} />
          <polyline points={pts(along)} fill="none" stroke={swatch('vermelho').stroke} strokeWidth={2} />
          <circle cx={pole.x} cy={pole.y} r={3} fill={FIGURE.ink} />
        </>
      ),
    },
  ];
};

export const GOLDEN_RATIO = (1 + Math.sqrt(5)) / 2;

export const retanguloDeOuro: LessonKind = (campos, words) => {
  const cuts = integerField(campos.cortes, 4, 1, MAX_GOLDEN_CUTS);
  const W = 280;
  const H = W / GOLDEN_RATIO;
  const o = 6;
  let rect = { x: o, y: o, w: W, h: H };
  const squares: ReactNode[] = [];
  for (let k = 0; k < cuts; k += 1) {
    const s = Math.min(rect.w, rect.h);
    const side = k % 4;
    // Left, top, right, bottom in turn.
    let sq: { x: number; y: number };
    if (side === 0) {
      sq = { x: rect.x, y: rect.y };
      rect = { x: rect.x + s, y: rect.y, w: rect.w - s, h: rect.h };
    } else if (side === 1) {
      sq = { x: rect.x, y: rect.y };
      rect = { x: rect.x, y: rect.y + s, w: rect.w, h: rect.h - s };
    } else if (side === 2) {
      sq = { x: rect.x + rect.w - s, y: rect.y };
      rect = { x: rect.x, y: rect.y, w: rect.w - s, h: rect.h };
    } else {
      sq = { x: rect.x, y: rect.y + rect.h - s };
      rect = { x: rect.x, y: rect.y, w: rect.w, h: rect.h - s };
    }
    squares.push(<rect key={k} data-cut={k} className={k % 2 === 0 ? 'cx-lesson-light' : 'cx-lesson-dark'} x={sq.x} y={sq.y} width={s} height={s} />);
  }
  return [
    {
      width: W + 2 * o,
      height: Math.ceil(H + 2 * o),
      label: words.figureWords.goldenRectangle(cuts),
      caption: '$\\dfrac{1 + \\sqrt{5}}{2} \\approx 1{,}618$',
      svg: (
        <>
          {squares}
          <rect x={o} y={o} width={W} height={H} fill="none" stroke={FIGURE.ink} strokeWidth={1.6} />
        </>
      ),
    },
  ];
};

// The largest angle (in degrees) the unit circle is drawn for, either way.
export const MAX_UNIT_CIRCLE_DEGREES = 3600;

// An angle in degrees, or a multiple of π (then in radians).
export function readAngle(text: string | undefined, fallback: number): { degrees: number; written: string } {
  const t = text?.trim() ?? '';
  if (t.includes('π')) {
    const v = readFigureNumber(t);
    if (v !== null && Math.abs(deg(v)) <= MAX_UNIT_CIRCLE_DEGREES) return { degrees: deg(v), written: t.replace(/\s+/g, '') };
  } else {
    const v = readFigureNumber(t);
    if (v !== null && Math.abs(v) <= MAX_UNIT_CIRCLE_DEGREES) return { degrees: v, written: `${shown(v, 4)}°` };
  }
  return { degrees: fallback, written: `${fallback}°` };
}

// The exact values of the cosine or sine at multiples of 30° and 45°.
const EXACT: Record<string, string> = {
  '0': '0',
  '0.5': '\\frac{1}{2}',
  '-0.5': '-\\frac{1}{2}',
  '1': '1',
  '-1': '-1',
  [String(Math.round((Math.SQRT2 / 2) * 1e6) / 1e6)]: '\\frac{\\sqrt{2}}{2}',
  [String(-Math.round((Math.SQRT2 / 2) * 1e6) / 1e6)]: '-\\frac{\\sqrt{2}}{2}',
  [String(Math.round((Math.sqrt(3) / 2) * 1e6) / 1e6)]: '\\frac{\\sqrt{3}}{2}',
  [String(-Math.round((Math.sqrt(3) / 2) * 1e6) / 1e6)]: '-\\frac{\\sqrt{3}}{2}',
};

export function trigValue(v: number, degrees: number): string {
  const exact = Math.abs(degrees / 30 - Math.round(degrees / 30)) < 1e-9 || Math.abs(degrees / 45 - Math.round(degrees / 45)) < 1e-9;
  if (exact) {
    const key = String(Math.round(v * 1e6) / 1e6 + 0);
    const found = EXACT[key === '-0' ? '0' : key];
    if (found !== undefined) return found;
  }
  return mathNumber(v, 3);
}

const UNIT_R = 100;

export const circuloTrigonometrico: LessonKind = (campos, words) => {
  const { degrees, written } = readAngle(campos.angulo, 30);
  const t = rad(degrees);
  const c = { x: 130, y: 125 };
  const cos = Math.cos(t);
  const sin = Math.sin(t);
  const P = { x: c.x + UNIT_R * cos, y: c.y - UNIT_R * sin };
  const normalised = ((degrees % 360) + 360) % 360;
  const large = normalised > 180 ? 1 : 0;
  const arcEnd = { x: c.x + 24 * cos, y: c.y - 24 * sin };
  const angleLatex = (written.endsWith('°') ? written.replace('°', '^\\circ').replace(',', '{,}') : written.replace(/π/g, '\\pi ')).replace('−', '-');
  return [
    {
      width: 260,
      height: 250,
      label: words.figureWords.unitCircle(written),
      caption: `$\\cos ${angleLatex} = ${trigValue(cos, degrees)},\\quad \\operatorname{sen} ${angleLatex} = ${trigValue(sin, degrees)}$`,
      svg: (
        <>
          <line x1={c.x - UNIT_R - 14} y1={c.y} x2={c.x + UNIT_R + 10} y2={c.y} stroke={FIGURE.line} />
          <ArrowHead tip={{ x: c.x + UNIT_R + 16, y: c.y }} from={c} colour={FIGURE.line} />
          <line x1={c.x} y1={c.y + UNIT_R + 14} x2={c.x} y2={c.y - UNIT_R - 10} stroke={FIGURE.line} />
          <ArrowHead tip={{ x: c.x, y: c.y - UNIT_R - 16 }} from={c} colour={FIGURE.line} />
          <circle cx={c.x} cy={c.y} r={UNIT_R} fill="none" stroke={FIGURE.ink} strokeWidth={1.6} />
          {Math.abs(normalised) > 1e-9 && <path d={`M ${c.x + 24} ${c.y} A 24 24 0 ${large} 0 ${arcEnd.x} ${arcEnd.y}`} fill="none" stroke={swatch('laranja').stroke} strokeWidth={1.8} />}
          <line x1={c.x} y1={c.y} x2={P.x} y2={P.y} stroke={FIGURE.ink} strokeWidth={1.8} />
          <line data-cosine="" x1={c.x} y1={c.y} x2={P.x} y2={c.y} stroke={swatch('azul').stroke} strokeWidth={3} />
          <line data-sine="" x1={P.x} y1={c.y} x2={P.x} y2={P.y} stroke={swatch('vermelho').stroke} strokeWidth={3} />
          <circle cx={P.x} cy={P.y} r={3.8} fill={FIGURE.ink} />
        </>
      ),
    },
  ];
};

const RADIAN_R = 90;

export const radiano: LessonKind = (campos, words) => {
  const radius = campos.raio?.trim() || 'r';
  const c = { x: 110, y: 110 };
  const end = { x: c.x + RADIAN_R * Math.cos(1), y: c.y - RADIAN_R * Math.sin(1) };
  return [
    {
      width: 220,
      height: 220,
      label: words.figureWords.radian(radius),
      svg: (
        <>
          <circle cx={c.x} cy={c.y} r={RADIAN_R} fill="none" stroke={FIGURE.ink} strokeWidth={1.6} />
          <path data-radian="" className="cx-lesson-lit" d={`M ${c.x} ${c.y} L ${c.x + RADIAN_R} ${c.y} A ${RADIAN_R} ${RADIAN_R} 0 0 0 ${end.x} ${end.y} Z`} />
          <path d={`M ${c.x + RADIAN_R} ${c.y} A ${RADIAN_R} ${RADIAN_R} 0 0 0 ${end.x} ${end.y}`} fill="none" stroke={swatch('laranja').stroke} strokeWidth={3} />
          <line x1={c.x} y1={c.y} x2={c.x + RADIAN_R} y2={c.y} stroke={swatch('azul').stroke} strokeWidth={2} />
          <line x1={c.x} y1={c.y} x2={end.x} y2={end.y} stroke={swatch('azul').stroke} strokeWidth={2} />
          <text x={c.x + RADIAN_R / 2} y={c.y + 16} textAnchor="middle" fontSize={13} fontStyle="italic" fill={swatch('azul').text}>
            {radius}
          </text>
          <text x={c.x + (RADIAN_R + 14) * Math.cos(0.5)} y={c.y - (RADIAN_R + 14) * Math.sin(0.5)} textAnchor="middle" fontSize={13} fontStyle="italic" fill={swatch('laranja').text}>
            {radius}
          </text>
        </>
      ),
    },
  ];
};

// The radius in the ratio of volumes: in parentheses when longer than one
// letter, left out when it is "1".
export function radiusPower(radius: string): string {
  if (radius === '1') return '';
  return radius.length > 1 ? `(${radius})^3` : `${radius}^3`;
}

export const esferaNoCilindro: LessonKind = (campos, words) => {
  const radius = (campos.raio?.trim() || 'r').replace(/[{}\\$]/g, '');
  const r = 60;
  const c = { x: 90, y: 90 };
  const cube = radiusPower(radius);
  return [
    {
      width: 180,
      height: 186,
      label: words.figureWords.sphereInCylinder(radius),
      caption: `$\\frac{4}{3}\\pi ${cube} : 2\\pi ${cube} = 2 : 3$`,
      svg: (
        <>
          <rect x={c.x - r} y={c.y - r} width={2 * r} height={2 * r} fill={swatch('cinzento').fill} stroke={FIGURE.quiet} />
          <ellipse cx={c.x} cy={c.y - r} rx={r} ry={r * 0.22} fill={FIGURE.ground} stroke={FIGURE.quiet} />
          <ellipse cx={c.x} cy={c.y + r} rx={r} ry={r * 0.22} fill="none" stroke={FIGURE.quiet} />
          <circle cx={c.x} cy={c.y} r={r} fill={swatch('azul').fill} stroke={swatch('azul').stroke} strokeWidth={1.6} />
          <ellipse cx={c.x} cy={c.y} rx={r} ry={r * 0.22} fill="none" stroke={swatch('azul').stroke} strokeDasharray="4 3" />
          <line x1={c.x} y1={c.y} x2={c.x + r} y2={c.y} stroke={FIGURE.ink} />
          <text x={c.x + r / 2} y={c.y - 5} textAnchor="middle" fontSize={13} fontStyle="italic" fill={FIGURE.ink}>
            {radius}
          </text>
        </>
      ),
    },
  ];
};

export const GEOMETRY_KINDS: Readonly<Record<string, LessonKind>> = {
  triangulo,
  sombras,
  pitagoras,
  'pitagoras-bhaskara': pitagorasBhaskara,
  'poligonos-no-circulo': poligonosNoCirculo,
  circulo,
  'cone-cortado': coneCortado,
  eratostenes,
  'triangulo-na-esfera': trianguloNaEsfera,
  'retangulo-de-ouro': retanguloDeOuro,
  'circulo-trigonometrico': circuloTrigonometrico,
  radiano,
  'esfera-no-cilindro': esferaNoCilindro,
};
