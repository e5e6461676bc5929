import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { correctorWordsFor, englishCorrectorWords } from '../../../texts/corrector-words';
import { DataFigure } from '../drawings/DataFigure';
import { LESSON_FIGURE_KINDS, lessonPictures } from '.';
import { checkDataFigure, LESSON_FIGURE_FIELDS } from './content-check';
import { elementList, integerField, numberField } from './fields';
import { circuloTrigonometrico, polygonBounds, trigValue } from './geometry';
import { curvePieces, lessonYRange, piLabel } from './lesson-graph';
import { runConstruction } from './construction';
import { LESSON_FIGURE_SAMPLES, sampleFigureBlocks } from './samples';
import { tableCell } from './tables';
import { truthTable } from './truth';
import { baseDigits } from './squares';
import { radiusPower } from './geometry';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const en = englishCorrectorWords;
const pt = correctorWordsFor('pt-BR');

let root: Root | null = null;
let container: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
});

function draw(kind: string, campos: Record<string, string>): HTMLElement {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(<DataFigure kind={kind} campos={campos} />));
  return container;
}

const labels = (kind: string, campos: Record<string, string>, words = en) => lessonPictures(kind, campos, words)?.map((p) => p.label) ?? null;
const captions = (kind: string, campos: Record<string, string>, words = en) => lessonPictures(kind, campos, words)?.map((p) => p.caption ?? '') ?? null;

describe('the samples', () => {
  it('hold one figure of every kind the lessons draw, and pass the content check in both editions', () => {
    expect(LESSON_FIGURE_SAMPLES.map((s) => s.kind).sort()).toEqual(Object.keys(LESSON_FIGURE_FIELDS).sort());
    expect(Object.keys(LESSON_FIGURE_FIELDS).sort()).toEqual([...LESSON_FIGURE_KINDS, 'balanca'].sort());
    for (const edition of ['pt', 'en'] as const) {
      const faults = sampleFigureBlocks(edition).flatMap((block) => checkDataFigure(block).map((f) => `${edition}: ${f}`));
      expect(faults).toEqual([]);
    }
  });

  it('each draws through the one renderer, with every picture named', () => {
    for (const edition of ['pt', 'en'] as const) {
      for (const block of sampleFigureBlocks(edition)) {
        const drawn = draw(block.kind as string, block.campos as Record<string, string>);
        const named = [...drawn.querySelectorAll('[role="img"], [role="group"]')];
        expect(named.length, `${edition} ${block.kind}`).toBeGreaterThan(0);
        for (const el of named) expect(el.getAttribute('aria-label'), `${edition} ${block.kind}`).toMatch(/\S/);
        // Every caption's mathematics is typeset, none left as raw LaTeX.
        for (const caption of drawn.querySelectorAll('.cx-lesson-caption, .cx-figure-rule')) {
          const plain = caption.cloneNode(true) as HTMLElement;
          plain.querySelectorAll('.katex').forEach((k) => k.remove());
          expect(plain.textContent, `${edition} ${block.kind}`).not.toMatch(/[\\$^_]/);
        }
        const formulas = (lessonPictures(block.kind as string, block.campos as Record<string, string>) ?? []).filter((p) => p.caption?.includes('$')).length;
        expect(drawn.querySelectorAll('.cx-lesson-caption .katex').length, `${edition} ${block.kind}`).toBeGreaterThanOrEqual(formulas);
        act(() => root?.unmount());
        root = null;
        container.remove();
      }
    }
  });
});

