import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import chapter from '../../content/library/pt/b28/17m.json';
import type { Block, ChapterRecord } from '../library/model';
import { BOOK_FIGURE_KINDS } from './drawings/DataFigure';
import { figureCaption, FigureBlock, preparePanels, validPanels } from './FigureBlock';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const record = chapter as unknown as ChapterRecord;
const figures = record.blocos.filter((b) => b.tipo === 'figure');
const block = (n: number) => figures.find((b) => b.id === `xvii-m.f${n}`)!;

let root: Root | null = null;
let container: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
});

function show(shown: Block, props: { onAsk?: () => void; onListen?: () => void } = {}): HTMLElement {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(<FigureBlock block={shown} bookId="b28" {...props} />));
  return container;
}

describe('captions', () => {
  it.each([
    ['Figura: Uma reta.', false, 'Uma reta.'],
    ['Figura 12: Uma reta. Pode variar: o declive.', true, 'Uma reta.'],
    ['Figura 12: Uma reta. Pode mover-se: o ponto.', false, 'Uma reta. Pode mover-se: o ponto.'],
    ['Figura 3a: Sem mais.', true, 'Sem mais.'],
  ])('%j (interactive %s)', (text, interactive, caption) => {
    expect(figureCaption(text, interactive)).toBe(caption);
  });
});

describe('the sample chapter of figures', () => {
  it('draws one drawing of every book kind', () => {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    act(() =>
      root!.render(
        <>
          {figures.map((b) => (
            <FigureBlock key={b.id} block={b} bookId="b28" />
          ))}
        </>,
      ),
    );
    const kinds = new Set([...container.querySelectorAll('[data-figure-kind]')].map((e) => e.getAttribute('data-figure-kind')));
    expect([...kinds].sort()).toEqual([...BOOK_FIGURE_KINDS].sort());
  });

  it('shows an interactive figure at its start values, with how to read, listening and asking', () => {
    const onAsk = vi.fn();
    const onListen = vi.fn();
    show(block(1), { onAsk, onListen });
    expect(container.querySelector('[data-figure="interactive"]')).not.toBeNull();
    expect(container.querySelector('.cx-figure-como')?.textContent).toContain('How to read:');
    const listen = container.querySelector('[aria-label="Listen to “How to read”"]') as HTMLButtonElement;
    act(() => listen.click());
    expect(onListen).toHaveBeenCalledTimes(1);
    const ask = [...container.querySelectorAll('button')].find((b) => b.textContent === 'Ask about this figure')!;
    act(() => ask.click());
    expect(onAsk).toHaveBeenCalledTimes(1);
    expect(container.querySelector('.cx-figure-drawing-title')?.textContent).toBe('y = 1x + 0');
    expect(container.querySelector('.cx-figure-remark')?.textContent).toBe('A reta sobe.');
    expect(container.querySelector('figcaption')?.textContent).not.toContain('Pode variar');
  });

  it('leaves out the question button without onAsk and the listen button without voices', () => {
    show(block(9), { onListen: () => {} });
    expect(container.textContent).not.toContain('Ask about this figure');
    expect(container.querySelector('.cx-figure-listen')).toBeNull();
    expect(container.querySelector('.cx-figure-como')).not.toBeNull();
  });

  it('ignores unreadable items: a backwards range, a point without a pair, an arrow from nowhere', () => {
    const { drawn } = preparePanels(validPanels(block(1).figura));
    expect(drawn[0].model.variables.map((v) => v.nome)).toEqual(['a', 'b', 'p']);
    show(block(3));
    expect(container.querySelectorAll('[aria-label^="Point "]')).toHaveLength(6);
    expect(container.querySelectorAll('[data-arrow]')).toHaveLength(3);
  });

  it('draws every panel of a three-panel figure small', () => {
    const { drawn } = preparePanels(validPanels(block(3).figura));
    expect(drawn.map((d) => d.panel.campos.tamanho)).toEqual(['pequeno', 'pequeno', 'pequeno']);
    expect(preparePanels(validPanels(block(8).figura)).drawn.map((d) => d.panel.campos.tamanho)).toEqual([undefined, undefined]);
  });

  it('fills a walk into the drawn fields of every panel from the same seed', () => {
    const { drawn } = preparePanels(validPanels(block(2).figura));
    expect(drawn[0].evaluated!.campos.segmentos).toMatch(/^\(0, 0\) \(1, -?1\)/);
    expect(drawn[1].evaluated!.campos.barras.split('; ')).toHaveLength(11);
  });

  it('shows a drawing of its own as an image and a figure without description by its caption', () => {
    show(block(11));
    const image = container.querySelector('img')!;
    expect(image.getAttribute('src')).toMatch(/^data:image\/svg\+xml,/);
    expect(container.querySelector('svg')).toBeNull();
    act(() => root!.unmount());
    root = null;
    show(block(10));
    expect(container.querySelector('.cx-eyebrow')?.textContent).toBe('Figura');
    expect(container.querySelector('figcaption')?.textContent).toContain('Figura 10: Uma balança antiga');
  });

  it('ignores panels that are not well formed', () => {
    expect(validPanels({ paineis: [{ kind: 'venn' } as never, { kind: 'venn', campos: { a: 1 } } as never, { kind: 'venn', campos: {} }] })).toHaveLength(1);
  });
});
