// A panel's fields evaluated for the current values and step.
import {
  figureCondition,
  figureValue,
  fillFigureText,
  fillOutsideQuotes,
  fillQuoted,
  NO_VALUE,
  writeIn,
  type FigureValues,
  type PanelFunctions,
} from './expressions';
import {
  chainPoints,
  conicItem,
  DOMAIN_TOLERANCE,
  functionItem,
  functionTexts,
  graphWindow,
  panelFunctions,
  type Point,
  type Window,
} from './graph';
import { choiceOptions, LANGUAGE_FIELDS, type FigureCut, type FigureVariable, type PanelModel } from './model';
import { bracketGroups, displayNumber, itemOptions, listItems, namedPoints, pairParts, plainValue, splitTop } from './text';

// Fields whose values are written for a reader rather than for the drawing.
const DISPLAY_FIELDS: ReadonlySet<string> = new Set([
  'titulo', 'eixos', 'regioes', 'linhas', 'resultados', 'colunas', 'raiz', 'series', 'objetos', 'imagens', 'setas', 'nomes', 'legenda',
]);

export const MAX_CURVE_CALLS = 200;
const CUT_SAMPLES = 1201;
const BISECTION_ROUNDS = 60;

export interface FigureHandle {
  variable: FigureVariable;
  value: number;
  position: Point | null;
}

export interface EvaluatedPanel {
  campos: Record<string, string>;
  readouts: { rotulo: string; valor: string }[];
  remark: string | null;
  handles: FigureHandle[];
  values: Record<string, number>;
  functions: PanelFunctions;
}

type Choices = Readonly<Record<string, readonly string[]>>;

// ------------------------------------------------------------ hidden items

interface Hidden {
  items: Map<string, Set<number>>;
  cells: Set<string>;
  strokes: Set<string>;
}

function hidden_items(kind: string, fields: Readonly<Record<string, string>>, model: PanelModel, step: number): Hidden {
  const hidden: Hidden = { items: new Map(), cells: new Set(), strokes: new Set() };
  const firstShown = new Map<string, number>();
  model.steps.forEach((s, j) => {
    for (const action of s.acoes) if (action.kind === 'mostra' && !firstShown.has(action.item)) firstShown.set(action.item, j);
  });
  const strokeBodies = kind === 'desenho' ? listItems(fields.tracos).map((t) => itemOptions(t).body) : [];
  for (const [name, first] of firstShown) {
    if (step >= first) continue;
    const field = /^([a-z]+) (\d+)$/.exec(name);
    const cell = /^casa (\d+), ?(\d+)$/.exec(name);
    if (cell !== null && kind === 'tabela') hidden.cells.add(`${Number(cell[1])},${Number(cell[2])}`);
    else if (field !== null && fields[field[1]] !== undefined && !LANGUAGE_FIELDS.includes(field[1])) {
      const n = Number(field[2]);
      if (n >= 1 && n <= listItems(fields[field[1]]).length) {
        if (!hidden.items.has(field[1])) hidden.items.set(field[1], new Set());
        hidden.items.get(field[1])!.add(n - 1);
      }
    } else if (strokeBodies.includes(name)) hidden.strokes.add(name);
  }
  return hidden;
}

function drop_hidden(field: string, text: string, hidden: Hidden): string {
  const gone = hidden.items.get(field);
  if (gone === undefined) return text;
  return listItems(text)
    .filter((_, i) => !gone.has(i))
    .join('; ');
}

// ------------------------------------------------------------------ graph

function evaluate_pairs(item: string, values: FigureValues, functions: PanelFunctions, choices: Choices): string | null {
  const groups = bracketGroups(item);
  let out = '';
  let from = 0;
  for (const g of groups) {
    const pair = pairParts(g.inside);
    if (pair === null) continue;
    const x = figureValue(pair.x, values, functions);
    const y = figureValue(pair.y, values, functions);
    if (x === null || y === null) return null;
    out += `${item.slice(from, g.start)}(${plainValue(x)}, ${plainValue(y)})`;
    from = g.end;
  }
  return fillQuoted(out + item.slice(from), values, functions, choices);
}

