// Timings of the book figures: a five-panel figure evaluated and drawn, and
// one graph cut. Bundled and run by figures.bench.mjs.
import { renderToStaticMarkup } from 'react-dom/server';
import { FigureBlock, preparePanels, validPanels } from '../src/corrector/figures/FigureBlock';
import { evaluatePanel, parsePanelModel } from '../src/corrector/figures/language';
import type { Block } from '../src/corrector/library/model';
import { timings, type Percentiles } from './entry-timings';

const FIVE: Block = {
  id: 'bench.f1',
  tipo: 'figure',
  texto: 'Figura 1: Cinco painéis. Pode variar: a.',
  figura: {
    como: 'Mexe em $a$.',
    paineis: [
      { kind: 'grafico', campos: { janela: 'x de -4 a 4, y de -4 a 4', funcoes: 'y = a*x^2 - 2 | azul; sen(a*x) | laranja', varia: 'a de 0,5 a 2, passo 0,1, começa em 1', cortes: 'funcoes 1 com y = 0 | rotula x', mostra: 'a = a', titulo: '{cortes1} cortes' } },
      { kind: 'desenho', campos: { pontos: 'A(0, 0); B(a, 0); C(0, 3); D(a, 3)', tracos: 'poligono ABDC cheio azul; angulo BAC reto', varia: 'a de 1 a 5, arrasta B', mostra: 'BC = dist(B, C)' } },
      { kind: 'barras', campos: { barras: '{finais(a, 2000, 10)}' } },
      { kind: 'tabela', campos: { linhas: '1; 1|1; 1|2|1; 1|3|3|1; 1|4|6|4|1; 1|5|10|10|5|1', centrada: 'sim', varia: 'escolhe casa' } },
      { kind: 'venn', campos: { conjuntos: 'A, B, C', sombra: 'ABC, fora', regioes: 'A 1; B 2; C 3; AB 4' } },
    ],
  },
};

export function run(): Record<string, Percentiles> {
  // Warm the compiler caches and the modules once, as a shown figure is.
  renderToStaticMarkup(<FigureBlock block={FIVE} bookId="bench" />);
  const five = timings((i) => {
    const block = { ...FIVE, figura: { ...FIVE.figura!, paineis: FIVE.figura!.paineis.map((p) => ({ ...p, campos: { ...p.campos, varia: p.campos.varia?.replace('começa em 1', `começa em ${1 + (i % 10) / 10}`) ?? '' } })).map((p) => (p.campos.varia === '' ? { ...p, campos: Object.fromEntries(Object.entries(p.campos).filter(([k]) => k !== 'varia')) } : p)) } };
    preparePanels(validPanels(block.figura));
    renderToStaticMarkup(<FigureBlock block={block} bookId="bench" />);
  }, 60);
  const campos = { funcoes: 'y = x^3 - a*x', janela: 'x de -3 a 3, y de -5 a 5', cortes: 'funcoes 1 com y = 0.5 | rotula xy', varia: 'a de 0 a 4, passo 0,01' };
  const model = parsePanelModel('grafico', campos);
  const cut = timings((i) => {
    evaluatePanel('grafico', campos, model, { a: 1 + i / 1000 }, 0);
  }, 200);
  return { 'five-panel figure evaluated and drawn': five, 'graph cut (evaluation with one cut)': cut };
}
