// The page bench/reader_timings.mjs times the reader in: the real reader
// screen over a generated 300-page chapter, in a shell of its own, the
// chapter handed in through the library's test hook. What the page does is
// read from its address:
//   ?open=start|last   the chapter from its start, or at a block in its last tenth
//   &panels=both|none|contents|margin  which of the wide layout's panels are shown
//   ?figures           no reader: a five-panel figure and a graph cut, timed
// and the figures are left on `window.readerBench` for the script to read.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../src/styles/index.css';
import '../src/corrector/corrector.css';
import { setLibraryForTests } from '../src/corrector/library/catalogue';
import type { Block } from '../src/corrector/library/model';
import { FigureBlock } from '../src/corrector/figures/FigureBlock';
import { evaluatePanel, parsePanelModel } from '../src/corrector/figures/language';
import { buildChapterIndex } from '../src/corrector/reader/chapter-index';
import { storePanels } from '../src/corrector/reader/panels';
import Reader from '../src/corrector/reader/Reader';
import { BOOK_PANEL_DEFAULTS } from '../src/storage/disk';
import { timePaint } from './paint-timing';
import { renderScreen } from './screen-page';
import { BOOK_ID, CHAPTER_FILE, chapter_counts, long_book, long_chapter } from './reader-chapter';

// The chapter opens in its last tenth at the first paragraph 95 % of the way in.
export const LAST_TENTH_AT = 0.95;

interface ScrollFigures {
  gaps: number[];
  distance: number;
  untypeset: string[];
  typesetSeen: number;
  // The contents entry marked once the end is reached.
  marked: string | null;
}

interface ReaderBench {
  counts?: Record<string, number>;
  target?: string;
  chunkAt?: number;
  paintedAt?: number;
  // How many sections the first screen held drawn.
  sectionsAtPaint?: number;
  allDrawnAt?: number;
  indexTimes?(rounds: number): number[];
  scroll?(pixelsPerSecond: number): Promise<ScrollFigures>;
  figureTimes?(rounds: number): number[];
  cutTimes?(rounds: number): number[];
}

declare global {
  interface Window {
    readerBench: ReaderBench;
  }
}

const bench: ReaderBench = {};
window.readerBench = bench;
const address = new URLSearchParams(location.search);

function inView(element: Element, scroller: Element): boolean {
  const box = element.getBoundingClientRect();
  const view = scroller.getBoundingClientRect();
  return box.bottom >= view.top && box.top < view.bottom;
}

function mountReader(): void {
  const chapter = long_chapter();
  const book = long_book();
  bench.counts = chapter_counts(chapter);
  // A paragraph of the text, where a reader stops.
  const opening =
    address.get('open') === 'last'
      ? chapter.blocos.slice(Math.floor(chapter.blocos.length * LAST_TENTH_AT)).find((block) => block.tipo === 'para' && block.aparte === undefined)!.id
      : undefined;
  const target = opening ?? chapter.blocos[0].id;
  bench.target = target;
  localStorage.clear();
  const panels = address.get('panels') ?? 'both';
  if (panels !== 'both') {
    storePanels(BOOK_ID, { ...structuredClone(BOOK_PANEL_DEFAULTS), indice: panels === 'contents', margem: panels === 'margin' });
  }

  const scrollerOf = () => document.querySelector('.rd-scroll');
  const targetOf = () => scrollerOf()?.querySelector(`[data-block="${target}"]`) ?? null;
  const shown = () => inView(targetOf()!, scrollerOf()!);
  setLibraryForTests('pt', {
    livros: [book],
    capitulos: {
      [`${BOOK_ID}/${CHAPTER_FILE}`]: async () => {
        bench.chunkAt = performance.now();
        // Marked too, for a trace taken of the page.
        performance.mark('reader-chunk-loaded');
        timePaint(
          () => targetOf() !== null,
          shown,
          (at) => {
            bench.paintedAt = at;
            bench.sectionsAtPaint = document.querySelectorAll('.rd-scroll .rd-section:not(.rd-section-waiting)').length;
            performance.mark('reader-first-screen');
          },
        );
        timePaint(
          () => scrollerOf() !== null && document.querySelector('.rd-section-waiting') === null,
          () => true,
          (at) => {
            bench.allDrawnAt = at;
          },
        );
        return chapter;
      },
    },
    aprendido: {},
  });
  bench.indexTimes = (rounds) => {
    const times: number[] = [];
    for (let round = 0; round < rounds; round += 1) {
      const started = performance.now();
      buildChapterIndex(chapter);
      times.push(performance.now() - started);
    }
    return times;
  };
  bench.scroll = scrollAll;

  renderScreen({ screen: 'leitor', depth: 1, livro: BOOK_ID, capitulo: CHAPTER_FILE, ...(opening !== undefined ? { bloco: opening } : {}) }, <Reader />);
}