describe('accessible sentences', () => {
  it.each([
    ['virar', { a: '4', b: '3' }, ['Rows of 4 and 3 squares.', 'Rows of 3 and 4 squares.'], ['Filas de 4 e 3 quadrados.', 'Filas de 3 e 4 quadrados.']],
    ['grupos', { filas: '3, 2' }, ['Rows of 3 and 2 squares.', 'Rows of 3 and 2 squares.'], ['Filas de 3 e 2 quadrados.', 'Filas de 3 e 2 quadrados.']],
    ['escada', { primeiro: '4' }, ['A staircase of 1 to 4 squares and its copy turned over, making 4 columns of 5 squares.'], ['Uma escada de 1 a 4 quadrados e a sua cópia virada, formando 4 colunas de 5 quadrados.']],
    ['zero', { a: '5' }, ['A row of 5 squares and an empty row.'], ['Uma fila de 5 quadrados e uma fila vazia.']],
    ['retangulo', { linhas: '3', colunas: '5' }, ['A grid of 3 rows and 5 columns of squares.'], ['Uma grelha de 3 linhas e 5 colunas de quadrados.']],
    ['pontos', { linhas: '2', colunas: '3', pontos: '4' }, ['A grid of 2 rows and 3 columns of squares, with 4 dots in each square.'], ['Uma grelha de 2 linhas e 3 colunas de quadrados, com 4 pontos em cada quadrado.']],
    ['distribuir', { linhas: '3', partes: '2, 4' }, ['3 rows, each of 2 light squares and 4 dark squares.'], ['3 filas, cada uma com 2 quadrados claros e 4 quadrados escuros.']],
    ['reta', { de: '-3', ate: '6' }, ['A number line from −3 to 6.'], ['Uma reta numérica de −3 a 6.']],
    ['reta', { de: '0', ate: '100' }, ['A number line from 0 to 100 with a mark every 10.'], ['Uma reta numérica de 0 a 100 com uma marca de 10 em 10.']],
    ['caixa', { linhas: '2', colunas: '4', camadas: '3' }, ['A box of unit cubes, 4 wide, 2 deep and 3 high.', 'A box of unit cubes, 4 wide, 2 deep and 3 high.'], ['Uma caixa de cubos unitários, com 4 de largura, 2 de fundo e 3 de altura.', 'Uma caixa de cubos unitários, com 4 de largura, 2 de fundo e 3 de altura.']],
    ['quadrado-da-soma', {}, ['A square of side 3 + 2 cut into a square of side 3, two rectangles 3 by 2 and a square of side 2.'], ['Um quadrado de lado 3 + 2 cortado num quadrado de lado 3, dois retângulos de 3 por 2 e um quadrado de lado 2.']],
    ['conjuntos', { a: '1, 2', b: '2, 3' }, ['The sets A and B, drawn as circles with their elements.'], ['Os conjuntos A e B, desenhados como círculos com os seus elementos.']],
    ['conjuntos', { a: '1', b: '2', mostra: 'disjoint' }, ['The sets A and B, side by side with no element in common.'], ['Os conjuntos A e B, lado a lado e sem elementos comuns.']],
    ['conjuntos', { a: 'x', b: 'x, y', mostra: 'encaixados', nomes: 'P, Q' }, ['The sets P and Q, each one inside the next.'], ['Os conjuntos P e Q, cada um dentro do seguinte.']],
    ['emparelhar', { a: '3', b: '5' }, ['Two rows of 3 and 5 elements joined in pairs.'], ['Duas filas de 3 e 5 elementos ligados aos pares.']],
    ['molhos', { numero: '23', base: '2' }, ['The number 23 in base 2, drawn as bundles.'], ['O número 23 na base 2, desenhado em molhos.']],
    ['molhos', { numero: '7', mostra: 'soltos' }, ['7 loose dots.'], ['7 pontos soltos.']],
    ['sucessores', { de: '3' }, ['The numbers from 3 to 8, each joined to the next by an arrow.'], ['Os números de 3 a 8, cada um ligado ao seguinte por uma seta.']],
    ['circulo', { diametro: '4 cm' }, ['A circle with a diameter 4 cm.'], ['Um círculo com um diâmetro 4 cm.']],
    ['cubo', {}, ['A cube made of 3 by 3 by 3 small cubes.'], ['Um cubo feito de 3 por 3 por 3 cubos pequenos.']],
    ['potencia', { coeficiente: '3', base: 'a', expoente: '4' }, ['The power 3a^4 with the names of its parts.'], ['A potência 3a^4 com os nomes das suas partes.']],
    ['construcao', { pontos: 'A(0, 0); B(4, 0)' }, ['A ruler-and-compass construction with the points A and B.'], ['Uma construção com régua e compasso com os pontos A e B.']],
    ['triangulo', { lados: '3, 4, 5' }, ['A triangle with the sides 3, 4, and 5.'], ['Um triângulo com os lados 3, 4 e 5.']],
    ['referencial', {}, ['A coordinate grid from −5 to 5 on both axes.'], ['Um referencial quadriculado de −5 a 5 nos dois eixos.']],
    ['sombras', { outra: '6' }, ['A stick 2 high, its shadow 3 long and the ray of the sun.', 'A stick of unknown height, its shadow 6 long and the ray of the sun.'], ['Uma vara com 2 de altura, a sua sombra com 3 de comprimento e o raio de sol.', 'Uma vara de altura desconhecida, a sua sombra com 6 de comprimento e o raio de sol.']],
    ['pitagoras', {}, ['A right triangle with legs 3 and 4 and a square on each side.'], ['Um triângulo retângulo de catetos 3 e 4 com um quadrado em cada lado.']],
    ['pitagoras-bhaskara', { a: '5', b: '2' }, ['The square on the hypotenuse made of four right triangles with legs 2 and 5 and a small square in the middle.'], ['O quadrado sobre a hipotenusa feito de quatro triângulos retângulos de catetos 2 e 5 e de um quadrado pequeno no meio.']],
    ['poligonos-no-circulo', { lados: '4, 2, 8' }, ['Circles with regular polygons of 4 sides drawn inside and around them.', 'Circles with regular polygons of 8 sides drawn inside and around them.'], ['Círculos com polígonos regulares de 4 lados desenhados dentro e à volta.', 'Círculos com polígonos regulares de 8 lados desenhados dentro e à volta.']],
    ['cone-cortado', { cortes: 'parabola' }, ['A double cone cut by a plane; the cut is the curve: parabola.'], ['Um cone duplo cortado por um plano; o corte é a curva: parábola.']],
    ['eratostenes', {}, ['The Earth with parallel rays of the sun: the shadow of a stick at Alexandria makes an angle of 7,2°, the same angle as at the centre.'], ['A Terra com raios de sol paralelos: a sombra de uma vara em Alexandria faz um ângulo de 7,2°, o mesmo ângulo que no centro.']],
    ['triangulo-na-esfera', { angulos: '60, 90' }, ['A triangle on a sphere with the angles 60°, 90°, and 90°.'], ['Um triângulo sobre uma esfera com os ângulos 60°, 90° e 90°.']],
    ['retangulo-de-ouro', {}, ['A golden rectangle with 4 squares cut from it in turn.'], ['Um retângulo de ouro de onde se cortam 4 quadrados à vez.']],
    ['circulo-trigonometrico', { angulo: 'π/4' }, ['The unit circle with the angle π/4, its cosine and its sine.'], ['O círculo trigonométrico com o ângulo π/4, o seu cosseno e o seu seno.']],
    ['grafico', { funcao: 'x^2, 2x' }, ['The graph of y = x^2 and y = 2x.'], ['O gráfico de y = x^2 e y = 2x.']],
    ['radiano', {}, ['A circle of radius r with an arc as long as the radius: one radian.'], ['Um círculo de raio r com um arco do comprimento do raio: um radiano.']],
    ['esfera-no-cilindro', { raio: '2' }, ['A sphere of radius 2 inside a cylinder of the same radius and twice as high.'], ['Uma esfera de raio 2 dentro de um cilindro do mesmo raio e com o dobro da altura.']],
    ['tabela-de-dupla-entrada', { linhas: '1, 2', colunas: '3, 4' }, ['A double-entry table with the rows 1 and 2 and the columns 3 and 4.'], ['Uma tabela de dupla entrada com as linhas 1 e 2 e as colunas 3 e 4.']],
    ['tabela-de-verdade', { formula: 'p ∧ q' }, ['The truth table of p ∧ q.'], ['A tabela de verdade de p ∧ q.']],
  ])('%s %j', (kind, campos, english, portuguese) => {
    expect(labels(kind, campos, en)).toEqual(english);
    expect(labels(kind, campos, pt)).toEqual(portuguese);
  });

  it('names the lesson balance with the book balance sentence', () => {
    const svg = draw('balanca', { esquerda: 'x: 3, 2', direita: '5' }).querySelector('svg');
    expect(svg?.getAttribute('aria-label')).toBe(en.figureWords.balance('x + 2', '5'));
  });
});

