import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import chapter from '../../../content/library/pt/b28/17m.json';
import { english as englishFigureWords, portuguese as portugueseFigureWords } from '../../../texts/corrector/figures';
import { NOTATION_ROWS } from '../../../notation';
import type { Block, ChapterRecord, FigurePanel } from '../../library/model';
import { FigureBlock, type FigureQuestion } from '../FigureBlock';
import { FigureQuestionHead } from './FigureQuestion';
import { draggedValues } from './InteractiveFigure';
import { parsePanelModel, parseVariables, type FigureVariable } from '../language';
import { MAX_SAMPLES, nearestValue, SEARCH_ROUNDS, steppedValue } from './handles';
import { answerMatches, readTypedNumber } from './steps';
import { figureDrawingText, figureStateText } from './texts';
import { ease, SharedFigureValues, snapValue } from './values';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const record = chapter as unknown as ChapterRecord;
const sample = (n: number) => record.blocos.find((b) => b.id === `xvii-m.f${n}`)!;
const variable = (text: string): FigureVariable => parseVariables(text)[0];
const figure = (panels: FigurePanel[], texto = 'Figura 1: Uma figura.'): Block => ({ id: 'x.f1', tipo: 'figure', texto, figura: { paineis: panels } }) as Block;

let root: Root | null = null;
let container: HTMLElement;
let reduce = false;
beforeEach(() => {
  reduce = false;
  window.matchMedia = ((query: string) => ({ matches: reduce && query.includes('reduce') })) as unknown as typeof window.matchMedia;
});
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function show(block: Block, onAsk?: (f: FigureQuestion) => void): HTMLElement {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(<FigureBlock block={block} bookId="b28" onAsk={onAsk} />));
  return container;
}

const $ = (selector: string) => container.querySelector(selector) as HTMLElement;
const button = (text: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent === text || b.getAttribute('aria-label') === text) as HTMLButtonElement;
const key = (el: Element, k: string) => act(() => void el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true })));
const type = (input: HTMLInputElement, text: string) =>
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });

describe('values', () => {
  it.each([
    ['a de 0 a 1, passo 0,1', 0.30000000000000004, 0.3],
    ['a de 0 a 1, passo 0,1', 0.26, 0.3],
    ['a de 0 a 1, passo 0,1', 7, 1],
    ['a de -2 a 2, passo 0,5', -9, -2],
    ['a de 1 a 4, passo 1,5', 3.9, 4],
  ])('snaps %s: %d → %d', (text, v, snapped) => {
    expect(snapValue(variable(text), v)).toBe(snapped);
  });

  it('moves numbers along the ease curve, jumps choices, and jumps everything under reduced motion', () => {
    const frames: ((now: number) => void)[] = [];
    const model = parsePanelModel('grafico', { varia: 'a de 0 a 10; c entre «x», «y»' });
    let reduced = false;
    const store = new SharedFigureValues([model], () => reduced, (cb) => (frames.push(cb), () => {}));
    store.set({ a: 10, c: 2 }, 1000);
    expect(store.shown).toEqual({ a: 0, c: 2 });
    frames.shift()!(0);
    frames.shift()!(250);
    expect(store.shown.a).toBeCloseTo(10 * ease(0.25));
    expect(ease(0.25)).toBe(0.125);
    frames.shift()!(1000);
    expect(store.shown.a).toBe(10);
    expect(frames).toHaveLength(0);
    reduced = true;
    store.set({ a: 4 }, 1000);
    expect(store.shown.a).toBe(4);
    expect(frames).toHaveLength(0);
  });

  it('gives a variable to the first panel that declares it', () => {
    const first = parsePanelModel('grafico', { varia: 'a de 0 a 1' });
    const second = parsePanelModel('grafico', { varia: 'a de 0 a 5; b de 0 a 1' });
    const store = new SharedFigureValues([first, second]);
    expect(store.owners).toEqual([['a'], ['b']]);
    expect(store.variable('a')!.ate).toBe(1);
  });
});

