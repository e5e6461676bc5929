// Bar charts, histograms, pie charts and dot plots.
import { useEffect, useRef, useState } from 'react';
import words from '../../../texts/corrector-words';
import { colourOf, commaList, displayNumber, listItems, readFigureNumber } from '../language';
import { ArrowHead, DIM_OPACITY, FIGURE, FigureFrame, litNames, multiples, seriesColour, swatch, tickStep } from './common';

const pct = (t: string) => t.trim().replace(/\s*%$/, '');

interface Scale {
  from: number;
  to: number;
  step: number;
  percent: boolean;
}

// "A a B", optionally "de S em S": the value range and step of a chart.
export function chartScale(escala: string | undefined, values: readonly number[], percentGiven: boolean): Scale {
  const m = /^\s*(\S+)\s+a\s+(\S+)(?:\s+de\s+(\S+)\s+em\s+(\S+))?\s*$/.exec(escala ?? '');
  if (m !== null) {
    const from = readFigureNumber(pct(m[1]));
    const to = readFigureNumber(pct(m[2]));
    const step = m[3] === undefined ? null : readFigureNumber(pct(m[3]));
    if (from !== null && to !== null && from < to) {
      return { from, to, step: step !== null && step > 0 ? step : tickStep((to - from) / 5), percent: (escala ?? '').includes('%') };
    }
  }
  const from = Math.min(0, ...values);
  const to = 1.1 * Math.max(...values, 0) || 1;
  return { from, to, step: tickStep((to - from) / 5), percent: percentGiven };
}

export interface BarGroup {
  name: string;
  values: number[];
}

// The groups of `barras`; nothing when one item cannot be read.
export function barGroups(barras: string | undefined): { groups: BarGroup[]; percent: boolean } | null {
  const groups: BarGroup[] = [];
  let percent = false;
  for (const item of listItems(barras)) {
    const colon = /^(.+?):\s*(.+)$/.exec(item);
    const single = /^(.+)\s+(\S+)$/.exec(item);
    let values: (number | null)[];
    let name: string;
    if (colon !== null) {
      name = colon[1].trim();
      values = colon[2].split(/\s*,\s*/).map((v) => {
        if (v.includes('%')) percent = true;
        return readFigureNumber(pct(v));
      });
    } else if (single !== null) {
      name = single[1].trim();
      if (single[2].includes('%')) percent = true;
      values = [readFigureNumber(pct(single[2]))];
    } else return null;
    if (values.some((v) => v === null)) return null;
    groups.push({ name, values: values as number[] });
  }
  return groups.length === 0 ? null : { groups, percent };
}

const PLOT_H = 170;

function ValueAxis({ scale, x, y0, height, width }: { scale: Scale; x: number; y0: number; height: number; width: number }) {
  const py = (v: number) => y0 + height - ((v - scale.from) / (scale.to - scale.from)) * height;
  return (
    <g>
      {multiples(scale.from, scale.to, scale.step).map((v) => (
        <g key={v}>
          <line x1={x} x2={x + width} y1={py(v)} y2={py(v)} stroke={FIGURE.grid} />
          <text x={x - 6} y={py(v) + 4} fontSize={11} textAnchor="end" fill={FIGURE.quiet}>
            {displayNumber(v, 2, '\u2009')}
            {scale.percent ? ' %' : ''}
          </text>
        </g>
      ))}
    </g>
  );
}

