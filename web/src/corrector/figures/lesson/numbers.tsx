// Number lines, successor chains, the parts of a power and the coordinate
// grid.
import type { ReactNode } from 'react';
import { commaList, readFigureNumber } from '../language';
import { ArrowHead, Ball, PointName, tickStep, multiples, type Pt, FIGURE, swatch } from '../drawings/common';
import { readDrawingPoints } from '../drawings/drawing';
import { integerField, readJump, shown } from './fields';
import type { LessonKind } from './picture';

// A line of at most this many units is drawn in its short form.
export const SHORT_LINE_UNITS = 24;
const SHORT_SPACING = 28;
const LONG_TICK_SPACING = 34;
const LONG_MIN = 220;
const LONG_MAX = 560;
// The most ticks a long line draws, whatever its step.
export const MAX_LINE_TICKS = 200;
export const MAX_SUCCESSORS = 20;
const SUCCESSOR_R = 15;
const SUCCESSOR_APART = 46;

export const reta: LessonKind = (campos, words) => {
  const from = readFigureNumber(campos.de) ?? -5;
  const to = readFigureNumber(campos.ate) ?? 5;
  if (!(to > from)) return null;
  const marks = commaList(campos.marca).map((t) => readFigureNumber(t)).filter((v): v is number => v !== null && v >= from && v <= to);
  const jump = readJump(campos.salto);
  const givenStep = readFigureNumber(campos.passo);
  const vertical = campos.vertical?.trim() === 'sim';
  const w = words.figureWords;
  const short = campos.passo === undefined && jump === null && !vertical && to - from <= SHORT_LINE_UNITS;
  const pad = 24;
  if (short) {
    const first = Math.ceil(from);
    const last = Math.floor(to);
    const length = (to - from) * SHORT_SPACING;
    const x = (v: number) => pad + (v - from) * SHORT_SPACING;
    const y = 30;
    const numbers: ReactNode[] = [];
    for (let k = first; k <= last; k += 1) {
      numbers.push(
        <g key={k}>
          <line x1={x(k)} y1={y - 5} x2={x(k)} y2={y + 5} stroke={FIGURE.ink} />
          <text x={x(k)} y={y + 21} textAnchor="middle" fontSize={12} fill={FIGURE.ink}>
            {shown(k)}
          </text>
        </g>,
      );
    }
    return [
      {
        width: Math.ceil(length + 2 * pad),
        height: 60,
        label: w.line(shown(from), shown(to)),
        svg: (
          <g data-form="short">
            <line x1={pad - 10} y1={y} x2={pad + length + 10} y2={y} stroke={FIGURE.ink} strokeWidth={1.6} />
            <ArrowHead tip={{ x: pad + length + 14, y }} from={{ x: pad, y }} colour={FIGURE.ink} />
            {numbers}
            {marks.map((v, i) => (
              <Ball key={`m${i}`} at={{ x: x(v), y }} colour={swatch('vermelho').stroke} r={5} />
            ))}
          </g>
        ),
      },
    ];
  }
  const step = givenStep !== null && givenStep > 0 ? givenStep : tickStep((to - from) / 16);
  const ticks = multiples(from, to, step, MAX_LINE_TICKS);
  const length = Math.min(LONG_MAX, Math.max(LONG_MIN, ticks.length * LONG_TICK_SPACING));
  const along = (v: number) => pad + ((v - from) / (to - from)) * length;
  // Positions along the line, set upright when asked.
  const at = (t: number, off = 0): Pt => (vertical ? { x: 60 + off, y: pad + 30 + length - t + pad } : { x: t, y: 60 - off });
  const startPt = at(along(from) - 10);
  const endPt = at(along(to) + 14);
  const parts: ReactNode[] = [
    <line key="axis" x1={startPt.x} y1={startPt.y} x2={at(along(to) + 10).x} y2={at(along(to) + 10).y} stroke={FIGURE.ink} strokeWidth={1.6} />,
    <ArrowHead key="arrow" tip={endPt} from={startPt} colour={FIGURE.ink} />,
  ];
  ticks.forEach((v, i) => {
    const p = at(along(v));
    const q = at(along(v), -6);
    const r = at(along(v), 6);
    const label = vertical ? { x: p.x - 12, y: p.y + 4, anchor: 'end' as const } : { x: p.x, y: p.y + 21, anchor: 'middle' as const };
    parts.push(
      <g key={`t${i}`}>
        <line x1={q.x} y1={q.y} x2={r.x} y2={r.y} stroke={FIGURE.ink} />
        <text x={label.x} y={label.y} textAnchor={label.anchor} fontSize={12} fill={FIGURE.ink}>
          {shown(v)}
        </text>
      </g>,
    );
  });
  marks.forEach((v, i) => parts.push(<Ball key={`m${i}`} at={at(along(v))} colour={swatch('vermelho').stroke} r={5} />));
  if (jump !== null) {
    const [a, b] = jump.map((v) => along(Math.min(to, Math.max(from, v))));
    const mid = (a + b) / 2;
    const rise = Math.min(40, Math.abs(b - a) / 2 + 8);
    const pa = at(a);
    const pb = at(b);
    const top = at(mid, rise * 1.6);
    const path = `M ${pa.x} ${pa.y} Q ${top.x} ${top.y} ${pb.x} ${pb.y}`;
    parts.push(<path key="jump" data-jump="" d={path} fill="none" stroke={swatch('laranja').stroke} strokeWidth={1.8} />);
    parts.push(<ArrowHead key="jump-head" tip={pb} from={at(b - Math.sign(b - a) * 6, rise * 0.5)} colour={swatch('laranja').stroke} />);
  }
  const width = vertical ? 120 : Math.ceil(length + 2 * pad + 14);
  const height = vertical ? Math.ceil(length + 3 * pad + 30) : 90;
  return [{ width, height, label: w.numberLine(shown(from), shown(to), shown(step)), svg: <g data-form="long">{parts}</g> }];
};

