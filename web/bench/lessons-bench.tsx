// The page bench/lessons_timings.mjs times the lesson screen in: the real
// lesson screen, in a shell of its own, over a generated 40-block lesson
// whose 35 data figures are the lesson figure samples, handed in through the
// lesson library's test hook once the screen stands mounted. The time from
// the lesson handed in to the first frame that shows its last block drawn is
// left on `window.lessonBench` for the script to read.
import '../src/styles/index.css';
import '../src/corrector/corrector.css';
import { sampleFigureBlocks } from '../src/corrector/figures/lesson/samples';
import { LessonScreen } from '../src/corrector/lessons/LessonScreen';
import { setLessonLibraryForTests } from '../src/corrector/lessons/library';
import type { LessonBlock, LessonLibrary } from '../src/corrector/lessons/model';
import { timePaint } from './paint-timing';
import { renderScreen } from './screen-page';

const COURSE = 'algebra';
const PATH = 'pelos-problemas';
const LESSON = '01-muitas-figuras';
export const LESSON_BLOCKS = 40;

interface LessonBench {
  blocks?: number;
  figures?: number;
  // The data figures that hold a drawing once the last block is drawn.
  figuresDrawn?: number;
  lastKind?: string;
  handedAt?: number;
  paintedAt?: number;
}

declare global {
  interface Window {
    lessonBench: LessonBench;
  }
}

const bench: LessonBench = {};
window.lessonBench = bench;

// The text around the figures: a heading, a paragraph and a list before
// them, a formula and a paragraph halfway; the last block is a figure.
function long_lesson(): LessonBlock[] {
  const figures = sampleFigureBlocks('pt');
  const half = Math.floor(figures.length / 2);
  const text = (t: string): LessonBlock => ({ tipo: 'paragrafo', partes: [{ t }, { m: 'a + b = b + a' }, { t: '.' }] });
  return [
    { tipo: 'secao', texto: 'Figuras de uma lição longa' },
    text('Cada figura desta lição desenha-se a partir dos seus campos, como em '),
    { tipo: 'lista', itens: [[{ t: 'quadrados, retas e conjuntos' }], [{ t: 'triângulos, gráficos e tabelas' }]] },
    ...figures.slice(0, half),
    { tipo: 'formula', latex: '(a + b)^2 = a^2 + 2ab + b^2' },
    text('A segunda metade das figuras segue a regra '),
    ...figures.slice(half),
  ];
}

function library(blocos: LessonBlock[]): LessonLibrary {
  return {
    verbetes: [],
    caminhos: [
      {
        curso: COURSE,
        caminho: PATH,
        livro: 'Kelvra',
        obra: '',
        capitulos: [{ titulo: 'Figuras', licoes: [LESSON] }],
        licoes: { [LESSON]: { id: LESSON, titulo: 'Muitas figuras', blocos } },
      },
    ],
  };
}

function mountLesson(): void {
  localStorage.clear();
  const blocos = long_lesson();
  const last = blocos[blocos.length - 1];
  bench.blocks = blocos.length;
  bench.figures = blocos.filter((block) => block.tipo === 'figura-de-dados').length;
  bench.lastKind = String(last.kind);
  // The lesson's blocks stand in its section, the question about it after them.
  const lastShown = () => document.querySelector('.cx-lesson-ask')?.previousElementSibling ?? null;
  // The screen stands mounted, its library holding no such lesson, until
  // the lesson is handed in.
  setLessonLibraryForTests({ caminhos: [], verbetes: [] });
  renderScreen({ screen: 'licao', depth: 1, licao: `${COURSE}/${PATH}/${LESSON}` }, <LessonScreen />);
  const handIn = () => {
    if (document.querySelector('.cx-lesson[data-lesson=""]') === null) {
      requestAnimationFrame(handIn);
      return;
    }
    bench.handedAt = performance.now();
    timePaint(
      () => lastShown()?.matches(`.cx-data-figure[data-kind="${bench.lastKind}"]`) === true && lastShown()!.querySelector('svg, .cx-figure-drawing') !== null,
      () => lastShown()!.getBoundingClientRect().height > 0,
      (at) => {
        bench.paintedAt = at;
        bench.figuresDrawn = [...document.querySelectorAll('.cx-lesson .cx-data-figure')].filter((figure) => figure.querySelector('svg, .cx-figure-drawing') !== null).length;
      },
    );
    setLessonLibraryForTests(library(blocos));
  };
  requestAnimationFrame(() => setTimeout(handIn, 0));
}

mountLesson();