export function Bars({ campos }: { campos: Readonly<Record<string, string>> }) {
  const read = barGroups(campos.barras);
  if (read === null) return null;
  const { groups } = read;
  const seriesCount = Math.max(...groups.map((g) => g.values.length));
  const scale = chartScale(campos.escala, groups.flatMap((g) => g.values), read.percent);
  const thin = campos.finas?.trim() === 'sim';
  const perGroup = thin ? 14 : 20 * seriesCount + 18;
  const plotW = Math.min(520, Math.max(200, groups.length * perGroup));
  const slot = plotW / groups.length;
  const barW = thin ? Math.max(2, slot - 3) : Math.min(20, (slot - 8) / seriesCount);
  const turned = groups.length > 3 && groups.some((g) => g.name.length > 5);
  const every = thin ? Math.ceil(groups.length / 14) : 1;
  const left = 46;
  const top = 12;
  const bottom = turned ? 70 : 34;
  const [xName, yName] = commaList(campos.eixos);
  const series = commaList(campos.series);
  const lit = litNames(campos.acesas);
  const py = (v: number) => top + PLOT_H - ((Math.min(scale.to, Math.max(scale.from, v)) - scale.from) / (scale.to - scale.from)) * PLOT_H;
  const base = py(scale.from > 0 ? scale.from : 0);
  const width = left + plotW + 16;
  const height = top + PLOT_H + bottom + (xName ? 16 : 0);
  return (
    <FigureFrame
      kind="barras"
      label={words.bookFigureWords.barChart}
      title={campos.titulo?.trim()}
      width={width}
      height={height}
      below={
        series.length > 0 && (
          <div className="cx-figure-legend">
            {series.map((s, i) => (
              <span key={i} style={{ marginRight: 12 }}>
                <span style={{ display: 'inline-block', width: 10, height: 10, background: swatch(seriesColour(i)).stroke, marginRight: 4 }} />
                {s}
              </span>
            ))}
          </div>
        )
      }
    >
      {yName && <text x={4} y={top - 2} fontSize={11} fill={FIGURE.quiet}>{yName}</text>}
      <ValueAxis scale={scale} x={left} y0={top} height={PLOT_H} width={plotW} />
      {groups.map((g, i) => {
        const dim = lit.length > 0 && !lit.includes(g.name.replace(/[-−‐]/g, '–'));
        const x0 = left + i * slot + (slot - barW * g.values.length) / 2;
        const nameIsNumber = readFigureNumber(g.name);
        const name = nameIsNumber !== null && /^[\s\d,.−-]+$/.test(g.name) ? displayNumber(nameIsNumber, 6) : g.name;
        const cx = left + i * slot + slot / 2;
        return (
          <g key={i} opacity={dim ? DIM_OPACITY : 1}>
            {g.values.map((v, k) => {
              const y = py(v);
              const colour = seriesCount === 1 ? 'azul' : seriesColour(k);
              return <rect key={k} x={x0 + k * barW} y={Math.min(y, base)} width={barW} height={Math.abs(base - y)} fill={swatch(colour).stroke} />;
            })}
            {i % every === 0 && (
              <text
                x={cx}
                y={top + PLOT_H + 16}
                fontSize={11}
                textAnchor={turned ? 'end' : 'middle'}
                transform={turned ? `rotate(-40 ${cx} ${top + PLOT_H + 16})` : undefined}
              >
                {name}
              </text>
            )}
          </g>
        );
      })}
      <line x1={left} x2={left + plotW} y1={base} y2={base} stroke={FIGURE.axis} />
      {xName && <text x={left + plotW} y={height - 4} fontSize={11} textAnchor="end" fill={FIGURE.quiet}>{xName}</text>}
    </FigureFrame>
  );
}

export interface HistogramClass {
  from: number;
  to: number;
  count: number;
}

export function histogramClasses(classes: string | undefined): HistogramClass[] | null {
  const out: HistogramClass[] = [];
  for (const item of listItems(classes)) {
    const m = /^(\S+?)\s*[–-]\s*(\S+)\s+(\S+)$/.exec(item);
    if (m === null) return null;
    const [from, to, count] = m.slice(1).map((t) => readFigureNumber(t));
    if (from === null || to === null || count === null || !(from < to)) return null;
    out.push({ from, to, count });
  }
  return out.length === 0 ? null : out;
}

