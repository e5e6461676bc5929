// A page with one interactive graph (three functions, a cut and a point to
// drag along the first curve), for figure_drag_browser.bench.mjs.
import { createRoot } from 'react-dom/client';
import { FigureBlock } from '../src/corrector/figures/FigureBlock';
import type { Block } from '../src/corrector/library/model';

const BLOCK: Block = {
  id: 'bench.f1',
  tipo: 'figure',
  texto: 'Figura 1: Três funções e um corte.',
  figura: {
    paineis: [
      {
        kind: 'grafico',
        campos: {
          janela: 'x de -4 a 4, y de -4 a 4',
          funcoes: 'y = a*x^2 - 2 | azul; y = sen(x) + b | laranja; y = x/2 | verde',
          varia: 'a de 0,5 a 2, passo 0,1, começa em 1; b de -2 a 2, passo 0,5, começa em 0; p de -3 a 3, passo 0,01, começa em 0, «ponto», leva um ponto pela curva 1',
          cortes: 'funcoes 1 com y = 0 | rotula x',
          mostra: 'y = f1(p); cortes = cortes1, casas 0',
          titulo: 'y = {a}x² − 2',
          grelha: 'sim',
        },
      },
    ],
  },
} as Block;

createRoot(document.getElementById('root')!).render(<FigureBlock block={BLOCK} bookId="bench" />);