describe('the nearest-value search of a drag', () => {
  const parabola = (t: number) => ({ x: t, y: (t * t) / 2 - 2 });

  it('finds the value nearest the pointer, bounded in samples and rounds', () => {
    let calls = 0;
    const counted = (t: number) => (calls++, parabola(t));
    const v = variable('p de -3 a 3, passo 0,001');
    expect(nearestValue(v, counted, parabola(1.2344))).toBe(1.234);
    expect(calls).toBeLessThanOrEqual(MAX_SAMPLES + 1 + 2 * SEARCH_ROUNDS + 4);
  });

  it('snaps, and falls back to the nearer grid neighbour that has a position', () => {
    const v = variable('p de -3 a 3, passo 0,5');
    expect(nearestValue(v, parabola, { x: 1.1, y: -1.4 })).toBe(1);
    expect(nearestValue(v, parabola, { x: 1.1, y: 0 })).toBe(2);
    const hole = (t: number) => (Math.abs(t - 1) < 0.2 ? null : parabola(t));
    expect(nearestValue(v, hole, { x: 1.1, y: -1.4 })).toBe(1.5);
    expect(nearestValue(v, () => null, { x: 0, y: 0 })).toBeNull();
  });

  it('sets the values a drag asks for: a point on a curve, an axis handle, a free handle', () => {
    const campos = sample(1).figura!.paineis![0].campos;
    const model = parsePanelModel('grafico', campos);
    const store = new SharedFigureValues([model], () => true);
    const functions = { f2: (x: number) => (x * x) / 2 - 2 };
    expect(draggedValues('grafico', campos, store, store.variable('p')!, { x: 1.05, y: -1.4 }, functions)).toEqual({ p: 1 });
    const free = parsePanelModel('desenho', { pontos: 'P(u, w)', varia: 'u de 0 a 4, passo 1, arrasta P com w; w de 0 a 4, passo 0,5; k de 0 a 4, passo 1, no eixo x' });
    const drawing = new SharedFigureValues([free], () => true);
    expect(draggedValues('desenho', {}, drawing, drawing.variable('u')!, { x: 2.4, y: 3.3 }, {})).toEqual({ u: 2, w: 3.5 });
    expect(draggedValues('desenho', {}, drawing, drawing.variable('k')!, { x: 9, y: 1 }, {})).toEqual({ k: 4 });
  });

  it('steps by keys from the target, on past values without a position', () => {
    const v = variable('p de 0 a 10, passo 1');
    expect(steppedValue(v, 4, 1)).toBe(5);
    expect(steppedValue(v, 4, 10)).toBe(10);
    expect(steppedValue(v, 4, 'inicio')).toBe(0);
    expect(steppedValue(v, 4, 'fim')).toBe(10);
    const holes = (t: number) => (t >= 5 && t <= 7 ? null : { x: t, y: 0 });
    expect(steppedValue(v, 4, 1, holes)).toBe(8);
    const wide = (t: number) => (t > 4 ? null : { x: t, y: 0 });
    expect(steppedValue(v, 4, 1, wide)).toBe(9);
  });
});

describe('typed answers', () => {
  it.each([
    ['−1,5', -1.5],
    [' - 1 , 5 ', -1.5],
    ['2', 2],
    ['1,5,0', null],
    ['abc', null],
    ['', null],
  ])('reads %j', (typed, v) => {
    expect(readTypedNumber(typed)).toBe(v);
  });

  it('accepts within a relative tolerance', () => {
    expect(answerMatches('1000000', 1000000.0000001)).toBe(true);
    expect(answerMatches('1,01', 1)).toBe(false);
    expect(answerMatches('1', null)).toBe(false);
  });
});