export function Histogram({ campos }: { campos: Readonly<Record<string, string>> }) {
  const classes = histogramClasses(campos.classes);
  if (classes === null) return null;
  const scale = chartScale(campos.escala, [0, ...classes.map((c) => c.count)], false);
  const W = 300;
  const left = 46;
  const top = 12;
  const x0 = classes[0].from;
  const x1 = classes[classes.length - 1].to;
  const px = (x: number) => left + ((x - x0) / (x1 - x0)) * W;
  const py = (v: number) => top + PLOT_H - ((Math.min(scale.to, Math.max(scale.from, v)) - scale.from) / (scale.to - scale.from)) * PLOT_H;
  const bounds = [...new Set(classes.flatMap((c) => [c.from, c.to]))].sort((a, b) => a - b);
  const every = Math.max(1, Math.ceil((bounds.length * 30) / 300));
  const lit = litNames(campos.acesas).map((s) => s.replace(/,/g, '.'));
  const name = (c: HistogramClass) => `${c.from}–${c.to}`;
  const [xName, yName] = commaList(campos.eixos);
  return (
    <FigureFrame kind="histograma" label={words.bookFigureWords.histogram} title={campos.titulo?.trim()} width={left + W + 20} height={top + PLOT_H + 40}>
      {yName && <text x={4} y={top - 2} fontSize={11} fill={FIGURE.quiet}>{yName}</text>}
      <ValueAxis scale={scale} x={left} y0={top} height={PLOT_H} width={W} />
      {classes.map((c, i) => (
        <rect
          key={i}
          x={px(c.from)}
          y={py(c.count)}
          width={px(c.to) - px(c.from)}
          height={py(0) - py(c.count)}
          fill={swatch('azul').stroke}
          stroke={FIGURE.paper}
          opacity={lit.length > 0 && !lit.includes(name(c)) ? DIM_OPACITY : 1}
        />
      ))}
      <line x1={left} x2={left + W} y1={py(0)} y2={py(0)} stroke={FIGURE.axis} />
      {bounds.map((b, i) =>
        i % every === 0 ? (
          <text key={b} x={px(b)} y={top + PLOT_H + 16} fontSize={11} textAnchor="middle">
            {displayNumber(b, 6)}
          </text>
        ) : null,
      )}
      {xName && <text x={left + W} y={top + PLOT_H + 34} fontSize={11} textAnchor="end" fill={FIGURE.quiet}>{xName}</text>}
    </FigureFrame>
  );
}

export interface Sector {
  name: string;
  value: number;
}

export function pieSectors(setores: string | undefined): Sector[] {
  return listItems(setores)
    .map((item) => /^(.+)\s+(\S+)$/.exec(item))
    .filter((m): m is RegExpExecArray => m !== null)
    .map((m) => ({ name: m[1].trim(), value: readFigureNumber(pct(m[2])) }))
    .filter((s): s is Sector => s.value !== null);
}

// Each sector's start and end angle, clockwise from the top, in degrees.
export function sectorAngles(sectors: readonly Sector[]): [number, number][] {
  const total = sectors.reduce((s, x) => s + x.value, 0) || 1;
  let at = 0;
  return sectors.map((s) => {
    const from = at;
    at += (s.value / total) * 360;
    return [from, at];
  });
}

const SECTOR_MOTION_MS = 700;
type Angles = Map<string, [number, number]>;