export const sucessores: LessonKind = (campos, words) => {
  const from = integerField(campos.de, 0);
  const to = integerField(campos.ate, from + 5, from, from + MAX_SUCCESSORS);
  const count = to - from + 1;
  const y = 30;
  const x = (i: number) => 20 + i * SUCCESSOR_APART;
  const parts: ReactNode[] = [];
  for (let i = 0; i < count; i += 1) {
    parts.push(
      <g key={i}>
        <circle cx={x(i)} cy={y} r={SUCCESSOR_R} fill={FIGURE.paper} stroke={swatch('azul').stroke} strokeWidth={1.6} />
        <text x={x(i)} y={y + 4.5} textAnchor="middle" fontSize={12} fill={FIGURE.ink}>
          {shown(from + i)}
        </text>
      </g>,
    );
    if (i > 0) {
      const a = { x: x(i - 1) + SUCCESSOR_R + 2, y };
      const b = { x: x(i) - SUCCESSOR_R - 2, y };
      parts.push(<line key={`l${i}`} x1={a.x} y1={y} x2={b.x - 4} y2={y} stroke={FIGURE.ink} />, <ArrowHead key={`a${i}`} tip={b} from={a} colour={FIGURE.ink} />);
    }
  }
  return [{ width: x(count - 1) + 20, height: 60, label: words.figureWords.successors(shown(from), shown(to)), svg: parts }];
};

export const potencia: LessonKind = (campos, words) => {
  const coefficient = campos.coeficiente?.trim() ?? '';
  const base = campos.base?.trim() ?? '';
  const exponent = campos.expoente?.trim() ?? '';
  if (base === '' || exponent === '') return null;
  const names = words.figureWords.partNames;
  const cw = coefficient.length * 20;
  const bw = base.length * 22;
  const ew = exponent.length * 13;
  const x0 = 20;
  const width = Math.max(x0 + cw + bw + ew + 30, 220);
  const pieces = [
    ...(coefficient !== '' ? [{ text: coefficient, x: x0 + cw / 2, name: names.coefficient, italic: false }] : []),
    { text: base, x: x0 + cw + bw / 2, name: names.base, italic: true },
  ];
  const ex = x0 + cw + bw + ew / 2 + 2;
  // The names stand under their parts, spread out when they would touch.
  const nameXs = [...pieces.map((p) => p.x), ex];
  for (let i = 1; i < nameXs.length; i += 1) nameXs[i] = Math.max(nameXs[i], nameXs[i - 1] + 78);
  const all = [...pieces.map((p) => p.name), names.exponent];
  const right = nameXs[nameXs.length - 1] + 45;
  return [
    {
      width: Math.max(width, Math.ceil(right)),
      height: 110,
      label: words.figureWords.powerParts(`${coefficient}${base}^${exponent}`),
      svg: (
        <>
          {pieces.map((p, i) => (
            <text key={i} x={p.x} y={56} textAnchor="middle" fontSize={38} fontStyle={p.italic ? 'italic' : undefined} fill={FIGURE.ink}>
              {p.text}
            </text>
          ))}
          <text x={ex} y={30} textAnchor="middle" fontSize={22} fill={FIGURE.ink}>
            {exponent}
          </text>
          {all.map((name, i) => (
            <text key={`n${i}`} data-part-name="" x={nameXs[i]} y={96} textAnchor="middle" fontSize={12} fill={FIGURE.quiet}>
              {name}
            </text>
          ))}
        </>
      ),
    },
  ];
};

