import { describe, expect, it } from 'vitest';
import { evaluateTyped } from '../../../notation/evaluate';
import {
  evaluatePanel,
  figureCondition,
  figureValue,
  fillFigureText,
  parsePanelModel,
  parseVariables,
  readFigureNumber,
  walkCall,
  walkGenerator,
  listItems,
  itemOptions,
  displayNumber,
  writeIn,
} from './index';

describe('field texts', () => {
  it.each([
    ['2π', 2 * Math.PI],
    ['π/2', Math.PI / 2],
    ['2√3', 2 * Math.sqrt(3)],
    ['0,5', 0.5],
    ['−1,5 × 2', -3],
    ['(1+√5)/2', (1 + Math.sqrt(5)) / 2],
    ['', null],
    ['2x', null],
    ['1/0', null],
    [',,,', null],
    ['2..', null],
  ])('reads %j as a number', (text, expected) => {
    const v = readFigureNumber(text);
    if (expected === null) expect(v).toBeNull();
    else expect(v).toBeCloseTo(expected, 12);
  });

  it('splits lists at the top level only', () => {
    expect(listItems('a; «b; c»; (1; 2); "x;y";; d')).toEqual(['a', '«b; c»', '(1; 2)', '"x;y"', 'd']);
    expect(listItems('a) ; b')).toEqual(['a)', 'b']);
  });

  it.each([
    ['x^2 | azul rotula', { body: 'x^2', options: ['azul', 'rotula'] }],
    ['azul verde tracejado', { body: 'azul', options: ['verde', 'tracejado'] }],
    ['(1, 2) «um azul» vermelha fim-seta', { body: '(1, 2) «um azul»', options: ['vermelha', 'fim-seta'] }],
  ])('takes the options of %j', (item, expected) => {
    expect(itemOptions(item)).toEqual(expected);
  });

  it.each([
    [12345.678, 2, '12 345,68'],
    [1234.5, 2, '1234,5'],
    [-0.5, 2, '−0,5'],
    [1e-13, 2, '0'],
    [2, 0, '2'],
  ])('shows %d with %d places as %j', (v, places, text) => {
    expect(displayNumber(v, places)).toBe(text);
  });
});

describe('variables', () => {
  it.each([
    ['a de 5 a 1', null],
    ['a de 0 a 1, passo 0', { de: 0, ate: 1, passo: 0.01, comeca: 0 }],
    ['a de 0 a 10, começa em 12', { comeca: 12 }],
    ['a de 0,5 a 2, passo 0,5, casas 1, em °, «ângulo»', { de: 0.5, passo: 0.5, casas: 1, unidade: '°', rotulo: 'ângulo' }],
    ['k entre «um»', { de: 1, ate: 2, opcoes: ['um'], casas: 0 }],
    ['k entre «a», «b», «c», começa em «b»', { ate: 3, comeca: 2 }],
    ['sen de 0 a 1', null],
    ['f2 de 0 a 1', null],
    ['cortes1 de 0 a 1', null],
    ['passeio de 0 a 1', null],
    ['a de 0 a 1, leva um ponto pela curva 2', { pega: { kind: 'ponto', x: 'a', y: 'f2(a)' } }],
    ['a de 0 a 1, arrasta (a, 2*a)', { pega: { kind: 'ponto', x: 'a', y: '2*a' } }],
    ['a de 0 a 1, arrasta (a, 2, 3)', { pega: { kind: 'cursor' } }],
    ['a de 0 a 1, arrasta P com b', { pega: { kind: 'livre', ponto: 'P', par: 'b' } }],
    ['a de 0 a 1, no eixo y, escondida, sorteia', { pega: { kind: 'eixo', eixo: 'y' }, escondida: true, sorteia: 'Sortear' }],
  ])('reads %j', (text, expected) => {
    const [v] = parseVariables(text);
    if (expected === null) expect(v).toBeUndefined();
    else expect(v).toMatchObject(expected);
  });
});