// The angles a pie shows: when the same sectors come in a new order they
// move from where they were to their new places.
function useMovingAngles(names: readonly string[], target: readonly [number, number][]): Angles {
  const goal: Angles = new Map(names.map((n, i) => [n, target[i]]));
  const last = useRef<Angles>(goal);
  const [shown, setShown] = useState<Angles>(goal);
  const key = `${names.join('\u0000')}|${target.flat().join(',')}`;
  useEffect(() => {
    const before = last.current;
    const reordered =
      before.size === goal.size && names.every((n) => before.has(n)) && [...before.keys()].some((n, i) => n !== names[i]);
    const reduce = typeof window !== 'undefined' && window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
    if (!reordered || reduce || typeof requestAnimationFrame === 'undefined') {
      last.current = goal;
      setShown(goal);
      return;
    }
    const start = performance.now();
    let frame = 0;
    const step = (now: number) => {
      const u = Math.min(1, (now - start) / SECTOR_MOTION_MS);
      const e = u < 0.5 ? 2 * u * u : 1 - (2 - 2 * u) ** 2 / 2;
      const moving: Angles = new Map(
        names.map((n) => {
          const [a0, b0] = before.get(n)!;
          const [a1, b1] = goal.get(n)!;
          return [n, [a0 + (a1 - a0) * e, b0 + (b1 - b0) * e]];
        }),
      );
      last.current = moving;
      setShown(moving);
      if (u < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
    // The key stands for the names and their target angles.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return new Map(names.map((n) => [n, shown.get(n) ?? goal.get(n)!]));
}

export function Pie({ campos }: { campos: Readonly<Record<string, string>> }) {
  const sectors = pieSectors(campos.setores);
  const moving = useMovingAngles(
    sectors.map((s) => s.name),
    sectorAngles(sectors),
  );
  if (sectors.length === 0) return null;
  const colours = commaList(campos.cores).length > 0 ? commaList(campos.cores) : (campos.cores ?? '').split(/\s+/).filter((c) => c !== '');
  const angles = sectorAngles(sectors);
  const total = sectors.reduce((s, x) => s + x.value, 0) || 1;
  const lit = litNames(campos.acesas);
  const point = (deg: number) => ({ x: 90 + 80 * Math.sin((deg * Math.PI) / 180), y: 90 - 80 * Math.cos((deg * Math.PI) / 180) });
  const seriesStroke = (i: number) => swatch(colours[i] !== undefined ? colourOf([colours[i]], seriesColour(i)) : seriesColour(i)).stroke;
  return (
    <FigureFrame
      kind="circular"
      label={words.bookFigureWords.pieChart(sectors.map((s) => s.name))}
      title={campos.titulo?.trim()}
      width={180}
      height={180}
      below={
        <ul className="cx-figure-legend">
          {sectors.map((s, i) => (
            <li key={i} data-share={((s.value / total) * 100).toFixed(1)}>
              <span style={{ display: 'inline-block', width: 10, height: 10, background: seriesStroke(i), marginRight: 6 }} />
              {s.name}
              {campos.percentagens?.trim() !== 'não' && ` ${displayNumber((s.value / total) * 100, 1)} %`}
            </li>
          ))}
        </ul>
      }
    >
      {sectors.map((s, i) => {
        const [a, b] = moving.get(s.name) ?? angles[i];
        const dim = lit.length > 0 && !lit.includes(s.name.replace(/[-−‐]/g, '–'));
        if (b - a >= 359.999) return <circle key={i} cx={90} cy={90} r={80} fill={seriesStroke(i)} opacity={dim ? DIM_OPACITY : 1} />;
        const p1 = point(a);
        const p2 = point(b);
        return (
          <path
            key={i}
            d={`M90 90L${p1.x} ${p1.y}A80 80 0 ${b - a > 180 ? 1 : 0} 1 ${p2.x} ${p2.y}Z`}
            fill={seriesStroke(i)}
            stroke={FIGURE.paper}
            opacity={dim ? DIM_OPACITY : 1}
          />
        );
      })}
    </FigureFrame>
  );
}

export type Dots = Map<number, number>;

export function dotValues(valores: string | undefined): Dots {
  const dots: Dots = new Map();
  for (const item of listItems(valores)) {
    const m = /^(\S+)\s+(\S+)$/.exec(item);
    if (m === null) continue;
    const v = readFigureNumber(m[1]);
    const n = readFigureNumber(m[2]);
    if (v !== null && n !== null && n >= 0) dots.set(v, (dots.get(v) ?? 0) + Math.round(n));
  }
  return dots;
}

// The dot plot's message: no data, the highest stack, or all highest stacks.
export function dotMessage(dots: Dots): string {
  const w = words.bookFigureWords;
  const stacks = [...dots].filter(([, n]) => n > 0).sort((a, b) => a[0] - b[0]);
  if (stacks.length === 0) return w.noData;
  const top = Math.max(...stacks.map(([, n]) => n));
  const highest = stacks.filter(([, n]) => n === top).map(([v]) => displayNumber(v, 6));
  return highest.length === 1 ? w.highest(highest[0], top) : w.highestMany(highest, top);
}

function smallest_gap(values: number[]): number | null {
  const sorted = [...new Set(values)].sort((a, b) => a - b);
  let gap: number | null = null;
  for (let i = 1; i < sorted.length; i += 1) {
    const d = sorted[i] - sorted[i - 1];
    if (d > 1e-9 && (gap === null || d < gap)) gap = d;
  }
  return gap;
}

export function DotPlot({ campos, interaction }: { campos: Readonly<Record<string, string>>; interaction?: string | null }) {
  const book = dotValues(campos.valores);
  const [dots, setDots] = useState<Dots>(book);
  const [dragging, setDragging] = useState<number | null>(null);
  const editing = interaction === 'edita';
  const shown = editing ? dots : book;
  const given = [...book.keys()];
  if (given.length === 0 && !editing) return null;
  const least = given.length > 0 ? Math.min(...given) : 0;
  const most = given.length > 0 ? Math.max(...given) : 10;
  const from = readFigureNumber(campos.de) ?? least;
  const to = Math.max(readFigureNumber(campos.ate) ?? most, from + 1e-9);
  const step = readFigureNumber(campos.passo) ?? tickStep((to - from) / 6 || 1);
  const W = 300;
  const left = 20;
  const maxStack = Math.max(1, ...[...shown.values()]);
  const top = 14 + maxStack * 15;
  const lineY = top + 8;
  const px = (v: number) => left + ((v - from) / (to - from || 1)) * W;
  const gap = smallest_gap(given) ?? step;
  const columns = editing ? multiples(from, to, gap, 200) : [];
  const w = words.bookFigureWords;
  const changed = [...new Set([...dots.keys(), ...book.keys()])].some((v) => (dots.get(v) ?? 0) !== (book.get(v) ?? 0));
  const add = (v: number, n: number) => {
    const next = new Map(dots);
    const count = Math.max(0, (next.get(v) ?? 0) + n);
    if (count === 0) next.delete(v);
    else next.set(v, count);
    setDots(next);
    return next;
  };
  const key = (v: number) => Math.round(v * 1e9) / 1e9;
  return (
    <FigureFrame
      kind="diagrama-de-pontos"
      label={w.dotPlot}
      title={campos.titulo?.trim()}
      width={left + W + 24}
      height={lineY + 40}
      below={
        editing && (
          <>
            <p className="cx-figure-message" aria-live="polite">{dotMessage(dots)}</p>
            {changed && (
              <button type="button" onClick={() => setDots(book)}>
                {w.restoreData}
              </button>
            )}
          </>
        )
      }
    >
      <line x1={left - 10} x2={left + W + 10} y1={lineY} y2={lineY} stroke={FIGURE.axis} />
      <ArrowHead tip={{ x: left + W + 16, y: lineY }} from={{ x: left, y: lineY }} colour={FIGURE.axis} />
      <ArrowHead tip={{ x: left - 16, y: lineY }} from={{ x: left + W, y: lineY }} colour={FIGURE.axis} />
      {multiples(from, to, step).map((v) => (
        <g key={v}>
          <line x1={px(v)} x2={px(v)} y1={lineY - 3} y2={lineY + 3} stroke={FIGURE.axis} />
          <text x={px(v)} y={lineY + 16} fontSize={11} textAnchor="middle">{displayNumber(v, 6)}</text>
        </g>
      ))}
      {campos.eixos && <text x={left + W / 2} y={lineY + 34} fontSize={11} textAnchor="middle" fill={FIGURE.quiet}>{campos.eixos}</text>}
      {[...shown].flatMap(([v, n]) =>
        Array.from({ length: n }, (_, k) => (
          <circle
            key={`${v}:${k}`}
            cx={px(v)}
            cy={lineY - 10 - k * 15}
            r={6.5}
            fill={swatch('azul').stroke}
            style={editing ? { cursor: 'pointer' } : undefined}
            onPointerDown={editing && k === n - 1 ? () => setDragging(v) : undefined}
            onClick={
              editing
                ? () => {
                    setDragging(null);
                    add(v, -1);
                  }
                : undefined
            }
          />
        )),
      )}
      {columns.map((v0) => {
        const v = key(v0);
        const n = dots.get(v) ?? 0;
        return (
          <rect
            key={`col${v}`}
            x={px(v) - Math.max(6, (gap / (to - from || 1)) * W * 0.45)}
            y={10}
            width={Math.max(12, (gap / (to - from || 1)) * W * 0.9)}
            height={lineY - 10 - n * 15 - 4 > 0 ? lineY - 10 - n * 15 - 4 : 1}
            fill="transparent"
            role="button"
            tabIndex={0}
            aria-label={w.dotsAt(displayNumber(v, 6), n)}
            onPointerUp={() => {
              if (dragging !== null && dragging !== v) {
                const next = new Map(dots);
                const from = (next.get(dragging) ?? 0) - 1;
                if (from <= 0) next.delete(dragging);
                else next.set(dragging, from);
                next.set(v, (next.get(v) ?? 0) + 1);
                setDots(next);
              } else if (dragging === null) add(v, 1);
              setDragging(null);
            }}
            onKeyDown={(e) => {
              if (e.key === 'Enter' || e.key === ' ') add(v, 1);
              else if (e.key === 'Delete' || e.key === 'Backspace') add(v, -1);
              else return;
              e.preventDefault();
            }}
          />
        );
      })}
    </FigureFrame>
  );
}
