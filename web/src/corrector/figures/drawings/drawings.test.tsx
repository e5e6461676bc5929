import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { DataFigure } from './DataFigure';
import { axisTicks, graphSize, samplePieces, thinning } from './graph';
import { graphWindow } from '../language';
import { classifyPoints } from './drawing';
import { relationMessage } from './relation';
import { entryMessage, tableRows } from './table';
import { balanceTilt, balanceWeights, regionSets, treeLevels } from './sets';
import { barGroups, dotMessage, dotValues, pieSectors, sectorAngles } from './charts';
import { tickStep } from './common';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
});

function draw(kind: string, campos: Record<string, string>, interaction: string | null = null): HTMLElement {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(<DataFigure kind={kind} campos={campos} interaction={interaction} />));
  return container;
}

const press = (el: Element | null | undefined) => act(() => el!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
const buttonNamed = (label: string) => [...container.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === label || b.textContent === label);
const message = () => container.querySelector('.cx-figure-message')?.textContent ?? '';

describe('graph window and ticks', () => {
  it.each([
    ['x de 0 a 12, y de 50 a 63', {}, 280, 303],
    ['x de -10 a 10, y de -1 a 1', {}, 280, 202],
    ['x de -5 a 5, y de -5 a 12', {}, 280, 364],
    ['x de 0 a 1, y de 0 a 1', { tamanho: 'pequeno' }, 190, 190],
    ['x de 0 a 1, y de 0 a 1', { proporcao: '0,5' }, 280, 140],
  ])('%s %j is %d × %d', (janela, extra, width, height) => {
    const campos = { janela, ...extra };
    expect(graphSize(campos, graphWindow(campos))).toEqual({ width, height });
  });

  it.each([
    [12 / 6, 2],
    [13 / 5, 5],
    [0.3, 0.5],
    [7, 10],
    [1, 1],
  ])('the step for %d is %d', (target, step) => {
    expect(tickStep(target)).toBeCloseTo(step, 12);
  });

  it('writes π steps as multiples of π/2 and leaves out 0 where the axes cross', () => {
    const ticks = axisTicks(-2 * Math.PI, 2 * Math.PI, 6, 'π/2', true);
    expect(ticks.labels).toEqual(['−2π', '−3π/2', '−π', '−π/2', 'π/2', 'π', '3π/2', '2π']);
    expect(axisTicks(0, 20000, 6, null, false).labels.at(-1)).toBe('20\u2009000');
  });

  it('thins labels that would overlap', () => {
    expect(thinning(20, 5 * 6.6 + 6)).toBe(2);
    expect(thinning(40, 15)).toBe(1);
  });
});

describe('graph curves', () => {
  it('draws 1/x as two pieces, each with arrow heads at both ends', () => {
    draw('grafico', { funcoes: '1/x' });
    const curve = container.querySelector('[data-curve="1"]')!;
    expect(curve.getAttribute('data-pieces')).toBe('2');
    expect(curve.querySelectorAll('polygon')).toHaveLength(4);
  });

  it.each([
    ['tan x', Math.tan, -5, 5, 5],
    ['a step of 2 in a range of 2', (x: number) => (x < 0 ? -1 : 1), -1, 1, 2],
    ['√x, without value left of 0', (x: number) => (x < 0 ? null : Math.sqrt(x)), -1, 1, 1],
    ['a gentle line', (x: number) => x / 2, -1, 1, 1],
  ])('breaks %s into %d pieces', (_name, fn, lo, hi, pieces) => {
    expect(samplePieces(fn, -5, 5, lo, hi)).toHaveLength(pieces);
  });

  it('ends a domain with an open end in a hollow ball', () => {
    draw('grafico', { funcoes: 'x de 0 a 2 | fim-aberta' });
    const curve = container.querySelector('[data-curve="1"]')!;
    const balls = [...curve.querySelectorAll('circle')];
    expect(balls).toHaveLength(1);
    expect(balls[0].getAttribute('fill')).toBe('var(--figure-paper)');
    expect(curve.querySelectorAll('polygon')).toHaveLength(0);
  });

  it.each([
    [{ funcao: 'x' }, true],
    [{ funcao: 'x', eixos: 'x, y' }, false],
  ])('with %j is a lesson graph: %s', (campos, lesson) => {
    expect(draw('grafico', campos).querySelector('[data-lesson-kind="grafico"]') !== null).toBe(lesson);
  });
});

describe('drawings', () => {
  it.each([
    ['não', []],
    [undefined, ['A', 'P1']],
  ])('names points with nomes %j', (nomes, expected) => {
    draw('desenho', { pontos: 'A(0, 0); P1(2, 1)', tracos: 'segmento AP1', ...(nomes ? { nomes } : {}) });
    const names = [...container.querySelectorAll('svg text')].map((t) => t.textContent);
    expect(names).toEqual(expected);
    if (expected.length > 0) expect(container.querySelector('tspan')?.textContent).toBe('1');
  });

  it.each([
    [[[0, 0], [1, 0], [2, 0]], null],
    [[[0, 0], [1, 0], [0, 1]], 'triangulo'],
    [[[0, 0], [1, 1], [1, 0], [0, 1]], 'quadrado'],
    [[[0, 0], [2, 0], [2, 1], [0, 1]], 'retangulo'],
    [[[0, 0], [2, 1], [4, 0], [2, -1]], 'losango'],
    [[[0, 0], [2, 0], [3, 1], [1, 1]], 'paralelogramo'],
    [[[0, 0], [3, 0], [2, 1], [1, 1]], 'trapezio'],
    [[[0, 0], [3, 0], [2, 2], [0, 1]], 'quadrilatero'],
    [[[0, 0], [1, 0], [2, 0], [1, 1]], null],
  ])('%j makes %s', (points, shape) => {
    expect(classifyPoints(points.map(([x, y]) => ({ x, y })))).toBe(shape);
  });

  it('choosing the four corners of a square in any order says it is a square', () => {
    draw('desenho', { pontos: 'A(0, 0); B(1, 0); C(1, 1); D(0, 1); E(3, 0)' }, 'escolhe 4 pontos');
    const point = (n: string) => container.querySelector(`[aria-label="Point ${n}"]`);
    for (const n of ['C', 'A', 'D']) press(point(n));
    expect(message()).toContain('Choose one more point.');
    press(point('B'));
    expect(message()).toContain('It is a square.');
    expect(message()).toContain('Already found: 1 square');
    press(point('E'));
    expect(message()).toContain('Choose 3 more points.');
  });

  it('tracing from (0, 0) to (3, 2) stops right after three and counts 10 paths', () => {
    draw('desenho', { pontos: 'A(0, 0); B(3, 2)', tracos: 'linha AB' }, 'traça caminho');
    expect(container.querySelectorAll('svg path[stroke-width="1.8"]')).toHaveLength(0);
    const right = buttonNamed('Step right')!;
    for (let i = 0; i < 3; i += 1) press(right);
    expect(right.disabled).toBe(true);
    expect(message()).toContain('still to go: 0 right and 2 up.');
    press(buttonNamed('Step up'));
    press(buttonNamed('Step up'));
    expect(message()).toContain('Letters: RRRUU · bits: 11100');
    expect(message()).toContain('10');
    expect(message()).toContain(' paths.');
    press(buttonNamed('Delete the last step'));
    expect(message()).toContain('RRRU');
  });
});

describe('relations', () => {
  it.each([
    [[['a', '1'], ['a', '2'], ['b', '1']], 'It is not a function: two arrows leave a.'],
    [[['a', '1']], 'It is not a function: no arrow leaves b.'],
    [[['a', '1'], ['b', '1']], 'It is a function: a single arrow leaves each object.'],
  ])('%j', (arrows, text) => {
    expect(relationMessage(['a', 'b'], arrows as [string, string][])).toBe(text);
  });

  it('linking adds arrows and restoring brings back the book’s', () => {
    draw('relacao', { objetos: 'a, b', imagens: '1, 2', setas: 'a → 1; b → 2' }, 'liga');
    expect(message()).toBe('It is a function: a single arrow leaves each object.');
    press(container.querySelector('[aria-label="Object a"]'));
    press(container.querySelector('[aria-label="Image 2"]'));
    expect(message()).toBe('It is not a function: two arrows leave a.');
    press(buttonNamed("Restore the book's arrows"));
    expect(container.querySelectorAll('[data-arrow]')).toHaveLength(2);
    expect(buttonNamed("Restore the book's arrows")).toBeUndefined();
  });

  it('choosing an object names its images', () => {
    draw('relacao', { objetos: 'a, b', imagens: '1, 2', setas: 'a → 1; a → 2' }, 'escolhe');
    expect(message()).toBe('The images of a: 1 and 2.');
    press(buttonNamed('b'));
    expect(message()).toBe('The images of b: no image.');
  });
});

describe('tables', () => {
  const triangle = '1; 1|1; 1|2|1; 1|3|3|1';
  it.each([
    [3, 0, 'Entry 0 of row 3 is on the edge: $\\binom{3}{0} = 1$.'],
    [3, 2, '2 + 1 = 3, entry 2 of row 3: $\\binom{2}{1} + \\binom{2}{2} = \\binom{3}{2}$.'],
  ])('entry %d, %d', (row, entry, text) => {
    expect(entryMessage(tableRows(triangle), row, entry)).toBe(text);
  });

  it('choosing an entry lights it and the two above', () => {
    draw('tabela', { linhas: triangle, centrada: 'sim' }, 'escolhe casa');
    expect(message()).toBe('Tap an entry.');
    const entries = container.querySelectorAll('.cx-figure-triangle-row')[2].querySelectorAll('button');
    press(entries[1]);
    expect(container.querySelectorAll('[data-lit]')).toHaveLength(3);
  });

  it('choosing a row writes its cells', () => {
    draw('tabela', { linhas: 'n|n²; 1|1; 2|4' }, 'escolhe linha');
    expect(message()).toBe('1 · 1');
    press(buttonNamed('2'));
    expect(message()).toBe('2 · 4');
  });
});

describe('charts', () => {
  it.each([
    ['a 1; b 2', 2],
    ['a: 1, 2; b: 3, 4', 2],
    ['a 1; b dois', null],
  ])('bars %j', (barras, groups) => {
    expect(barGroups(barras)?.groups.length ?? null).toBe(groups);
  });

  it('a bar chart with one unreadable item draws nothing', () => {
    expect(draw('barras', { barras: 'a 1; b x' }).innerHTML).toBe('');
  });

  it('a pie of 1, 1 and 2 shows 25 %, 25 % and 50 %, the first sector from the top', () => {
    expect(sectorAngles(pieSectors('a 1; b 1; c 2'))).toEqual([[0, 90], [90, 180], [180, 360]]);
    draw('circular', { setores: 'a 1; b 1; c 2' });
    expect([...container.querySelectorAll('li')].map((li) => li.textContent)).toEqual(['a 25 %', 'b 25 %', 'c 50 %']);
  });

  it.each([
    ['', 'There are no data: tap above the line to add one.'],
    ['1 2; 2 3', 'The highest stack is at 2, with 3 dots.'],
    ['1 3; 2 3', 'The highest stacks, with 3 dots each, are at 1 and 2.'],
  ])('dot plot %j', (valores, text) => {
    expect(dotMessage(dotValues(valores))).toBe(text);
  });

  it('a dot plot edited down to no dots says there are no data', () => {
    draw('diagrama-de-pontos', { valores: '1 1; 2 1' }, 'edita');
    for (let i = 0; i < 2; i += 1) press(container.querySelector('svg circle'));
    expect(message()).toBe('There are no data: tap above the line to add one.');
    expect(buttonNamed("Restore the book's data")).toBeDefined();
  });
});

describe('lit items', () => {
  const opacities = () => [...container.querySelectorAll('[opacity]')].map((e) => e.getAttribute('opacity'));
  it.each([
    ['barras', { barras: 'a 1; b-c 2; d 3', acesas: 'b–c' }, ['0.3', '1', '0.3']],
    ['barras', { barras: 'a 1; b 2' }, ['1', '1']],
    ['histograma', { classes: '0–10 3; 10–20 5', acesas: '10-20' }, ['0.3', '1']],
    ['circular', { setores: 'a 1; b 1', acesas: 'a' }, ['1', '0.3']],
  ])('%s %j', (kind, campos, expected) => {
    draw(kind, campos);
    expect(opacities()).toEqual(expected);
  });

  it('lights the tree paths that start with a given outcome', () => {
    draw('arvore', { ramos: 'F, C', niveis: '2', acesas: 'FC' });
    const lines = [...container.querySelectorAll('line')].map((l) => l.getAttribute('opacity'));
    expect(lines.filter((o) => o === '1')).toHaveLength(2);
  });
});

describe('sets, trees and balances', () => {
  it.each([
    ['AB', [0, 1]],
    ['fora', []],
    ['BA', null],
    ['A', [0]],
  ])('region %s', (region, sets) => {
    expect(regionSets(region, ['A', 'B'])).toEqual(sets);
  });

  it('shades only the named regions', () => {
    draw('venn', { conjuntos: 'A, B', sombra: 'AB, fora' });
    expect([...container.querySelectorAll('[data-shaded]')].map((g) => g.getAttribute('data-shaded'))).toEqual(['AB', 'fora']);
    expect(container.querySelector('[data-shaded="AB"] mask')!.querySelectorAll('circle')).toHaveLength(0);
    expect(container.querySelector('[data-shaded="fora"] mask')!.querySelectorAll('circle')).toHaveLength(2);
  });

  it.each([
    ['5', 4],
    ['0', 1],
    [undefined, 2],
  ])('a tree with niveis %j has %d levels', (niveis, levels) => {
    expect(treeLevels(niveis)).toBe(levels);
  });

  it.each([
    ['5', '9', 9],
    ['5', '6', 3],
    ['a: 2, b: 3', '5', 0],
    ['6', '5', -3],
  ])('a balance of %s and %s tilts %d°', (left, right, degrees) => {
    expect(balanceTilt(balanceWeights(left), balanceWeights(right), false)).toBeCloseTo(degrees, 9);
  });
});

describe('every book kind draws', () => {
  it.each([
    ['grafico', { funcoes: 'x^2' }],
    ['desenho', { pontos: 'A(0, 0); B(1, 1)', tracos: 'segmento AB' }],
    ['relacao', { objetos: 'a', imagens: '1', setas: 'a → 1' }],
    ['tabela', { linhas: 'a|b; 1|2' }],
    ['barras', { barras: 'a 1' }],
    ['histograma', { classes: '0–10 3; 10–20 5' }],
    ['circular', { setores: 'a 1' }],
    ['diagrama-de-pontos', { valores: '1 2' }],
    ['venn', {}],
    ['arvore', {}],
    ['balanca', { esquerda: '2', direita: '2' }],
  ])('%s', (kind, campos) => {
    expect(draw(kind, campos).querySelector(`[data-figure-kind="${kind}"]`)).not.toBeNull();
  });

  it('keeps a heavy pan of a balance inside the figure', () => {
    const figure = draw('balanca', { esquerda: 'x: 4, x: 4, 1, 1, 1', direita: '11', equilibrio: 'sim' });
    const boxes = [...figure.querySelectorAll('rect')].map((box) => [Number(box.getAttribute('x')), Number(box.getAttribute('width'))]);
    expect(boxes).toHaveLength(6);
    for (const [x, width] of boxes) expect(x >= 0 && x + width <= 300).toBe(true);
  });

  it('draws nothing for an unknown kind', () => {
    expect(draw('nenhum', {}).innerHTML).toBe('');
  });
});