describe('expressions', () => {
  it.each(['a - -b', '2(a)(b) / 4 - a*b', '-a - b/2', 'a/(b - b)', '(a + 1)(a - 1)', 'a*1000000*1000000*b'])(
    'reads %s once its values are written in as the typed mathematics does',
    (text) => {
      const values = { a: 1.5, b: -2 };
      expect(figureValue(text, values)).toBe(evaluateTyped(writeIn(text, values), 0));
    },
  );

  it.each([
    ['escolhe(2, 10, 20, 30)', {}, 20],
    ['escolhe(4, 10, 20, 30)', {}, null],
    ['arredonda(3.14159, 2)', {}, 3.14],
    ['comb(5, 2)', {}, 10],
    ['comb(5, 7)', {}, 0],
    ['comb(-1, 0)', {}, null],
    ['abaixo(7, 0)', {}, null],
    ['abaixo(7, 3) + acima(7, 3)', {}, 15],
    ['x', {}, 0],
    ['q', {}, null],
    ['2*a + ab', { a: 3, ab: 10 }, 16],
    ['2a', { a: 3 }, null],
    ['sen(30°) + |−2| + 3!', {}, 8.5],
    ['max(min(4, a), 1)', { a: 2 }, 2],
    ['10^13', {}, null],
    ['min(1, q)', {}, null],
    ['f1(2)', {}, null],
    ['final(7, 10) - final(7, 10)', {}, 0],
  ])('%s is %j', (text, values, expected) => {
    const v = figureValue(text, values);
    if (expected === null) expect(v).toBeNull();
    else expect(v).toBeCloseTo(expected, 9);
  });

  it('calls a panel function before a built-in of the same name', () => {
    expect(figureValue('f1(3) + min(1, 2)', {}, { f1: (x) => x * x })).toBe(10);
  });

  it('gives nothing beyond twelve nested calls', () => {
    const nest = (n: number): string => (n === 0 ? '1' : `max(${nest(n - 1)}, 0)`);
    expect(figureValue(nest(12))).toBe(1);
    expect(figureValue(nest(14))).toBeNull();
  });

  it.each([
    ['a = 1', { a: 1.0000000001 }, true],
    ['a < 1', { a: 0.9999999999 }, false],
    ['a ≤ 1 e a ≥ 0', { a: 0.5 }, true],
    ['a > 2 ou a < 1', { a: 0.5 }, true],
    ['a > 0 ou q > 1', { a: 1 }, 'unknown'],
    ['a', { a: 1 }, 'unknown'],
    ['a ≠ 2', { a: 2 }, false],
  ])('%s with %j is %s', (text, values, expected) => {
    expect(figureCondition(text, values)).toBe(expected);
  });

  it.each([
    ['a = {a}', { a: 2.5 }, {}, 'a = 2,5'],
    ['{q} and \\frac{1}{2} and x^{2}', {}, {}, '— and \\frac{1}{2} and x^{2}'],
    ['{k}', { k: 2 }, { k: ['um', 'dois'] }, 'dois'],
    ['{k}', { k: 3 }, { k: ['um', 'dois'] }, ''],
    ['{escolhe(2, "sim", "não")}', {}, {}, 'não'],
    ['{escolhe(3, 1, 2)}', {}, {}, '—'],
    ['{passeio(q, 3)}', {}, {}, ''],
  ])('fills %j', (text, values, choices, expected) => {
    expect(fillFigureText(text, values, {}, choices)).toBe(expected);
  });
});

describe('walks', () => {
  it('a seed gives the same draws every time', () => {
    const a = walkGenerator(7);
    const b = walkGenerator(7);
    const first = [a(), a(), a()];
    expect([b(), b(), b()]).toEqual(first);
    expect(first.every((u) => u >= 0 && u < 1)).toBe(true);
    expect(walkGenerator(8)()).not.toBe(first[0]);
  });

  it('passeio with seed 7 lists steps 0, 3, 6, 9 and 10, agreeing with final', () => {
    const text = walkCall('passeio', [7, 10, 3]) as string;
    const points = [...text.matchAll(/\((-?\d+), (-?\d+)\)/g)].map((m) => [Number(m[1]), Number(m[2])]);
    expect(points.map((p) => p[0])).toEqual([0, 3, 6, 9, 10]);
    expect(points[4][1]).toBe(walkCall('final', [7, 10]));
    expect(Math.abs(points[1][1] - points[0][1]) % 2).toBe(1);
  });

  it('finais of 1,000 games of 10 steps with m = 3 lists −2, 0 and 2', () => {
    const text = walkCall('finais', [7, 1000, 10, 3]) as string;
    const pairs = text.split('; ').map((p) => p.split(' ').map(Number));
    expect(pairs.map((p) => p[0])).toEqual([-2, 0, 2]);
    expect(pairs.every((p) => p[1] > 0 && p[1] < 1)).toBe(true);
  });

  it('afrente lists even counts for an even number of steps', () => {
    const text = walkCall('afrente', [3, 500, 4]) as string;
    const pairs = text.split('; ').map((p) => p.split(' ').map(Number));
    expect(pairs.map((p) => p[0])).toEqual([0, 2, 4]);
    expect(pairs.reduce((s, p) => s + p[1], 0)).toBeCloseTo(1, 3);
  });

  it.each([
    ['final', [7, -1], null],
    ['minimo', [7, 0], 0],
    ['regressos', [7, 1000, 2], 'number'],
  ])('%s(%j)', (name, args, expected) => {
    const v = walkCall(name, args);
    if (expected === 'number') expect(typeof v).toBe('number');
    else expect(v).toBe(expected);
  });
});