describe('reading rules and bounds', () => {
  it.each([
    [' 1 2 ', 0, 0, 20, 12],
    ['25', 0, 0, 20, 20],
    ['-3', 5, 0, 12, 0],
    ['2,6', 0, 0, 20, 3],
    ['três', 5, 0, 12, 5],
    [undefined, 4, 1, 10, 4],
  ])('the integer %j (default %d, %d..%d) is %d', (text, fallback, min, max, n) => {
    expect(integerField(text, fallback, min, max)).toBe(n);
  });

  it('reads geometry numbers without π and element lists with anonymous dots', () => {
    expect(numberField('2π', 1)).toBe(2);
    expect(numberField('x', 3)).toBe(3);
    expect(elementList('a, b , c').map((e) => e.name)).toEqual(['a', 'b', 'c']);
    expect(elementList('5').every((e) => e.dot)).toBe(true);
    expect(elementList('5')).toHaveLength(5);
    expect(elementList('500')).toHaveLength(60);
  });

  it.each([
    ['escada', { primeiro: '40' }, 'rect', 12 * 13],
    ['virar', { a: '99', b: '1' }, 'rect', 21 * 2],
    ['cubo', { aresta: '0' }, '[data-tone]', 1],
    ['caixa', { linhas: '20', colunas: '1', camadas: '1' }, '[data-tone]', 20],
    ['sucessores', { de: '0', ate: '100' }, 'circle', 21],
    ['sucessores', { de: '4', ate: '1' }, 'circle', 1],
    ['molhos', { numero: '5000', mostra: 'soltos' }, 'circle', 999],
  ])('%s %j draws %s × %d', (kind, campos, selector, count) => {
    expect(draw(kind, campos).querySelectorAll(`svg ${selector}`)).toHaveLength(count);
  });

  it('draws nothing, without throwing, from fields that give nothing to draw', () => {
    const nothing: [string, Record<string, string>][] = [
      ['triangulo', { lados: '1, 1, 3' }],
      ['triangulo', { lados: '3, 4' }],
      ['virar', {}],
      ['retangulo', { linhas: '0' }],
      ['escada', { primeiro: '0' }],
      ['conjuntos', {}],
      ['emparelhar', { a: '', b: '' }],
      ['construcao', { passos: 'segmento AB' }],
      ['poligonos-no-circulo', { lados: '2, x' }],
      ['cone-cortado', { cortes: 'quadrado' }],
      ['grafico', { funcao: 'x +' }],
      ['grafico', { funcao: 'sqrt(-1 - x^2)' }],
      ['tabela-de-verdade', { formula: 'p ⇒' }],
      ['tabela-de-verdade', { formula: 'a ∧ b ∧ c ∧ d ∧ e ∧ f' }],
      ['tabela-de-dupla-entrada', { linhas: '1, 2' }],
      ['potencia', { base: 'a' }],
      ['desconhecido', { a: '1' }],
      ['toString', {}],
    ];
    for (const [kind, campos] of nothing) expect(draw(kind, campos).innerHTML, `${kind} ${JSON.stringify(campos)}`).toBe('');
  });

  it('never throws on hostile field values', () => {
    const hostile = ['', ' ', 'abc', '-1e400', '1e400', 'NaN', '(((', '∞', '→', ',,,', '-0', '0', '999999999', 'π', '$\\x$'];
    for (const kind of LESSON_FIGURE_KINDS) {
      const fields = Object.keys(LESSON_FIGURE_FIELDS[kind]);
      for (const bad of hostile) {
        const campos = Object.fromEntries(fields.map((f) => [f, bad]));
        expect(() => lessonPictures(kind, campos, en), `${kind} ${JSON.stringify(bad)}`).not.toThrow();
      }
    }
  });
});