// Scrolls the text from where it stands to its end at a steady speed, one
// step a frame, keeping the gaps between frames; every formula that comes
// into view while it is still waiting to be typeset is named.
function scrollAll(pixelsPerSecond: number): Promise<ScrollFigures> {
  const scroller = document.querySelector<HTMLElement>('.rd-scroll')!;
  const untypeset = new Set<string>();
  let typesetSeen = 0;
  const seen = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        const formula = entry.target.closest('[data-block]');
        if (entry.target.classList.contains('rd-formula-waiting')) untypeset.add(formula?.getAttribute('data-block') ?? '?');
        else typesetSeen += 1;
      }
    },
    { root: scroller },
  );
  const watch = (root: Element) => {
    if (root.matches('.rd-formula-part')) seen.observe(root);
    root.querySelectorAll('.rd-formula-part').forEach((part) => seen.observe(part));
  };
  watch(scroller);
  const added = new MutationObserver((records) => {
    for (const record of records) record.addedNodes.forEach((node) => node instanceof Element && watch(node));
  });
  added.observe(scroller, { subtree: true, childList: true });

  return new Promise((resolve) => {
    const gaps: number[] = [];
    const from = scroller.scrollTop;
    let position = from;
    let last: number | null = null;
    const step = (time: number) => {
      const end = scroller.scrollHeight - scroller.clientHeight;
      if (last !== null) gaps.push(time - last);
      position = Math.min(end, position + (pixelsPerSecond * (last === null ? 1000 / 60 : time - last)) / 1000);
      last = time;
      scroller.scrollTop = position;
      if (position < end) {
        requestAnimationFrame(step);
        return;
      }
      // The last frames' formulas are reported before the watch ends.
      setTimeout(() => {
        seen.disconnect();
        added.disconnect();
        const marked = document.querySelector('.rd-contents [aria-current="location"]')?.getAttribute('data-entry') ?? null;
        resolve({ gaps, distance: position - from, untypeset: [...untypeset], typesetSeen, marked });
      }, 200);
    };
    requestAnimationFrame(step);
  });
}

// The five-panel figure FIG's own timings draw, a graph, a drawing, bars, a
// table and a Venn diagram, one of them moving with a value.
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

// The figure as it starts at another value, so nothing of the last drawing
// is kept.
function startingAt(value: number): Block {
  const paineis = FIVE.figura!.paineis.map((panel) =>
    panel.campos.varia?.includes('começa em') ? { ...panel, campos: { ...panel.campos, varia: panel.campos.varia.replace('começa em 1', `começa em ${value}`) } } : panel,
  );
  return { ...FIVE, figura: { ...FIVE.figura!, paineis } };
}

function mountFigures(): void {
  const holder = document.getElementById('root')!;
  holder.className = 'cx';
  const root = createRoot(holder);
  bench.figureTimes = (rounds) => {
    const times: number[] = [];
    for (let round = 0; round < rounds; round += 1) {
      const block = startingAt(1 + (round % 10) / 10);
      const started = performance.now();
      flushSync(() => root.render(<FigureBlock key={round} block={block} bookId="bench" />));
      // Drawn: styled and laid out as the frame that shows it needs.
      void holder.getBoundingClientRect().height;
      times.push(performance.now() - started);
    }
    return times;
  };
  const campos = { funcoes: 'y = x^3 - a*x', janela: 'x de -3 a 3, y de -5 a 5', cortes: 'funcoes 1 com y = 0.5 | rotula xy', varia: 'a de 0 a 4, passo 0,01' };
  const model = parsePanelModel('grafico', campos);
  bench.cutTimes = (rounds) => {
    const times: number[] = [];
    for (let round = 0; round < rounds; round += 1) {
      const started = performance.now();
      evaluatePanel('grafico', campos, model, { a: 1 + round / 1000 }, 0);
      times.push(performance.now() - started);
    }
    return times;
  };
}

if (address.has('figures')) mountFigures();
else mountReader();
