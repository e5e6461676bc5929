// The graph kind's items read as functions, chains and curves: shared by the
// panel evaluation (its functions and cuts) and the graph drawing.
import { compileTyped } from '../../../notation/evaluate';
import { figureValue, writeIn, type FigureValues, type PanelFunctions } from './expressions';
import { bracketGroups, commaList, itemOptions, listItems, pairParts, readFigureNumber, splitTop } from './text';

export const DOMAIN_TOLERANCE = 1e-9;

export interface Window {
  xmin: number;
  xmax: number;
  ymin: number;
  ymax: number;
}

export const DEFAULT_WINDOW: Window = { xmin: -5, xmax: 5, ymin: -5, ymax: 5 };

// "x de A a B, y de C a D", all four readable with A < B and C < D.
export function readWindow(text: string | undefined): Window | null {
  if (text === undefined) return null;
  const m = /^\s*x\s+de\s+(.+?)\s+a\s+(.+?)\s*,\s*y\s+de\s+(.+?)\s+a\s+(.+?)\s*$/.exec(text);
  if (m === null) return null;
  const [a, b, c, d] = m.slice(1).map((t) => readFigureNumber(t));
  if (a === null || b === null || c === null || d === null || !(a < b) || !(c < d)) return null;
  return { xmin: a, xmax: b, ymin: c, ymax: d };
}

export function graphWindow(campos: Readonly<Record<string, string>>): Window {
  const window = readWindow(campos.janela);
  if (window !== null) return window;
  return { xmin: readFigureNumber(campos.de) ?? -5, xmax: readFigureNumber(campos.ate) ?? 5, ymin: -5, ymax: 5 };
}

export interface FunctionItem {
  // The expression with the panel's variables written in.
  expression: string;
  // A function of y, written "x = …".
  sideways: boolean;
  domain: { from: number | null; to: number | null } | null;
  options: string[];
  fn: (v: number) => number | null;
}

const PREFIX = /^(?:y|[A-Za-z]\(x\))\s*=\s*/;
const SIDEWAYS = /^x\s*=\s*/;
const DOMAIN = /^(.*?)\s+de\s+(.+?)\s+a\s+(.+)$/;
// Any call left in an expression after the variables are written in.
const CALL = /(?<![\p{L}\p{N}_])(?!(?:sen|sin|cos|tg|tan|cotg|sec|cosec|arcsen|arccos|arctg|ln|log|exp|abs|sqrt)\()[a-z]+\d*\(/u;

// A function of one variable from an expression: compiled once when it is
// plain typed mathematics, else evaluated through the figure language.
export function expressionFunction(expression: string, variable: 'x' | 'y', functions: PanelFunctions): (v: number) => number | null {
  const own = variable === 'y' ? expression.replace(/(?<![\p{L}\p{N}_])y(?![\p{L}\p{N}_(])/gu, 'x') : expression;
  if (!CALL.test(own)) {
    const reading = compileTyped(own);
    return reading === null ? () => null : reading;
  }
  return (v) => figureValue(writeIn(own, { x: v }), {}, functions);
}

export function functionTexts(campos: Readonly<Record<string, string>>): string[] {
  if (campos.funcoes !== undefined) return listItems(campos.funcoes);
  return commaList(campos.funcao);
}

// One item of `funcoes`: "y = …" or "f(x) = …", an optional domain "de A a
// B", option words; "x = …" is a function of y.
export function functionItem(item: string, values: FigureValues, functions: PanelFunctions): FunctionItem {
  const { body, options } = itemOptions(item);
  const sideways = SIDEWAYS.test(body);
  let expression = sideways ? body.replace(SIDEWAYS, '') : body.replace(PREFIX, '');
  let domain: FunctionItem['domain'] = null;
  const d = DOMAIN.exec(expression);
  if (d !== null) {
    expression = d[1].trim();
    domain = { from: figureValue(d[2], values, functions), to: figureValue(d[3], values, functions) };
  }
  expression = writeIn(expression, values, sideways ? ['y'] : ['x']);
  const raw = expressionFunction(expression, sideways ? 'y' : 'x', functions);
  const from = domain?.from ?? null;
  const to = domain?.to ?? null;
  const fn =
    domain === null
      ? raw
      : (v: number) => ((from !== null && v < from - DOMAIN_TOLERANCE) || (to !== null && v > to + DOMAIN_TOLERANCE) ? null : raw(v));
  return { expression, sideways, domain, options, fn };
}

export interface Point {
  x: number;
  y: number;
}

// The points of a chain item "(x, y) (x, y) …", read as numbers.
export function chainPoints(item: string, values: FigureValues = {}, functions: PanelFunctions = {}): (Point | null)[] {
  const { body } = itemOptions(item);
  return bracketGroups(body)
    .map((g) => pairParts(g.inside))
    .filter((p) => p !== null)
    .map((p) => {
      const x = figureValue(p!.x, values, functions);
      const y = figureValue(p!.y, values, functions);
      return x === null || y === null ? null : { x, y };
    });
}

// A chain of points read as a function of x: the first piece that holds x.
export function chainFunction(points: readonly Point[]): (x: number) => number | null {
  return (x) => {
    for (let i = 0; i + 1 < points.length; i += 1) {
      const a = points[i];
      const b = points[i + 1];
      if (x < Math.min(a.x, b.x) || x > Math.max(a.x, b.x)) continue;
      if (a.x === b.x) return a.y;
      return a.y + ((b.y - a.y) * (x - a.x)) / (b.x - a.x);
    }
    return null;
  };
}

export interface ConicItem {
  shape: 'circunferencia' | 'elipse';
  centre: Point;
  rx: number;
  ry: number;
  options: string[];
}

export function conicItem(item: string, values: FigureValues = {}, functions: PanelFunctions = {}): ConicItem | null {
  const { body, options } = itemOptions(item);
  const shape = /^(circunferencia|elipse)\b/.exec(body)?.[1] as ConicItem['shape'] | undefined;
  if (shape === undefined) return null;
  const group = bracketGroups(body)[0];
  const pair = group ? pairParts(group.inside) : null;
  if (!group || pair === null) return null;
  const cx = figureValue(pair.x, values, functions);
  const cy = figureValue(pair.y, values, functions);
  const radii = splitTop(body.slice(group.end).trim(), ' ')
    .filter((w) => w !== '')
    .map((w) => figureValue(w, values, functions));
  const rx = radii[0] ?? null;
  const ry = shape === 'elipse' ? (radii[1] ?? null) : rx;
  if (cx === null || cy === null || rx === null || ry === null || !(rx > 0) || !(ry > 0)) return null;
  return { shape, centre: { x: cx, y: cy }, rx, ry, options };
}

// The panel functions of a graph: fN from `funcoes`, sN from `segmentos`.
export function panelFunctions(campos: Readonly<Record<string, string>>, values: FigureValues): Record<string, (x: number) => number | null> {
  const functions: Record<string, (x: number) => number | null> = {};
  functionTexts(campos).forEach((item, i) => {
    const body = itemOptions(item).body;
    if (SIDEWAYS.test(body)) return;
    let made: ((x: number) => number | null) | null = null;
    functions[`f${i + 1}`] = (x) => {
      made ??= functionItem(item, values, functions).fn;
      return made(x);
    };
  });
  listItems(campos.segmentos).forEach((item, i) => {
    const points = chainPoints(item, values, functions).filter((p): p is Point => p !== null);
    if (points.length >= 2) functions[`s${i + 1}`] = chainFunction(points);
  });
  return functions;
}