describe('counting pictures', () => {
  it('turns the grid of a rule only when its sides differ', () => {
    expect(captions('retangulo', { linhas: '2', colunas: '3', regra: '2 × 3 = 3 × 2' })).toEqual(['$2 \\times 3$', '$3 \\times 2$']);
    expect(captions('retangulo', { linhas: '3', colunas: '3', regra: '3 × 3' })).toEqual(['$3 \\times 3$']);
    expect(captions('retangulo', { linhas: '2', colunas: '3' })).toEqual(['$2 \\times 3$']);
  });

  it('lights the rows of groups: every row but the last, then only the first', () => {
    const drawn = draw('grupos', { filas: '2, 2, 2' });
    const tones = [...drawn.querySelectorAll('svg')].map((svg) => [...svg.querySelectorAll('[data-row]')].map((row) => row.querySelector('rect')?.getAttribute('data-tone')));
    expect(tones).toEqual([['light', 'light', 'dark'], ['light', 'dark', 'dark']]);
  });

  it('draws 23 in base 2 as the digits 1 0 1 1 1 with the base named under the number', () => {
    expect(baseDigits(23, 2)).toEqual([1, 0, 1, 1, 1]);
    expect(baseDigits(0, 10)).toEqual([0]);
    const drawn = draw('molhos', { numero: '23', base: '2' });
    expect([...drawn.querySelectorAll('[data-digit]')].map((d) => d.textContent)).toEqual(['1', '0', '1', '1', '1']);
    expect(captions('molhos', { numero: '23', base: '2' }, pt)).toEqual(['$23 = 10111_{\\text{dois}}$']);
    expect(captions('molhos', { numero: '345' })).toEqual(['$345 = 345$']);
  });

  it('shades the parts of the square of a sum and writes the identity with the numbers', () => {
    const drawn = draw('quadrado-da-soma', { a: '4', b: '1' });
    expect([...drawn.querySelectorAll('[data-part]')].map((p) => p.getAttribute('data-part'))).toEqual(['a2', 'ab', 'ab', 'b2']);
    expect(drawn.querySelectorAll('svg line')).toHaveLength(8);
    expect(captions('quadrado-da-soma', { a: '4', b: '1' })).toEqual(['$(4 + 1)^2 = 4^2 + 2 \\cdot 4 \\cdot 1 + 1^2$']);
    expect(draw('quadrado-da-soma', { a: '10', b: '7' }).querySelectorAll('svg line')).toHaveLength(0);
  });
});