const PLANE_SIDE = 280;
// Beyond this many units the numbers go every second unit.
const PLANE_DENSE_UNITS = 12;
// The most units a coordinate grid draws lines for.
export const MAX_PLANE_UNITS = 60;

export const referencial: LessonKind = (campos, words) => {
  let from = readFigureNumber(campos.de) ?? -5;
  let to = readFigureNumber(campos.ate) ?? 5;
  if (!(to > from)) [from, to] = [-5, 5];
  if (to - from > MAX_PLANE_UNITS) to = from + MAX_PLANE_UNITS;
  const pad = 26;
  const unit = PLANE_SIDE / (to - from);
  const X = (v: number) => pad + (v - from) * unit;
  const Y = (v: number) => pad + (to - v) * unit;
  const whole = multiples(from, to, 1, MAX_PLANE_UNITS + 1);
  const numberEvery = to - from > PLANE_DENSE_UNITS ? 2 : 1;
  const zeroInside = from < 0 && to > 0;
  const points = [...readDrawingPoints(campos.pontos)].filter(([, p]) => p.x >= from && p.x <= to && p.y >= from && p.y <= to);
  const parts: ReactNode[] = whole.map((v) => (
    <g key={`g${v}`} stroke={FIGURE.ground}>
      <line x1={X(v)} y1={Y(from)} x2={X(v)} y2={Y(to)} />
      <line x1={X(from)} y1={Y(v)} x2={X(to)} y2={Y(v)} />
    </g>
  ));
  const axisX = zeroInside ? 0 : from;
  if (zeroInside) {
    parts.push(
      <g key="axes" data-axes="">
        <line x1={X(from)} y1={Y(0)} x2={X(to) + 8} y2={Y(0)} stroke={FIGURE.ink} strokeWidth={1.4} />
        <ArrowHead tip={{ x: X(to) + 14, y: Y(0) }} from={{ x: X(from), y: Y(0) }} colour={FIGURE.ink} />
        <line x1={X(0)} y1={Y(from)} x2={X(0)} y2={Y(to) - 8} stroke={FIGURE.ink} strokeWidth={1.4} />
        <ArrowHead tip={{ x: X(0), y: Y(to) - 14 }} from={{ x: X(0), y: Y(from) }} colour={FIGURE.ink} />
      </g>,
    );
  }
  whole
    .filter((v) => Math.round(v) % numberEvery === 0 && !(zeroInside && v === 0))
    .forEach((v) => {
      parts.push(
        <text key={`x${v}`} x={X(v)} y={Y(axisX) + 14} textAnchor="middle" fontSize={10} fill={FIGURE.quiet}>
          {shown(v)}
        </text>,
        <text key={`y${v}`} x={X(axisX) - 5} y={Y(v) + 3.5} textAnchor="end" fontSize={10} fill={FIGURE.quiet}>
          {shown(v)}
        </text>,
      );
    });
  points.forEach(([name, p]) => {
    parts.push(
      <g key={`p${name}`} data-point={name}>
        <Ball at={{ x: X(p.x), y: Y(p.y) }} colour={swatch('vermelho').stroke} r={4} />
        <PointName name={name} x={X(p.x) + 7} y={Y(p.y) - 7} anchor="start" />
      </g>,
    );
  });
  return [{ width: PLANE_SIDE + 2 * pad, height: PLANE_SIDE + 2 * pad, label: words.figureWords.plane(shown(from), shown(to)), svg: parts }];
};

export const NUMBER_KINDS: Readonly<Record<string, LessonKind>> = { reta, sucessores, potencia, referencial };
