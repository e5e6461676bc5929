// Graphs of functions with segments, circles, lines, points and handles.
import { useId, type ReactNode } from 'react';
import words from '../../../texts/corrector-words';
import {
  chainPoints,
  colourOf,
  conicItem,
  displayNumber,
  endMark,
  functionItem,
  functionTexts,
  graphWindow,
  hasOption,
  itemOptions,
  listItems,
  quotedTexts,
  readFigureNumber,
  type Point,
  type Window,
} from '../language';
import { ArrowHead, Ball, EndMark, FIGURE, FigureFrame, Label, lineStyle, multiples, sideOf, swatch, tickStep, type Pt } from './common';
import { Handles, type HandleProps } from './handles';

export const GRAPH_SAMPLES = 901;
const MARGIN = { left: 34, right: 30, top: 22, bottom: 26 };
const FUNCTION_COLOURS = ['azul', 'laranja', 'verde'];

export function graphSize(campos: Readonly<Record<string, string>>, window: Window): { width: number; height: number } {
  const width = campos.tamanho?.trim() === 'pequeno' ? 190 : 280;
  const given = readFigureNumber(campos.proporcao);
  let ratio: number;
  if (given !== null && given > 0) ratio = given;
  else {
    const r = (window.ymax - window.ymin) / (window.xmax - window.xmin);
    ratio = r >= 0.4 && r <= 1.3 ? r : r > 1.3 && r < 2.2 ? 1.3 : 0.72;
  }
  return { width, height: Math.round(width * ratio) };
}

export interface Mapping {
  px: (x: number) => number;
  py: (y: number) => number;
  fx: (px: number) => number;
  fy: (py: number) => number;
  scale: number;
}

function mapping(window: Window, width: number, height: number): Mapping {
  const sx = width / (window.xmax - window.xmin);
  const sy = height / (window.ymax - window.ymin);
  return {
    px: (x) => (x - window.xmin) * sx,
    py: (y) => height - (y - window.ymin) * sy,
    fx: (px) => window.xmin + px / sx,
    fy: (py) => window.ymin + (height - py) / sy,
    scale: sx,
  };
}

// A step written with π: labels as multiples of π/2.
function pi_label(v: number): string {
  const halves = Math.round((v / Math.PI) * 2);
  if (halves === 0) return '0';
  const sign = halves < 0 ? '−' : '';
  const n = Math.abs(halves);
  if (n % 2 === 0) return `${sign}${n / 2 === 1 ? '' : n / 2}π`;
  return `${sign}${n === 1 ? '' : n}π/2`;
}

interface Ticks {
  values: number[];
  labels: string[];
  step: number;
}

export function axisTicks(from: number, to: number, divisions: number, given: string | null, skipZero: boolean): Ticks {
  const givenStep = given === null ? null : readFigureNumber(given);
  const step = givenStep !== null && givenStep > 0 ? givenStep : tickStep((to - from) / divisions);
  const withPi = given !== null && given.includes('π') && givenStep !== null;
  const values = multiples(from, to, step).filter((v) => !(skipZero && Math.abs(v) < step * 1e-9));
  const labels = values.map((v) => (withPi ? pi_label(v) : displayNumber(v, 6, '\u2009')));
  return { values, labels, step };
}

// Every k-th label, k chosen so that neighbouring labels do not overlap.
export function thinning(spacing: number, needed: number): number {
  return spacing <= 0 ? 1 : Math.max(1, Math.ceil(needed / spacing));
}

interface Piece {
  points: Pt[];
  // Whether the curve goes on beyond the window at each end.
  beyondStart: boolean;
  beyondEnd: boolean;
  outerStart: boolean;
  outerEnd: boolean;
}

// A function sampled over [from, to], broken where it has no value, leaves
// the widened value range or jumps.
export function samplePieces(fn: (v: number) => number | null, from: number, to: number, lo: number, hi: number, samples = GRAPH_SAMPLES): { v: number; w: number }[][] {
  const size = hi - lo;
  const wideLo = lo - 0.6 * size;
  const wideHi = hi + 0.6 * size;
  const pieces: { v: number; w: number }[][] = [];
  let current: { v: number; w: number }[] = [];
  let previous: number | null = null;
  for (let i = 0; i < samples; i += 1) {
    const v = from + ((to - from) * i) / (samples - 1);
    const w = fn(v);
    const usable = w !== null && w >= wideLo && w <= wideHi;
    if (!usable || (previous !== null && Math.abs((w as number) - previous) > 0.9 * size)) {
      if (current.length > 0) pieces.push(current);
      current = [];
    }
    if (usable) current.push({ v, w: w as number });
    previous = usable ? (w as number) : null;
  }
  if (current.length > 0) pieces.push(current);
  return pieces.filter((p) => p.length >= 2);
}