describe('number lines and sets', () => {
  it.each([
    [{ de: '-3', ate: '30' }, 'long'],
    [{ de: '-3', ate: '21' }, 'short'],
    [{ de: '0', ate: '5', passo: '1' }, 'long'],
    [{ de: '0', ate: '5', salto: '1 → 4' }, 'long'],
    [{ de: '0', ate: '5', vertical: 'sim' }, 'long'],
  ])('%j is drawn in the %s form', (campos, form) => {
    expect(draw('reta', campos).querySelector('[data-form]')?.getAttribute('data-form')).toBe(form);
  });

  it('places each element in its region and lights the view named', () => {
    const drawn = draw('conjuntos', { a: '1, 2', b: '2, 3', universo: '1, 2, 3, 4', mostra: 'intersecao, complementar' });
    const views = [...drawn.querySelectorAll('[data-view]')];
    expect(views.map((v) => v.getAttribute('data-view'))).toEqual(['intersecao', 'complementar']);
    const region = (el: Element, name: string) => [...el.querySelectorAll('[data-element]')].filter((e) => e.closest('[data-region]')?.getAttribute('data-region') === name).map((e) => e.textContent);
    expect(region(views[0], 'AB')).toEqual(['2']);
    expect(region(views[0], 'A')).toEqual(['1']);
    expect(region(views[0], 'fora')).toEqual(['4']);
    expect(captions('conjuntos', { a: '1, 2', b: '2, 3', mostra: 'intersecao, complementar' })).toEqual(['$A \\cap B$', '$\\overline{A}$']);
    expect(captions('conjuntos', { a: 'a, b', b: 'c', mostra: 'disjoint, reuniao', nomes: 'A, Outros' })).toEqual(['$A \\cup \\text{Outros} = \\{\\text{a}, \\text{b}, \\text{c}\\}$']);
    // Anonymous dots are not listed.
    expect(captions('conjuntos', { a: '2', b: '3', mostra: 'disjoint, reuniao' })).toEqual(['$A \\cup B$']);
    expect(captions('conjuntos', { a: '1', b: '2', c: '3', d: '4' })).toEqual(['$A \\subset B \\subset C \\subset D$']);
  });

  it('pairs the two lists and counts what is left over', () => {
    const drawn = draw('emparelhar', { a: '3', b: '5' });
    expect(drawn.querySelectorAll('[data-pair]')).toHaveLength(3);
    expect(drawn.querySelectorAll('[data-left-over]')).toHaveLength(2);
    expect(captions('emparelhar', { a: '3', b: '5' }, pt)).toEqual(['Sobram 2.']);
    expect(captions('emparelhar', { a: 'a, b', b: 'c, d' })).toEqual(['']);
  });
});

