import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import portugueseChapter from '../pt/b28/17m.json';
import { livros as portugueseBooks } from '../pt/catalogue';
import { capitulos, livros } from './catalogue';
import { english as englishFigureWords } from '../../../texts/corrector/figures';
import { NOTATION_ROWS } from '../../../notation';
import type { Block, ChapterRecord } from '../../../corrector/library/model';
import { BOOK_FIGURE_KINDS } from '../../../corrector/figures/drawings/DataFigure';
import { FigureBlock } from '../../../corrector/figures/FigureBlock';
import { parseVariables } from '../../../corrector/figures/language';
import { figureDrawingText, figureStateText } from '../../../corrector/figures/interactive/texts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;
beforeEach(() => {
  // Steps jump without motion, as under reduced motion.
  window.matchMedia = ((query: string) => ({ matches: query.includes('reduce') })) as unknown as typeof window.matchMedia;
});
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
});

function show(blocks: Block[]): void {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root!.render(
      <>
        {blocks.map((b) => (
          <FigureBlock key={b.id} block={b} bookId="b28" />
        ))}
      </>,
    ),
  );
}

const $ = (selector: string) => container.querySelector(selector) as HTMLElement;
const button = (text: string) => [...container.querySelectorAll('button')].find((b) => b.textContent === text || b.getAttribute('aria-label') === text) as HTMLButtonElement;
const type = (input: HTMLInputElement, text: string) =>
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });

const load = () => capitulos['b28/17m']();
const figuresOf = (chapter: ChapterRecord) => chapter.blocos.filter((b) => b.tipo === 'figure');
const f1 = async () => figuresOf(await load()).find((b) => b.id === 'xvii-m.f1')!;

describe('the English chapter of figures', () => {
  it('is listed where the Portuguese edition lists it, holds the same figures, and draws every book kind', async () => {
    const files = (books: typeof livros) => books.find((b) => b.id === 'b28')!.capitulos.map((c) => c.ficheiro);
    const english = files(livros);
    expect(english).toEqual(files(portugueseBooks).filter((f) => english.includes(f)));
    expect(english).toContain('17m');

    const chapter = await load();
    const portuguese = portugueseChapter as unknown as ChapterRecord;
    const shape = (c: ChapterRecord) => figuresOf(c).map((b) => [b.id, (b.figura?.paineis ?? []).map((p) => [p.kind, Object.keys(p.campos)])]);
    expect(chapter.blocos.map((b) => b.id)).toEqual(portuguese.blocos.map((b) => b.id));
    expect(shape(chapter)).toEqual(shape(portuguese));

    show(figuresOf(chapter));
    const kinds = new Set([...container.querySelectorAll('[data-figure-kind]')].map((e) => e.getAttribute('data-figure-kind')));
    expect([...kinds].sort()).toEqual([...BOOK_FIGURE_KINDS].sort());
    expect(container.querySelectorAll('[data-figure="interactive"]')).toHaveLength(6);
  });

  it('shows its first figure in English and takes "-1.5" as the answer of its last step', async () => {
    show([await f1()]);
    expect($('.cx-figure-remark').textContent).toBe('The line rises.');
    expect($('.cx-figure-step-text').textContent).toBe('Look at the blue line.');
    expect($('figcaption').textContent).not.toContain('Pode variar');
    // Its recorded voice reads the Portuguese sentence, so this edition has none.
    expect(container.querySelector('.cx-figure-listen')).toBeNull();
    for (let i = 0; i < 3; i += 1) act(() => button('Next step').click());
    expect($('[data-figure-steps]').dataset.pending).toBe('true');
    type($('[data-answer]') as HTMLInputElement, '-1.5');
    act(() => button('Check').click());
    expect($('[data-figure-steps]').dataset.pending).toBe('false');
    expect($('.cx-figure-step-text').textContent).toMatch(/^Right: on the parabola/);
  });

  it('describes its first figure in English when the student asks (golden)', async () => {
    const panels = (await f1()).figura!.paineis!;
    expect(figureDrawingText(panels).split('\n')).toContain('diz: «The line rises.» se a > 0; «The line falls.» se a < 0; «The line is flat.» se a = 0');
    const now = { variables: parseVariables(panels[0].campos.varia), target: { a: -0.5, b: 1, p: 1.5 }, steps: [3] };
    expect(figureStateText(panels, now, englishFigureWords, NOTATION_ROWS.en).split('\n').slice(1, 6)).toEqual([
      'slope = −0.5',
      'crossings = 2',
      'y of the point = −0.88',
      'The line falls.',
      'Step 4 of 4: Take the orange point to $x = 1$: what is $y$ there?',
    ]);
  });
});
