// Timings of a drag: a handle on a graph with three functions and a cut,
// moved by the pointer. Each move finds the nearest value, sets it, and
// evaluates and draws the panel again. Bundled and run by figure_drag.bench.mjs.
import { renderToStaticMarkup } from 'react-dom/server';
import { DataFigure } from '../src/corrector/figures/drawings/DataFigure';
import { draggedValues, newPositionCache } from '../src/corrector/figures/interactive/InteractiveFigure';
import { SharedFigureValues } from '../src/corrector/figures/interactive/values';
import { evaluatePanel, parsePanelModel } from '../src/corrector/figures/language';
import { percentiles, type Percentiles } from './entry-timings';

const CAMPOS = {
  janela: 'x de -4 a 4, y de -4 a 4',
  funcoes: 'y = a*x^2 - 2 | azul; y = sen(x) + b | laranja; y = x/2 | verde',
  varia: 'a de 0,5 a 2, passo 0,1, começa em 1; b de -2 a 2, passo 0,5, começa em 0; p de -3 a 3, passo 0,01, começa em 0, «ponto», leva um ponto pela curva 1; q de -3 a 3, passo 0,01, começa em 0, «outro ponto», arrasta (q, f3(q) + b)',
  cortes: 'funcoes 1 com y = 0 | rotula x',
  mostra: 'y = f1(p); cortes = cortes1, casas 0',
  titulo: 'y = {a}x² − 2',
  grelha: 'sim',
};

export function run(): Record<string, Percentiles> {
  const model = parsePanelModel('grafico', CAMPOS);
  const store = new SharedFigureValues([model], () => true);
  const p = store.variable('p')!;
  let evaluated = evaluatePanel('grafico', CAMPOS, model, store.shown, 0);
  const q = store.variable('q')!;
  const cache = newPositionCache();
  const otherCache = newPositionCache();
  const search: number[] = [];
  const general: number[] = [];
  const whole: number[] = [];
  const moves = 600;
  for (let i = 0; i < moves; i += 1) {
    // The pointer sweeps back and forth near the curve, a little off it.
    const x = -3 + 6 * Math.abs(Math.sin(i / 40));
    const pointer = { x, y: x * x - 2 + 0.15 * Math.cos(i) };
    const start = performance.now();
    const values = draggedValues('grafico', CAMPOS, store, p, pointer, evaluated.functions, cache);
    search.push(performance.now() - start);
    if (values !== null) store.set(values, 0);
    evaluated = evaluatePanel('grafico', CAMPOS, model, store.shown, 0);
    renderToStaticMarkup(<DataFigure kind="grafico" campos={evaluated.campos} handles={evaluated.handles} onMove={() => {}} onKey={() => {}} />);
    whole.push(performance.now() - start);
  }
  // A second drag, of a handle whose position is written as expressions.
  for (let i = 0; i < moves; i += 1) {
    const x = -3 + 6 * Math.abs(Math.sin(i / 40));
    const start = performance.now();
    const values = draggedValues('grafico', CAMPOS, store, q, { x, y: x / 2 + 0.1 * Math.cos(i) }, evaluated.functions, otherCache);
    if (values !== null) store.set(values, 0);
    evaluated = evaluatePanel('grafico', CAMPOS, model, store.shown, 0);
    renderToStaticMarkup(<DataFigure kind="grafico" campos={evaluated.campos} handles={evaluated.handles} onMove={() => {}} onKey={() => {}} />);
    general.push(performance.now() - start);
  }
  // The first moves warm the caches and the compiler.
  return {
    'nearest-value search per move': percentiles(search.slice(50)),
    'drag move of a handle written as expressions': percentiles(general.slice(50)),
    'drag move: search, evaluation with a cut, drawing': percentiles(whole.slice(50)),
  };
}