describe('geometry', () => {
  it('marks the right angle of 3, 4, 5 between the sides 3 and 4', () => {
    const drawn = draw('triangulo', { lados: '3, 4, 5', mostra: 'angulo-reto, angulos' });
    expect(drawn.querySelector('[data-right-angle]')?.getAttribute('data-right-angle')).toBe('C');
    expect([...drawn.querySelectorAll('[data-angle]')].map((a) => a.textContent)).toEqual(['36,9°', '53,1°', '90°']);
    expect(draw('triangulo', { lados: '4, 5, 6', mostra: 'angulo-reto' }).querySelector('[data-right-angle]')).toBeNull();
  });

  it.each([
    ['150', '-\\frac{\\sqrt{3}}{2}', '\\frac{1}{2}'],
    ['100', '-0{,}174', '0{,}985'],
    ['-100', '-0{,}174', '-0{,}985'],
    ['45', '\\frac{\\sqrt{2}}{2}', '\\frac{\\sqrt{2}}{2}'],
    ['270', '0', '-1'],
    ['π/3', '\\frac{1}{2}', '\\frac{\\sqrt{3}}{2}'],
    ['muito', '\\frac{\\sqrt{3}}{2}', '\\frac{1}{2}'],
  ])('the unit circle at %s has the cosine %s and the sine %s', (angulo, cos, sin) => {
    const caption = circuloTrigonometrico({ angulo }, en)![0].caption!;
    expect(caption).toContain(`= ${cos},`);
    expect(caption.endsWith(`= ${sin}$`)).toBe(true);
  });

  it('writes exact values only at multiples of 30° and 45°', () => {
    expect(trigValue(0.5, 30)).toBe('\\frac{1}{2}');
    expect(trigValue(Math.cos((50 * Math.PI) / 180), 50)).toBe('0{,}643');
  });

  it('bounds π by the polygons inside and around the circle', () => {
    const [low, high] = polygonBounds(6);
    expect(low).toBeCloseTo(3, 12);
    expect(high).toBeCloseTo(3.4641, 4);
    expect(captions('poligonos-no-circulo', { lados: '6' }, pt)).toEqual(['6 lados: $3{,}0000 < \\pi < 3{,}4641$']);
  });

  it('sorts the legs of the square on the hypotenuse and writes the radius of the sphere as it must', () => {
    expect(captions('pitagoras-bhaskara', { a: '4', b: '1' })).toEqual(['$c^2 = 4 \\cdot \\frac{1 \\cdot 4}{2} + (4 - 1)^2 = 17$']);
    expect([radiusPower('1'), radiusPower('r'), radiusPower('2r')]).toEqual(['', 'r^3', '(2r)^3']);
  });

  it('makes constructions step by step, choosing between two intersections by the next step', () => {
    const pontos = 'A(0, 0); B(4, 0)';
    const circles = 'circulo A AB, circulo B raio 4';
    const up = runConstruction(pontos, `${circles}, ponto C = A ∩ B, acima`);
    expect(up.points.get('C')?.x).toBeCloseTo(2, 9);
    expect(up.points.get('C')?.y).toBeCloseTo(Math.sqrt(12), 9);
    expect(runConstruction(pontos, `${circles}, ponto C = A ∩ B, abaixo`).points.get('C')?.y).toBeCloseTo(-Math.sqrt(12), 9);
    // Without a choosing word, or with curves that do not meet, no point is made.
    expect(runConstruction(pontos, `${circles}, ponto C = A ∩ B`).points.has('C')).toBe(false);
    expect(runConstruction(pontos, 'circulo A 1, circulo B 1, ponto C = A ∩ B').points.has('C')).toBe(false);
    // Two circles that touch meet once; segments meet only within their ends.
    expect(runConstruction(pontos, 'circulo A 2, circulo B 2, ponto C = A ∩ B').points.get('C')).toEqual({ x: 2, y: 0 });
    const crossing = runConstruction('A(0, 0); B(4, 0); C(1, 1); D(1, 3)', 'segmento AB, segmento CD, ponto E = AB ∩ CD, reta CD, ponto F = AB ∩ CD');
    expect(crossing.points.has('E')).toBe(false);
    expect(crossing.points.get('F')).toEqual({ x: 1, y: 0 });
    // A step naming a point not yet made is skipped.
    expect(runConstruction(pontos, 'segmento AZ, triangulo ABZ').segments).toHaveLength(0);
  });
});