describe('the controls', () => {
  it('shows five options as toggle buttons and six as a slider with the option', () => {
    const five = '«a», «b», «c», «d», «e»';
    show(figure([{ kind: 'barras', campos: { barras: 'x 1', varia: `c entre ${five}`, titulo: '{c}' } }]));
    const group = $('[data-control="c"]');
    expect(group.querySelectorAll('button')).toHaveLength(5);
    expect(group.querySelector('[aria-pressed="true"]')!.textContent).toBe('a');
    act(() => (group.querySelectorAll('button')[2] as HTMLButtonElement).click());
    expect(group.querySelector('[aria-pressed="true"]')!.textContent).toBe('c');
    act(() => root!.unmount());
    root = null;
    show(figure([{ kind: 'barras', campos: { barras: 'x 1', varia: `c entre ${five}, «f», começa em «f»` } }]));
    const slider = $('[data-control="c"] input') as HTMLInputElement;
    expect(slider.type).toBe('range');
    expect(slider.max).toBe('6');
    expect($('[data-control="c"] output').textContent).toBe('f');
  });

  it('shows a shared variable under the panel that declares it first, and both panels draw its value', () => {
    reduce = true;
    show(
      figure([
        { kind: 'barras', campos: { barras: 'x {a}', varia: 'a de 0 a 4, passo 1, começa em 1', mostra: 'a = a, casas 0' } },
        { kind: 'barras', campos: { barras: 'y {a}', varia: 'a de 0 a 9, passo 1', mostra: 'dobro = 2*a, casas 0' } },
      ]),
    );
    expect(container.querySelectorAll('[data-control="a"]')).toHaveLength(1);
    expect($('[data-panel="1"] [data-control="a"]')).not.toBeNull();
    key($('[data-control="a"] input'), 'End');
    expect($('[data-panel="1"] [data-readout="1"] dd').textContent).toBe('4');
    expect($('[data-panel="2"] [data-readout="1"] dd').textContent).toBe('8');
  });

  it('shows a hidden variable only by its draw button, which lands on the grid', () => {
    show(figure([{ kind: 'barras', campos: { barras: 'x {s}', varia: 's de 0 a 10, passo 0,5, escondida, sorteia «Sortear»', mostra: 's = s, casas 2' } }]));
    expect(container.querySelector('[data-control="s"]')).toBeNull();
    for (const r of [0, 0.37, 0.999]) {
      vi.spyOn(Math, 'random').mockReturnValue(r);
      act(() => button('Sortear').click());
      const shown = Number($('[data-readout="1"] dd').textContent!.replace(',', '.'));
      expect(shown * 2).toBe(Math.round(shown * 2));
      expect(shown).toBe(Math.floor(r * 21) / 2);
    }
  });

  it('moves a handle by Home, End and PageUp, at once under reduced motion', () => {
    reduce = true;
    show(sample(1));
    const handle = $('[data-handle="p"]');
    expect(handle.getAttribute('aria-valuetext')).toBe('ponto da parábola: 2');
    key(handle, 'Home');
    expect($('[data-handle="p"]').getAttribute('aria-valuenow')).toBe('-3');
    key($('[data-handle="p"]'), 'PageUp');
    expect($('[data-handle="p"]').getAttribute('aria-valuenow')).toBe('2');
    key($('[data-handle="p"]'), 'PageUp');
    expect($('[data-handle="p"]').getAttribute('aria-valuenow')).toBe('3');
    key($('[data-handle="p"]'), 'End');
    key($('[data-handle="p"]'), 'ArrowLeft');
    expect($('[data-handle="p"]').getAttribute('aria-valuenow')).toBe('2.5');
    // The page's notation is English here: a decimal point.
    expect($('[data-readout="3"] dd').textContent).toBe('1.13');
  });

  it('moves a slider by keys in 200 ms, frame by frame', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    show(sample(1));
    const slider = $('[data-control="a"] input');
    key(slider, 'ArrowRight');
    act(() => void vi.advanceTimersByTime(100));
    const midway = Number(($('[data-control="a"] input') as HTMLInputElement).value);
    expect(midway).toBeGreaterThan(1);
    expect(midway).toBeLessThan(1.5);
    act(() => void vi.advanceTimersByTime(200));
    expect(($('[data-control="a"] input') as HTMLInputElement).value).toBe('1.5');
  });
});