function rewrite_functions(items: string[], values: FigureValues, functions: PanelFunctions): string[] {
  const out: string[] = [];
  for (const item of items) {
    const f = functionItem(item, values, functions);
    let text = f.sideways ? `x = ${f.expression}` : f.expression;
    if (f.domain !== null) {
      const { from, to } = f.domain;
      if (from === null || to === null || !(from < to)) continue;
      text += ` de ${plainValue(from)} a ${plainValue(to)}`;
    }
    out.push(f.options.length > 0 ? `${text} | ${f.options.join(' ')}` : text);
  }
  return out;
}

function rewrite_conics(items: string[], values: FigureValues, functions: PanelFunctions): string[] {
  const out: string[] = [];
  for (const item of items) {
    const conic = conicItem(item, values, functions);
    if (conic === null) continue;
    const c = `(${plainValue(conic.centre.x)}, ${plainValue(conic.centre.y)})`;
    const radii = conic.shape === 'elipse' ? `${plainValue(conic.rx)} ${plainValue(conic.ry)}` : plainValue(conic.rx);
    out.push(`${conic.shape} ${c} ${radii}${conic.options.length > 0 ? ` | ${conic.options.join(' ')}` : ''}`);
  }
  return out;
}

function rewrite_lines(items: string[], values: FigureValues, functions: PanelFunctions): string[] {
  const out: string[] = [];
  for (const item of items) {
    const { body, options } = itemOptions(item);
    const m = /^([xy])\s*=\s*(.+)$/.exec(body);
    if (m === null) continue;
    const k = figureValue(m[2], values, functions);
    if (k === null) continue;
    out.push(`${m[1]} = ${plainValue(k)}${options.length > 0 ? ` | ${options.join(' ')}` : ''}`);
  }
  return out;
}

// The solutions of f(v) = k on [from, to].
export function solveLevel(fn: (v: number) => number | null, k: number, from: number, to: number, extent: number, open: number[]): number[] {
  const n = CUT_SAMPLES;
  const h = (to - from) / (n - 1);
  const vs: number[] = [];
  const gs: (number | null)[] = [];
  for (let i = 0; i < n; i += 1) {
    const v = from + i * h;
    vs.push(v);
    const f = fn(v);
    gs.push(f === null || !Number.isFinite(f) ? null : f - k);
  }
  const found: number[] = [];
  for (let i = 0; i < n; i += 1) {
    const g = gs[i];
    if (g === null) continue;
    if (Math.abs(g) < 1e-12) {
      found.push(vs[i]);
      continue;
    }
    const next = gs[i + 1];
    if (next !== null && next !== undefined && Math.abs(next) >= 1e-12 && Math.sign(next) !== Math.sign(g) && Math.abs(next - g) < extent) {
      let lo = vs[i];
      let hi = vs[i + 1];
      let glo = g;
      for (let r = 0; r < BISECTION_ROUNDS; r += 1) {
        const mid = (lo + hi) / 2;
        const gm = fn(mid);
        if (gm === null) break;
        if (Math.sign(gm - k) === Math.sign(glo)) {
          lo = mid;
          glo = gm - k;
        } else hi = mid;
      }
      found.push((lo + hi) / 2);
      continue;
    }
    const prev = gs[i - 1];
    if (
      prev !== null && prev !== undefined && next !== null && next !== undefined &&
      Math.sign(prev) === Math.sign(g) && Math.sign(next) === Math.sign(g) &&
      Math.abs(g) <= Math.abs(prev) && Math.abs(g) <= Math.abs(next) && Math.abs(g) <= 0.002 * extent
    ) {
      found.push(vs[i]);
    }
  }
  const merged: number[] = [];
  for (const v of found.sort((a, b) => a - b)) {
    if (merged.length > 0 && v - merged[merged.length - 1] < 1.5 * h) continue;
    if (open.some((end) => Math.abs(v - end) <= 1e-6)) continue;
    merged.push(v);
  }
  return merged;
}