describe('the lesson graph', () => {
  it.each([
    [[5, 6, 7], [5 - 0.16, 7 + 0.16]],
    [[1, 2, 3], [-0.24, 3.24]],
    [[10, 10], [9 - 0.16, 11 + 0.16]],
    [[0.5, 10], [-0.8, 10.8]],
    [[-10, -0.5], [-10.8, 0.8]],
  ])('the y range of %j is %j', (values, range) => {
    const [lo, hi] = lessonYRange(values);
    expect(lo).toBeCloseTo(range[0], 9);
    expect(hi).toBeCloseTo(range[1], 9);
  });

  it('leaves out a few far values near an asymptote', () => {
    const xs = Array.from({ length: 601 }, (_, i) => -3 + (6 * i) / 600);
    const [lo, hi] = lessonYRange(xs.map((x) => 1 / (x - 0.005)));
    expect(hi - lo).toBeLessThan(20);
  });

  it('breaks a curve at an asymptote and marks it', () => {
    const xs = [-0.2, -0.1, 0, 0.1, 0.2];
    const { pieces, asymptotes } = curvePieces(xs, [-5, -10, null, 10, 5], -3, 3);
    expect(pieces).toHaveLength(2);
    expect(asymptotes).toEqual([0]);
    const jump = curvePieces([1, 2, 3, 4], [1, 40, -40, -1], -5, 5);
    expect(jump.asymptotes).toEqual([2.5]);
    expect(jump.pieces).toHaveLength(2);
    expect(draw('grafico', { funcao: 'tg(x)', de: '-π', ate: 'π' }).querySelectorAll('[data-asymptote]').length).toBeGreaterThanOrEqual(2);
  });

  it.each([
    [1, 'π/2'],
    [2, 'π'],
    [3, '3π/2'],
    [4, '2π'],
    [-1, '−π/2'],
    [-2, '−π'],
    [-6, '−3π'],
  ])('labels %d halves of π as %s', (k, text) => {
    expect(piLabel(k)).toBe(text);
  });

  it('labels x by π/2 only when the interval mentions π, every other one beyond 4π', () => {
    const xLabels = (campos: Record<string, string>) => [...draw('grafico', campos).querySelectorAll('text')].map((t) => t.textContent).filter((t) => t?.includes('π'));
    expect(xLabels({ funcao: 'x', de: '-π', ate: 'π' })).toEqual(['−π', '−π/2', 'π/2', 'π']);
    expect(xLabels({ funcao: 'x' })).toEqual(['−2π', '−3π/2', '−π', '−π/2', 'π/2', 'π', '3π/2', '2π']);
    expect(xLabels({ funcao: 'x', de: '-3π', ate: '3π' })).toEqual(['−3π', '−2π', '−π', 'π', '2π', '3π']);
    expect(xLabels({ funcao: 'x', de: '-3', ate: '3' })).toEqual([]);
  });

  it('writes each function in its colour in the caption', () => {
    expect(captions('grafico', { funcao: 'sen(x), 2x + 1' })).toEqual(['$\\htmlClass{cx-caption-azul}{y = \\operatorname{sen}(x)},\\quad \\htmlClass{cx-caption-laranja}{y = 2x + 1}$']);
  });
});