function polyline(points: readonly Pt[]): string {
  return points.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x.toFixed(2)} ${p.y.toFixed(2)}`).join('');
}

function FunctionCurve({ item, index, window, map }: { item: string; index: number; window: Window; map: Mapping }) {
  const f = functionItem(item, {}, {});
  const colour = colourOf(f.options, FUNCTION_COLOURS[index % 3]);
  const style = lineStyle(f.options, colour);
  const [lo, hi] = f.sideways ? [window.ymin, window.ymax] : [window.xmin, window.xmax];
  const [wlo, whi] = f.sideways ? [window.xmin, window.xmax] : [window.ymin, window.ymax];
  const from = f.domain?.from ?? lo;
  const to = f.domain?.to ?? hi;
  if (!(from < to)) return null;
  const raw = samplePieces(f.fn, from, to, wlo, whi);
  const toPx = (s: { v: number; w: number }): Pt => (f.sideways ? { x: map.px(s.w), y: map.py(s.v) } : { x: map.px(s.v), y: map.py(s.w) });
  const noArrows = hasOption(f.options, 'sem-setas');
  const pieces: Piece[] = raw.map((samples, i) => ({
    points: samples.map(toPx),
    beyondStart: samples[0].w < wlo || samples[0].w > whi,
    beyondEnd: samples[samples.length - 1].w < wlo || samples[samples.length - 1].w > whi,
    outerStart: i === 0,
    outerEnd: i === raw.length - 1,
  }));
  const ends: ReactNode[] = [];
  pieces.forEach((piece, i) => {
    const n = piece.points.length;
    const inward = Math.min(4, n - 1);
    const mark = (at: 'start' | 'end'): string | null => {
      const beyond = at === 'start' ? piece.beyondStart : piece.beyondEnd;
      const outer = at === 'start' ? piece.outerStart : piece.outerEnd;
      if (beyond) return noArrows ? null : 'seta';
      const given = endMark(f.options, at === 'start' ? 'inicio' : 'fim');
      if (outer && given !== null) return given;
      if (outer && f.domain === null) return noArrows ? null : 'seta';
      return null;
    };
    ends.push(<EndMark key={`s${i}`} kind={mark('start')} at={piece.points[0]} from={piece.points[inward]} colour={style.stroke} />);
    ends.push(<EndMark key={`e${i}`} kind={mark('end')} at={piece.points[n - 1]} from={piece.points[n - 1 - inward]} colour={style.stroke} />);
  });
  return (
    <g data-curve={index + 1} data-pieces={pieces.length}>
      {pieces.map((piece, i) => (
        <path key={i} d={polyline(piece.points)} fill="none" {...style} strokeLinejoin="round" />
      ))}
      {ends}
    </g>
  );
}

function Segments({ text, window, map }: { text: string | undefined; window: Window; map: Mapping }) {
  const wx = (window.xmax - window.xmin) * 0.01;
  const wy = (window.ymax - window.ymin) * 0.01;
  const within = (p: Point) => p.x >= window.xmin - wx && p.x <= window.xmax + wx && p.y >= window.ymin - wy && p.y <= window.ymax + wy;
  return (
    <>
      {listItems(text).map((item, i) => {
        const { options } = itemOptions(item);
        const points = chainPoints(item).filter((p): p is Point => p !== null);
        if (points.length < 2) return null;
        const style = lineStyle(options, 'azul');
        const px = points.map((p) => ({ x: map.px(p.x), y: map.py(p.y) }));
        const n = px.length;
        return (
          <g key={i}>
            <path d={polyline(px)} fill="none" {...style} strokeLinejoin="round" />
            {within(points[0]) && <EndMark kind={endMark(options, 'inicio')} at={px[0]} from={px[1]} colour={style.stroke} />}
            {within(points[n - 1]) && <EndMark kind={endMark(options, 'fim')} at={px[n - 1]} from={px[n - 2]} colour={style.stroke} />}
            {hasOption(options, 'pontos') && px.map((p, j) => <Ball key={j} at={p} colour={style.stroke} r={3} />)}
          </g>
        );
      })}
    </>
  );
}

// An axis handle stands on its axis at its value.
export function axisHandlePosition(axis: 'x' | 'y', value: number, window: Window): Point {
  const crossX = window.ymin <= 0 && window.ymax >= 0 ? 0 : window.ymin;
  const crossY = window.xmin <= 0 && window.xmax >= 0 ? 0 : window.xmin;
  return axis === 'x' ? { x: value, y: crossX } : { x: crossY, y: value };
}

export interface GraphProps extends HandleProps {
  campos: Readonly<Record<string, string>>;
}

export function Graph({ campos, handles, onMove, onKey, texts }: GraphProps) {
  const clip = useId();
  const window = graphWindow(campos);
  const { width, height } = graphSize(campos, window);
  const map = mapping(window, width, height);
  const W = width + MARGIN.left + MARGIN.right;
  const H = height + MARGIN.top + MARGIN.bottom;

  const axes = campos.eixos?.trim() ?? '';
  const [xName, yName] = axes === '' || axes === 'não' || axes === 'só x' ? ['x', 'y'] : axes.split(/\s*,\s*/).concat(['', '']);
  const drawX = axes !== 'não';
  const drawY = axes !== 'não' && axes !== 'só x';
  const xAxisY = window.ymin <= 0 && window.ymax >= 0 ? map.py(0) : height;
  const yAxisX = window.xmin <= 0 && window.xmax >= 0 ? map.px(0) : 0;
  const bothCross = window.ymin < 0 && window.ymax > 0 && window.xmin < 0 && window.xmax > 0;

  const marcas = campos.marcas?.trim() ?? '';
  const noTicks = marcas === 'não';
  const noNumbers = marcas === 'sem números';
  const xGiven = /(?:^|[,;]\s*)x\s+([^,;]+)/.exec(marcas)?.[1]?.trim() ?? null;
  const yGiven = /(?:^|[,;]\s*)y\s+([^,;]+)/.exec(marcas)?.[1]?.trim() ?? null;
  const xt = axisTicks(window.xmin, window.xmax, 6, xGiven, bothCross);
  const yt = axisTicks(window.ymin, window.ymax, 5, yGiven, bothCross);
  const etiquetas = listItems(campos.etiquetas);
  const xLabels = etiquetas.length > 0 ? xt.labels.map((l, i) => etiquetas[i] ?? l) : xt.labels;
  const xSpacing = xt.step * map.scale;
  const ySpacing = (yt.step * height) / (window.ymax - window.ymin);
  const longest = Math.max(0, ...xLabels.map((l) => l.length));
  const kx = thinning(xSpacing, longest * 6.6 + 6);
  const ky = thinning(ySpacing, 15);

  const grid = campos.grelha?.trim();
  const title = campos.titulo?.trim();
  const label = words.bookFigureWords.graph(xName || 'x', yName || 'y');
  const functions = functionTexts(campos);

  return (
    <FigureFrame kind="grafico" label={label} title={title} width={W} height={H}>
      <defs>
        <clipPath id={clip}>
          <rect x={-1} y={-1} width={width + 2} height={height + 2} />
        </clipPath>
      </defs>
      <g transform={`translate(${MARGIN.left} ${MARGIN.top})`}>
        <g clipPath={`url(#${clip})`}>
          {(grid === 'sim' || grid === 'horizontal') &&
            yt.values.map((v) => <line key={`gy${v}`} x1={0} x2={width} y1={map.py(v)} y2={map.py(v)} stroke={FIGURE.grid} />)}
          {grid === 'sim' && xt.values.map((v) => <line key={`gx${v}`} y1={0} y2={height} x1={map.px(v)} x2={map.px(v)} stroke={FIGURE.grid} />)}
          {listItems(campos.retas).map((item, i) => {
            const { body, options } = itemOptions(item);
            const m = /^([xy])\s*=\s*(.+)$/.exec(body);
            const k = m ? readFigureNumber(m[2]) : null;
            if (m === null || k === null) return null;
            const style = lineStyle(options, 'vermelho');
            return m[1] === 'x' ? (
              <line key={i} x1={map.px(k)} x2={map.px(k)} y1={0} y2={height} {...style} />
            ) : (
              <line key={i} y1={map.py(k)} y2={map.py(k)} x1={0} x2={width} {...style} />
            );
          })}
          {listItems(campos.curvas).map((item, i) => {
            const c = conicItem(item);
            if (c === null) return null;
            const style = lineStyle(c.options, 'azul');
            return (
              <ellipse key={i} cx={map.px(c.centre.x)} cy={map.py(c.centre.y)} rx={c.rx * map.scale} ry={(c.ry * height) / (window.ymax - window.ymin)} fill="none" {...style} />
            );
          })}
          <Segments text={campos.segmentos} window={window} map={map} />
          {functions.map((item, i) => (
            <FunctionCurve key={i} item={item} index={i} window={window} map={map} />
          ))}
        </g>
        {drawX && (
          <g>
            <line x1={0} x2={width + 8} y1={xAxisY} y2={xAxisY} stroke={FIGURE.axis} strokeWidth={1.2} />
            <ArrowHead tip={{ x: width + 12, y: xAxisY }} from={{ x: 0, y: xAxisY }} colour={FIGURE.axis} />
            {xName.length <= 4 ? (
              <text x={width + 16} y={xAxisY + 4} fontSize={13} fontStyle="italic">{xName}</text>
            ) : (
              <text x={width} y={xAxisY + 30} fontSize={12} textAnchor="end">{xName}</text>
            )}
            {!noTicks &&
              xt.values.map((v, i) => (
                <g key={v}>
                  <line x1={map.px(v)} x2={map.px(v)} y1={xAxisY - 3} y2={xAxisY + 3} stroke={FIGURE.axis} />
                  {!noNumbers && i % kx === 0 && (
                    <text x={map.px(v)} y={xAxisY + 15} fontSize={11} textAnchor="middle" fill={FIGURE.quiet}>{xLabels[i]}</text>
                  )}
                </g>
              ))}
          </g>
        )}
        {drawY && (
          <g>
            <line x1={yAxisX} x2={yAxisX} y1={height} y2={-8} stroke={FIGURE.axis} strokeWidth={1.2} />
            <ArrowHead tip={{ x: yAxisX, y: -12 }} from={{ x: yAxisX, y: height }} colour={FIGURE.axis} />
            <text x={yAxisX} y={-16} fontSize={13} fontStyle="italic" textAnchor="middle">{yName}</text>
            {!noTicks &&
              yt.values.map((v, i) => (
                <g key={v}>
                  <line x1={yAxisX - 3} x2={yAxisX + 3} y1={map.py(v)} y2={map.py(v)} stroke={FIGURE.axis} />
                  {!noNumbers && i % ky === 0 && (
                    <text x={yAxisX - 6} y={map.py(v) + 4} fontSize={11} textAnchor="end" fill={FIGURE.quiet}>{yt.labels[i]}</text>
                  )}
                </g>
              ))}
          </g>
        )}
        {listItems(campos.pontos).map((item, i) => {
          const { body, options } = itemOptions(item);
          const p = chainPoints(body)[0];
          if (!p) return null;
          const colour = colourOf(options, 'preto');
          const at = { x: map.px(p.x), y: map.py(p.y) };
          const text = quotedTexts(body)[0];
          return (
            <g key={i}>
              <Ball at={at} colour={swatch(colour).stroke} hollow={hasOption(options, 'aberto', 'aberta')} />
              {text !== undefined && <Label at={at} text={text} side={sideOf(options, 'acima-direita')} colour={swatch(colour).text} big={hasOption(options, 'grande')} />}
            </g>
          );
        })}
        {listItems(campos.textos).map((item, i) => {
          const { body, options } = itemOptions(item);
          const p = chainPoints(body)[0];
          const text = quotedTexts(body)[0];
          if (!p || text === undefined) return null;
          const colour = colourOf(options, 'preto');
          return <Label key={i} at={{ x: map.px(p.x), y: map.py(p.y) }} text={text} side={sideOf(options, 'direita')} colour={swatch(colour).text} big={hasOption(options, 'grande')} />;
        })}
        <Handles
          handles={handles?.map((h) => (h.variable.pega.kind === 'eixo' ? { ...h, position: axisHandlePosition(h.variable.pega.eixo, h.value, window) } : h))}
          onMove={onMove}
          onKey={onKey}
          texts={texts}
          toPx={(p) => ({ x: map.px(p.x), y: map.py(p.y) })}
          fromPx={(p) => ({ x: map.fx(p.x), y: map.fy(p.y) })}
          scale={map.scale}
          plot={{ width, height }}
        />
      </g>
    </FigureFrame>
  );
}