function cut_points(cut: FigureCut, campos: Readonly<Record<string, string>>, window: Window, values: FigureValues, functions: PanelFunctions): Point[] {
  const k = figureValue(cut.expressao, values, functions);
  if (k === null) return [];
  if (cut.campo === 'funcoes') {
    const item = functionTexts(campos)[cut.item - 1];
    if (item === undefined) return [];
    const f = functionItem(item, values, functions);
    const own = f.sideways ? 'y' : 'x';
    const [lo, hi] = own === 'x' ? [window.xmin, window.xmax] : [window.ymin, window.ymax];
    const from = f.domain?.from ?? lo;
    const to = f.domain?.to ?? hi;
    const openEnds = [
      ...(f.options.includes('inicio-aberta') ? [from] : []),
      ...(f.options.includes('fim-aberta') ? [to] : []),
    ];
    const at = (v: number, w: number): Point => (own === 'x' ? { x: v, y: w } : { x: w, y: v });
    if (cut.eixo === own) {
      if (k < from - DOMAIN_TOLERANCE || k > to + DOMAIN_TOLERANCE) return [];
      if (own === 'x' && openEnds.some((end) => Math.abs(k - end) <= DOMAIN_TOLERANCE)) return [];
      const v = f.fn(k);
      return v === null ? [] : [at(k, v)];
    }
    const extent = own === 'x' ? window.ymax - window.ymin : window.xmax - window.xmin;
    return solveLevel(f.fn, k, from, to, extent, openEnds).map((v) => at(v, k));
  }
  if (cut.campo === 'segmentos') {
    const item = listItems(campos.segmentos)[cut.item - 1];
    if (item === undefined) return [];
    const points = chainPoints(item, values, functions).filter((p): p is Point => p !== null);
    const { options } = itemOptions(item);
    const found: Point[] = [];
    const across = cut.eixo;
    for (let i = 0; i + 1 < points.length; i += 1) {
      const a = points[i];
      const b = points[i + 1];
      const [ca, cb] = across === 'x' ? [a.x, b.x] : [a.y, b.y];
      if (ca === cb) continue;
      const t = (k - ca) / (cb - ca);
      if (t < -1e-9 || t > 1 + 1e-9) continue;
      const p = { x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) };
      const isStart = i === 0 && Math.abs(t) <= 1e-9 && options.includes('inicio-aberta');
      const isEnd = i + 2 === points.length && Math.abs(t - 1) <= 1e-9 && options.includes('fim-aberta');
      if (isStart || isEnd) continue;
      if (found.some((q) => Math.abs(q.x - p.x) <= 1e-9 && Math.abs(q.y - p.y) <= 1e-9)) continue;
      found.push(p);
    }
    return found;
  }
  if (cut.campo === 'curvas') {
    const item = listItems(campos.curvas)[cut.item - 1];
    const conic = item === undefined ? null : conicItem(item, values, functions);
    if (conic === null) return [];
    const { centre, rx, ry } = conic;
    const [c, r, oc, or] = cut.eixo === 'x' ? [centre.x, rx, centre.y, ry] : [centre.y, ry, centre.x, rx];
    const u = (k - c) / r;
    const rest = 1 - u * u;
    if (rest < -1e-9) return [];
    const d = or * Math.sqrt(Math.max(0, rest));
    const pts = d <= 1e-9 ? [oc] : [oc - d, oc + d];
    return pts.map((w) => (cut.eixo === 'x' ? { x: k, y: w } : { x: w, y: k }));
  }
  return [];
}

const inside = (p: Point, w: Window) =>
  p.x >= w.xmin - 1e-9 && p.x <= w.xmax + 1e-9 && p.y >= w.ymin - 1e-9 && p.y <= w.ymax + 1e-9;

function cut_label(cut: FigureCut, p: Point): string {
  if (cut.rotula === 'x') return ` «x = ${displayNumber(p.x)}» acima`;
  if (cut.rotula === 'y') return ` «y = ${displayNumber(p.y)}» direita`;
  if (cut.rotula === 'xy') return ` «(${displayNumber(p.x)}; ${displayNumber(p.y)})» acima`;
  return '';
}