describe('tables', () => {
  it.each([
    ['2', '3', 'soma', '5'],
    ['0,5', '3', 'produto', '1,5'],
    ['1/3', '1', 'produto', '0,3333'],
    ['2', '3', 'par', '(2, 3)'],
    ['a', '3', 'soma', '(a, 3)'],
  ])('the cell of %s and %s by %s is %s', (row, column, operation, cell) => {
    expect(tableCell(row, column, operation as 'soma')).toBe(cell);
  });

  it('draws the corner and lights the marked cells', () => {
    const drawn = draw('tabela-de-dupla-entrada', { linhas: '1, 2', colunas: '1, 2', operacao: 'produto', marca: '2' });
    expect(drawn.querySelector('th')?.textContent).toBe('×');
    expect([...drawn.querySelectorAll('td[data-lit]')].map((c) => c.textContent)).toEqual(['2', '2']);
  });

  it('makes the truth table of p ⇒ q with its columns and four rows, from all true down', () => {
    const table = truthTable('p ⇒ q', en.figureWords.truthLetters)!;
    expect(table.headings).toEqual(['p', 'q', 'p \\Rightarrow q']);
    expect(table.rows).toEqual([[true, true, true], [true, false, false], [false, true, true], [false, false, true]]);
    const drawn = draw('tabela-de-verdade', { formula: 'p ⇒ q' });
    expect([...drawn.querySelectorAll('tbody tr')].map((r) => r.textContent)).toEqual(['TTT', 'TFF', 'FTT', 'FFT']);
  });

  it.each([
    ['q ∧ p ∨ ∼q', ['p', 'q', 'q \\wedge p', '\\sim q', 'q \\wedge p \\vee \\sim q']],
    ['p => q => r', ['p', 'q', 'r', 'q \\Rightarrow r', 'p \\Rightarrow q \\Rightarrow r']],
    ['(p <=> q) <=> r', ['p', 'q', 'r', 'p \\Leftrightarrow q', '(p \\Leftrightarrow q) \\Leftrightarrow r']],
    ['\\neg (p \\wedge q)', ['p', 'q', 'p \\wedge q', '\\sim (p \\wedge q)']],
    ['p v q', ['p', 'q', 'p \\vee q']],
    ['~p ∨ ¬p', ['p', '\\sim p', '\\sim p \\vee \\sim p']],
    ['p ∧ V', ['p', 'p \\wedge \\text{T}']],
  ])('reads %s with the columns %j', (formula, headings) => {
    expect(truthTable(formula, en.figureWords.truthLetters)?.headings).toEqual(headings);
  });

  it('shows the truth letters of the language', () => {
    const table = truthTable('p ∨ F', pt.figureWords.truthLetters)!;
    expect(table.headings).toEqual(['p', 'p \\vee \\text{F}']);
    expect(table.rows).toEqual([[true, true], [false, false]]);
  });
});

describe('the content check', () => {
  it.each([
    [{ kind: 'venn', campos: {} }, ['the data figure kind "venn" is not one the lessons draw']],
    [{ kind: 'reta', campos: { de: '0', ate: 'cinco' } }, ['the field "ate" of the data figure "reta" cannot be read: "cinco"']],
    [{ kind: 'reta', campos: { de: '0', titulo: 'A reta' } }, ['the data figure "reta" does not read the field "titulo"']],
    [{ kind: 'virar', campos: { a: 3 } }, ['the field "a" of the data figure "virar" is not a text']],
    [{ kind: 'virar' }, ['the data figure "virar" has no fields']],
    [{ kind: 'grafico', campos: { funcao: 'sen(x), x +' } }, ['the field "funcao" of the data figure "grafico" cannot be read: "sen(x), x +"']],
    [{ kind: 'conjuntos', campos: { a: '1', mostra: 'reuniao, tudo' } }, ['the field "mostra" of the data figure "conjuntos" cannot be read: "reuniao, tudo"']],
    [{ kind: 'construcao', campos: { pontos: 'A(0, 0)', passos: 'segmento AB, desenha A' } }, ['the field "passos" of the data figure "construcao" cannot be read: "segmento AB, desenha A"']],
    [{ kind: 'tabela-de-verdade', campos: { formula: 'p ⇒ q' } }, []],
  ])('%j has the faults %j', (figure, faults) => {
    expect(checkDataFigure(figure)).toEqual(faults);
  });
});