describe('steps and tasks', () => {
  it('moves a "põe" in 700 ms when stepped to, and jumps under reduced motion', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    const moving = figure([{ kind: 'barras', campos: { barras: 'x 1', varia: 'a de 0 a 10, passo 1', passos: '«Um.»; «Dois.», põe a em 10' } }]);
    show(moving);
    act(() => button('Next step').click());
    act(() => void vi.advanceTimersByTime(350));
    const midway = Number(($('[data-control="a"] input') as HTMLInputElement).value);
    expect(midway).toBeGreaterThan(0);
    expect(midway).toBeLessThan(10);
    act(() => void vi.advanceTimersByTime(400));
    expect(($('[data-control="a"] input') as HTMLInputElement).value).toBe('10');
    act(() => root!.unmount());
    reduce = true;
    show(moving);
    act(() => button('Next step').click());
    expect(($('[data-control="a"] input') as HTMLInputElement).value).toBe('10');
  });

  const asking = figure([
    {
      kind: 'grafico',
      campos: {
        funcoes: 'y = a*x',
        varia: 'a de -3 a 3, passo 0,5, começa em -1,5',
        passos: '«Quanto vale $a$?», pede a «Certo.»; «Agora $a$ vai a 2.», põe a em 2; «Fim.»',
      },
    },
  ]);

  it('checks a "pede" answer with "−" and a decimal comma, and goes on 1,400 ms later at speed 1 and 700 ms at speed 2', () => {
    for (const [speed, wait] of [['1×', 1400], ['2×', 700]] as const) {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      reduce = true;
      show(asking);
      act(() => button(speed).click());
      const steps = $('[data-figure-steps]');
      expect(steps.dataset.pending).toBe('true');
      expect(steps.title).toBe('Try it yourself');
      expect(button('Check').disabled).toBe(true);
      type($('[data-answer]') as HTMLInputElement, '1,5');
      act(() => button('Check').click());
      expect(container.textContent).toContain('That is not the number yet.');
      type($('[data-answer]') as HTMLInputElement, '−1,5');
      expect(container.textContent).not.toContain('That is not the number yet.');
      act(() => button('Check').click());
      expect($('[data-figure-steps]').dataset.pending).toBe('false');
      expect($('.cx-figure-step-text').textContent).toBe('Certo.');
      act(() => void vi.advanceTimersByTime(wait - 1));
      expect($('[data-figure-steps]').dataset.step).toBe('1');
      act(() => void vi.advanceTimersByTime(1));
      expect($('[data-figure-steps]').dataset.step).toBe('2');
      expect($('[data-control="a"] output').textContent).toBe('2');
      act(() => root!.unmount());
      root = null;
      vi.useRealTimers();
    }
  });

  it('plays from the last step again from step 1, and a pending task pauses playing', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    reduce = true;
    show(asking);
    act(() => button('Next step').click());
    act(() => button('Next step').click());
    expect($('[data-figure-steps]').dataset.step).toBe('3');
    expect($('.cx-figure-play').textContent).toBe('See it again');
    act(() => $('.cx-figure-play').click());
    expect($('[data-figure-steps]').dataset.step).toBe('1');
    expect($('.cx-figure-play').textContent).toBe('Stop');
    act(() => void vi.advanceTimersByTime(60_000));
    expect($('[data-figure-steps]').dataset.step).toBe('1');
    // Step 2 put a at 2, and going back does not undo it.
    type($('[data-answer]') as HTMLInputElement, '2');
    act(() => button('Check').click());
    act(() => void vi.advanceTimersByTime(1400));
    expect($('[data-figure-steps]').dataset.step).toBe('2');
    // (2,600 + 18 per character) at speed 1, then the last step stops after 2,600.
    act(() => void vi.advanceTimersByTime(2600 + 18 * 'Agora $a$ vai a 2.'.length));
    expect($('[data-figure-steps]').dataset.step).toBe('3');
    expect($('.cx-figure-play').textContent).toBe('Stop');
    act(() => void vi.advanceTimersByTime(2600));
    expect($('.cx-figure-play').textContent).toBe('See it again');
  });

  it('marks a waiting task done once its condition holds, on the sample', () => {
    reduce = true;
    show(sample(1));
    expect($('[data-figure-steps]').dataset.step).toBe('1');
    expect(container.textContent).toContain('Step 1 of 4');
    expect($('.cx-figure-play').textContent).toBe('Play');
    act(() => button('Next step').click());
    act(() => button('Next step').click());
    expect($('[data-figure-steps]').dataset.pending).toBe('true');
    for (let i = 0; i < 2; i += 1) key($('[data-control="a"] input'), 'ArrowLeft');
    expect($('[data-figure-steps]').dataset.pending).toBe('false');
    expect($('.cx-figure-step-text').textContent).toBe('Muito bem: a reta ficou deitada.');
    expect($('.cx-figure-play').textContent).toBe('Continue');
  });
});