function evaluate_graph(
  fields: Readonly<Record<string, string>>,
  model: PanelModel,
  values: Record<string, number>,
  hidden: Hidden,
  choices: Choices,
): { campos: Record<string, string>; functions: PanelFunctions } {
  const filled: Record<string, string> = {};
  for (const [name, text] of Object.entries(fields)) {
    if (LANGUAGE_FIELDS.includes(name)) continue;
    filled[name] = fillOutsideQuotes(text, values, {}, choices, DISPLAY_FIELDS.has(name) ? 'display' : 'plain');
  }
  const functions = panelFunctions(filled, values);
  const campos: Record<string, string> = { ...filled };
  const shown = (name: string) => {
    const gone = hidden.items.get(name);
    return listItems(filled[name]).filter((_, i) => gone === undefined || !gone.has(i));
  };
  if (filled.funcoes !== undefined) campos.funcoes = rewrite_functions(shown('funcoes'), values, functions).join('; ');
  else if (filled.funcao !== undefined) campos.funcoes = rewrite_functions(functionTexts(filled), values, functions).join('; ');
  delete campos.funcao;
  for (const name of ['pontos', 'textos', 'segmentos']) {
    if (filled[name] === undefined) continue;
    campos[name] = shown(name)
      .map((item) => evaluate_pairs(item, values, functions, choices))
      .filter((item): item is string => item !== null)
      .join('; ');
  }
  if (filled.curvas !== undefined) campos.curvas = rewrite_conics(shown('curvas'), values, functions).join('; ');
  if (filled.retas !== undefined) campos.retas = rewrite_lines(shown('retas'), values, functions).join('; ');
  for (const name of Object.keys(campos)) {
    if (!['funcoes', 'pontos', 'textos', 'segmentos', 'curvas', 'retas'].includes(name)) campos[name] = drop_hidden(name, campos[name], hidden);
  }
  const window = graphWindow(campos);
  const added: string[] = [];
  model.cuts.forEach((cut, i) => {
    // A cut of an item that a step still hides finds nothing.
    const itemHidden = hidden.items.get(cut.campo)?.has(cut.item - 1) ?? false;
    const points = itemHidden ? [] : cut_points(cut, filled, window, values, functions);
    values[`cortes${i + 1}`] = points.filter((p) => inside(p, window)).length;
    for (const p of points) added.push(`(${plainValue(p.x)}, ${plainValue(p.y)})${cut_label(cut, p)} ${cut.cor}`);
  });
  if (added.length > 0) campos.pontos = [...listItems(campos.pontos), ...added].join('; ');
  if (fields.titulo !== undefined) campos.titulo = fillOutsideQuotes(fields.titulo, values, functions, choices, 'display');
  return { campos, functions };
}

// ---------------------------------------------------------------- drawing

export interface DrawingPoints {
  points: Map<string, Point>;
  curves: Point[][];
}

// A point of a smooth curve through points, at t in 0..1, and its direction.
export function curveAt(points: readonly Point[], t: number): { point: Point; angle: number } {
  const n = points.length;
  const clamped = Math.min(1, Math.max(0, t));
  const spread = clamped * (n - 1);
  const i = Math.min(n - 2, Math.floor(spread));
  const u = spread - i;
  const p = (j: number) => points[Math.min(n - 1, Math.max(0, j))];
  const p0 = p(i);
  const p1 = p(i + 1);
  const c1 = { x: p0.x + (p1.x - p(i - 1).x) / 6, y: p0.y + (p1.y - p(i - 1).y) / 6 };
  const c2 = { x: p1.x - (p(i + 2).x - p0.x) / 6, y: p1.y - (p(i + 2).y - p0.y) / 6 };
  const v = 1 - u;
  const point = {
    x: v * v * v * p0.x + 3 * v * v * u * c1.x + 3 * v * u * u * c2.x + u * u * u * p1.x,
    y: v * v * v * p0.y + 3 * v * v * u * c1.y + 3 * v * u * u * c2.y + u * u * u * p1.y,
  };
  const dx = 3 * v * v * (c1.x - p0.x) + 6 * v * u * (c2.x - c1.x) + 3 * u * u * (p1.x - c2.x);
  const dy = 3 * v * v * (c1.y - p0.y) + 6 * v * u * (c2.y - c1.y) + 3 * u * u * (p1.y - c2.y);
  return { point, angle: (Math.atan2(dy, dx) * 180) / Math.PI };
}