describe('panels', () => {
  const evaluate = (kind: string, campos: Record<string, string>, values: Record<string, number> = {}, step = 0) => {
    const model = parsePanelModel(kind, campos);
    return evaluatePanel(kind, campos, model, { ...Object.fromEntries(model.variables.map((v) => [v.nome, v.comeca])), ...values }, step);
  };

  it('a parabola touched by a horizontal line is cut once; counts stay in the window', () => {
    const e = evaluate('grafico', {
      funcoes: 'x^2 - 2x',
      cortes: 'funcoes 1 com y = -1 | rotula x; funcoes 1 com y = 8',
      janela: 'x de -3 a 3, y de -2 a 4',
      titulo: '{cortes1} e {cortes2}',
      varia: 'a de 0 a 1',
    });
    expect(e.values.cortes1).toBe(1);
    expect(e.values.cortes2).toBe(0);
    expect(e.campos.titulo).toBe('1 e 0');
    expect(e.campos.pontos).toContain('«x = 1»');
  });

  it('a cut of an item that a step hides finds nothing until the step shows it', () => {
    const campos = { funcoes: 'x; x^2 - 1', cortes: 'funcoes 2 com y = 0', passos: '«a»; «b», mostra funcoes 2' };
    expect(evaluate('grafico', campos, {}, 0).values.cortes1).toBe(0);
    expect(evaluate('grafico', campos, {}, 1).values.cortes1).toBe(2);
  });

  it('cuts across a function own variable, not at an open end', () => {
    const base = { funcoes: 'x + 1 de 0 a 2 | fim-aberta', varia: 'a de 0 a 1' };
    expect(evaluate('grafico', { ...base, cortes: 'funcoes 1 com x = 1' }).values.cortes1).toBe(1);
    expect(evaluate('grafico', { ...base, cortes: 'funcoes 1 com x = 2' }).values.cortes1).toBe(0);
    expect(evaluate('grafico', { ...base, cortes: 'funcoes 1 com y = 3' }).values.cortes1).toBe(0);
  });

  it('writes variables into the drawn functions and points, dropping what has no value', () => {
    const e = evaluate('grafico', {
      varia: 'a de 0 a 4, começa em 2',
      funcoes: 'y = a*x de 0 a a | verde; x^2 de a a 1',
      pontos: '(a, f1(a)) «P = {a}»; (q, 1)',
      retas: 'x = a',
    });
    expect(e.campos.funcoes).toBe('(2)*x de 0 a 2 | verde');
    expect(e.campos.pontos).toBe('(2, 4) «P = 2»');
    expect(e.campos.retas).toBe('x = 2');
    expect(e.functions.f1(1)).toBe(2);
    expect(e.functions.f1(3)).toBeNull();
  });

  it('hides an item until the step that shows it, and again before it', () => {
    const campos = { pontos: '(0, 0); (1, 1)', passos: '«Um.»; «Dois.», mostra pontos 2', varia: 'a de 0 a 1' };
    expect(evaluate('grafico', campos, {}, 0).campos.pontos).toBe('(0, 0)');
    expect(evaluate('grafico', campos, {}, 1).campos.pontos).toBe('(0, 0); (1, 1)');
    const cells = { linhas: '1|2;3|4', passos: '«a»; «b», mostra casa 2, 2' };
    expect(evaluate('tabela', cells, {}, 0).campos.linhas).toBe('1|2;3| ');
  });

  it('reads a drawing: readouts with distances, the remark, handles at named points', () => {
    const e = evaluate('desenho', {
      pontos: 'A(0, 0); B(a, 0); C(0, 4)',
      varia: 'a de 1 a 5, começa em 3, arrasta B',
      mostra: 'BC = dist(B, C) em cm, casas 1; ângulo = ang(B, A, C) em °',
      diz: '«Grande» se a > 4; «BC mede {dist(B, C)}» se a ≤ 4',
    });
    expect(e.readouts).toEqual([
      { rotulo: 'BC', valor: '5 cm' },
      { rotulo: 'ângulo', valor: '90°' },
    ]);
    expect(e.remark).toBe('BC mede 5');
    expect(e.handles[0].position).toEqual({ x: 3, y: 0 });
    expect(e.campos.pontos).toBe('A(0, 0); B(3, 0); C(0, 4)');
  });

  it('places points on a drawing curve and reads its direction', () => {
    const e = evaluate('desenho', {
      pontos: 'A(0, 0); B(1, 1); C(2, 0); P(curvax(1, t), curvay(1, t))',
      curvas: 'curva ABC',
      varia: 't de 0 a 1, começa em 0,5',
      mostra: 'direção = curvaang(1, 0.5), casas 0; fora = curvax(2, 0.5)',
    });
    expect(e.campos.pontos).toBe('A(0, 0); B(1, 1); C(2, 0); P(1, 1)');
    expect(e.readouts.map((r) => r.valor)).toEqual(['0', '0']);
  });

  it('names an interaction instead of variables', () => {
    expect(parsePanelModel('relacao', { varia: ' liga ' })).toMatchObject({ interaction: 'liga', variables: [], interactive: true });
    expect(parsePanelModel('barras', { varia: 'liga' }).interaction).toBeNull();
  });
});