describe('the texts of a figure question', () => {
  const panels = sample(1).figura!.paineis!;
  const state = (target: Record<string, number>, steps: number[]) => ({
    variables: parseVariables(panels[0].campos.varia),
    target,
    steps,
  });

  it('writes the drawing as it stands in the book', () => {
    expect(figureDrawingText([{ kind: 'balanca', campos: { esquerda: 'x: {x}', direita: '4: 4' } }, { kind: 'venn', campos: { conjuntos: 'A' } }])).toBe(
      'figura balanca\nesquerda: x: {x}\ndireita: 4: 4\n\nfigura venn\nconjuntos: A',
    );
  });

  it('writes the figure as it stands now (golden, both languages)', () => {
    const now = state({ a: -0.5, b: 1, p: 1.5 }, [3]);
    const drawn = 'funcoes: (-0.5)*x + (1) | azul; x^2/2 - 2 | laranja; pontos: (-2, 0) «x = −2» acima verde; (2, 0) «x = 2» acima verde';
    expect(figureStateText(panels, now, englishFigureWords, NOTATION_ROWS.en)).toBe(
      [
        'y = −0,5x + 1: declive: −0.5; ordenada na origem: 1; ponto da parábola: 1.5',
        'declive = −0.5',
        'cortes = 2',
        'y do ponto = −0.88',
        'A reta desce.',
        'Step 4 of 4: Leva o ponto laranja a $x = 1$: quanto vale $y$ lá?',
        `Drawn now with: ${drawn}`,
      ].join('\n'),
    );
    expect(figureStateText(panels, now, { ...englishFigureWords, ...portugueseFigureWords }, NOTATION_ROWS.pt)).toBe(
      [
        'y = −0,5x + 1: declive: −0,5; ordenada na origem: 1; ponto da parábola: 1,5',
        'declive = −0,5',
        'cortes = 2',
        'y do ponto = −0,88',
        'A reta desce.',
        'Passo 4 de 4: Leva o ponto laranja a $x = 1$: quanto vale $y$ lá?',
        `Desenhada agora com: ${drawn}`,
      ].join('\n'),
    );
  });

  it('sends como, caption, desenho and agora with a question', () => {
    const asked = vi.fn();
    reduce = true;
    show(sample(1), asked);
    act(() => button('Ask about this figure').click());
    const sent = asked.mock.calls[0][0] as FigureQuestion;
    expect(sent.como).toMatch(/^Mexe no declive/);
    expect(sent.legenda).toBe('A reta $y = ax + b$ e a parábola $y = x^2/2 - 2$.');
    expect(sent.desenho.split('\n')[0]).toBe('figura grafico');
    expect(sent.agora).toContain('Step 1 of 4: Olha para a reta azul.');
    // The sheet's head asks the prepared questions and goes back.
    const back = vi.fn();
    const question = vi.fn();
    act(() => root!.render(<FigureQuestionHead figure={sent} onBack={back} onQuestion={question} />));
    expect(container.textContent).toContain('As it stands now');
    act(() => button('With numbers').click());
    act(() => button('‹ Back').click());
    expect(question).toHaveBeenCalledWith('With numbers');
    expect(back).toHaveBeenCalledTimes(1);
  });
});