export function curvePointLists(curvas: string | undefined, points: ReadonlyMap<string, Point>): Point[][] {
  return listItems(curvas).map((item) => {
    const names = itemOptions(item).body.replace(/^curva\s+/, '').match(/[A-Z](?:'|′|_?\d)?/g) ?? [];
    const found = names.map((n) => points.get(n)).filter((p): p is Point => p !== undefined);
    return found.length >= 2 && found.length === names.length ? found : [];
  });
}

// Replaces curvax, curvay and curvaang calls by their values.
function curve_calls(text: string, curves: readonly Point[][], values: FigureValues): string {
  let count = 0;
  return text.replace(/(?<![\p{L}\p{N}_])curva(x|y|ang)\(([^()]*(?:\([^()]*\)[^()]*)*)\)/gu, (whole, which: string, inside: string) => {
    count += 1;
    if (count > MAX_CURVE_CALLS) return whole;
    const [n, t] = splitTop(inside, ',').map((a) => figureValue(a.trim(), values));
    const curve = n === null || n === undefined ? undefined : curves[Math.round(n) - 1];
    if (curve === undefined || curve.length < 2 || t === null || t === undefined) return '(0)';
    const at = curveAt(curve, t);
    const v = which === 'x' ? at.point.x : which === 'y' ? at.point.y : at.angle;
    return `(${plainValue(v)})`;
  });
}

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);

function angle_at(a: Point, b: Point, c: Point): number {
  const u = { x: a.x - b.x, y: a.y - b.y };
  const v = { x: c.x - b.x, y: c.y - b.y };
  const lu = Math.hypot(u.x, u.y);
  const lv = Math.hypot(v.x, v.y);
  if (lu === 0 || lv === 0) return 0;
  const cos = Math.min(1, Math.max(-1, (u.x * v.x + u.y * v.y) / (lu * lv)));
  return (Math.acos(cos) * 180) / Math.PI;
}

function convex(ps: Point[]): number {
  const turns = ps.map((p, i) => {
    const q = ps[(i + 1) % 4];
    const r = ps[(i + 2) % 4];
    return (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
  });
  return turns.every((t) => t > 1e-12) || turns.every((t) => t < -1e-12) ? 1 : 0;
}

// dist(A, B), ang(A, B, C) and convexo(A, B, C, D) over the named points.
export function drawingCalls(text: string, points: ReadonlyMap<string, Point>): string {
  return text.replace(/(?<![\p{L}\p{N}_])(dist|ang|convexo)\(([^()]*)\)/gu, (whole, name: string, inside: string) => {
    const ps = inside.split(',').map((n) => points.get(n.trim()));
    if (ps.some((p) => p === undefined)) return whole;
    const known = ps as Point[];
    if (name === 'dist' && known.length === 2) return `(${plainValue(distance(known[0], known[1]))})`;
    if (name === 'ang' && known.length === 3) return `(${plainValue(angle_at(known[0], known[1], known[2]))})`;
    if (name === 'convexo' && known.length === 4) return `(${convex(known)})`;
    return whole;
  });
}

// The named points of a drawing's `pontos`, evaluated (0 for a coordinate
// without value), with its curves.
export function drawingPoints(pontos: string | undefined, curvas: string | undefined, values: FigureValues): DrawingPoints {
  const points = new Map<string, Point>();
  const items = listItems(pontos);
  const later: string[] = [];
  const read = (item: string, curves: Point[][]) => {
    for (const p of namedPoints(item)) {
      const x = figureValue(curve_calls(p.pair.x, curves, values), values) ?? 0;
      const y = figureValue(curve_calls(p.pair.y, curves, values), values) ?? 0;
      points.set(p.name, { x, y });
    }
  };
  for (const item of items) {
    if (/curva(?:x|y|ang)\(/.test(item)) later.push(item);
    else read(item, []);
  }
  let curves = curvePointLists(curvas, points);
  if (later.length > 0) {
    for (const item of later) read(item, curves);
    curves = curvePointLists(curvas, points);
  }
  return { points, curves };
}

function evaluate_drawing(
  fields: Readonly<Record<string, string>>,
  values: Record<string, number>,
  hidden: Hidden,
  choices: Choices,
): { campos: Record<string, string>; points: Map<string, Point> } {
  const campos: Record<string, string> = {};
  for (const [name, text] of Object.entries(fields)) {
    if (LANGUAGE_FIELDS.includes(name) || name === 'pontos') continue;
    campos[name] = fillOutsideQuotes(text, values, {}, choices, DISPLAY_FIELDS.has(name) ? 'display' : 'plain');
  }
  const { points } = drawingPoints(fields.pontos, fields.curvas, values);
  if (fields.pontos !== undefined) {
    campos.pontos = [...points].map(([name, p]) => `${name}(${plainValue(p.x)}, ${plainValue(p.y)})`).join('; ');
  }
  if (campos.tracos !== undefined) {
    campos.tracos = listItems(campos.tracos)
      .filter((t) => !hidden.strokes.has(itemOptions(t).body))
      .filter((_, i) => !hidden.items.get('tracos')?.has(i))
      .map((t) => fillQuoted(t, values, {}, choices))
      .join('; ');
  }
  if (fields.parametricas !== undefined) campos.parametricas = drop_hidden('parametricas', writeIn(fields.parametricas, values, ['t']), hidden);
  if (campos.curvas !== undefined) campos.curvas = drop_hidden('curvas', campos.curvas, hidden);
  if (fields.titulo !== undefined) campos.titulo = fillOutsideQuotes(fields.titulo, values, {}, choices, 'display');
  return { campos, points };
}

// ------------------------------------------------------------ other kinds

function evaluate_other(kind: string, fields: Readonly<Record<string, string>>, values: FigureValues, hidden: Hidden, choices: Choices): Record<string, string> {
  const campos: Record<string, string> = {};
  for (const [name, text] of Object.entries(fields)) {
    if (LANGUAGE_FIELDS.includes(name)) continue;
    let shown = drop_hidden(name, text, hidden);
    if (kind === 'tabela' && name === 'linhas' && hidden.cells.size > 0) {
      shown = splitTop(shown, ';')
        .map((row, r) =>
          row
            .split('|')
            .map((cell, c) => (hidden.cells.has(`${r + 1},${c + 1}`) ? ' ' : cell))
            .join('|'),
        )
        .join(';');
    }
    campos[name] = fillOutsideQuotes(shown, values, {}, choices, DISPLAY_FIELDS.has(name) ? 'display' : 'plain');
  }
  return campos;
}

// ---------------------------------------------------------------- a panel

function readout_value(v: number | null, places: number, unit: string): string {
  if (v === null) return NO_VALUE;
  const number = displayNumber(v, places);
  if (unit === '') return number;
  return unit === '°' ? `${number}°` : `${number} ${unit}`;
}

export function evaluatePanel(
  kind: string,
  fields: Readonly<Record<string, string>>,
  model: PanelModel,
  given: FigureValues,
  step: number,
  choices: Choices = choiceOptions(model.variables),
): EvaluatedPanel {
  const values: Record<string, number> = { ...given };
  const hidden = hidden_items(kind, fields, model, step);
  let campos: Record<string, string>;
  let functions: PanelFunctions = {};
  let points: Map<string, Point> | null = null;
  if (kind === 'grafico') ({ campos, functions } = evaluate_graph(fields, model, values, hidden, choices));
  else if (kind === 'desenho') ({ campos, points } = evaluate_drawing(fields, values, hidden, choices));
  else campos = evaluate_other(kind, fields, values, hidden, choices);

  const prepared = (text: string) => {
    if (points === null) return text;
    const { curves } = drawingPoints(fields.pontos, fields.curvas, values);
    return curve_calls(drawingCalls(text, points), curves, values);
  };
  const readouts = model.readouts.map((r) => ({
    rotulo: fillFigureText(prepared(r.rotulo), values, functions, choices, 'display'),
    valor: readout_value(figureValue(prepared(r.expressao), values, functions), r.casas, r.unidade),
  }));
  const chosen = model.remarks.find((r) => r.condicao === null || figureCondition(prepared(r.condicao), values, functions) === true);
  const remark = chosen === undefined ? null : fillFigureText(prepared(chosen.texto), values, functions, choices, 'display');

  const handles: FigureHandle[] = model.variables.map((variable) => {
    const value = values[variable.nome] ?? variable.comeca;
    let position: Point | null = null;
    const pega = variable.pega;
    if (pega.kind === 'ponto') {
      const x = figureValue(pega.x, values, functions);
      const y = figureValue(pega.y, values, functions);
      position = x === null || y === null ? null : { x, y };
    } else if ((pega.kind === 'nome' || pega.kind === 'livre') && points !== null) {
      position = points.get(pega.ponto) ?? null;
    }
    return { variable, value, position };
  });
  return { campos, readouts, remark, handles, values, functions };
}

export { fillFigureText };
