import { describe, expect, it } from 'vitest';
import { linksInCourseOrder, neighboursOf, tilesOfView, visit, wrapName } from './map';
import type { IdeaLink } from './model';

const link = (id: string, curso = 'algebra', grau = 1): IdeaLink => ({
  tipo: 'é a mesma ideia',
  outra: { id, nome: id, curso, grau, lugar: { x: 0, y: 0 } },
  frase: '',
  mostra: [],
  porque: '',
});

describe('the idea level of the map', () => {
  it('shows six distinct neighbours at their places and counts the rest', () => {
    const ligacoes = ['a', 'b', 'b', 'c', 'd', 'e', 'f', 'g', 'h'].map((id) => link(id, 'algebra', id === 'a' ? 3 : 1));
    const { shown, more } = neighboursOf({ ligacoes });
    expect(shown.map((one) => one.link.outra.id)).toEqual(['a', 'b', 'c', 'd', 'e', 'f']);
    expect(more).toBe('+2');
    expect(shown.map((one) => one.badge)).toEqual(['+2', null, null, null, null, null]);
    expect(shown[4].place).toEqual({ dx: 0, dy: -0.42 });
    expect(neighboursOf({ ligacoes: ligacoes.slice(0, 3) }).more).toBeNull();
  });

  it.each([
    ['Fazer o mesmo aos dois lados', 22, ['Fazer o mesmo aos dois', 'lados']],
    ['Um nome muito comprido que nunca mais acaba mesmo', 22, ['Um nome muito comprido', 'que nunca mais acaba…']],
    ['Isolar', 19, ['Isolar']],
  ])('wraps %j at %i characters into at most two lines', (name, width, lines) => {
    expect(wrapName(name, width)).toEqual(lines);
  });

  it('keeps the path of visited ideas, cut back when one is visited again', () => {
    expect(visit(['a', 'b'], 'c')).toEqual(['a', 'b', 'c']);
    expect(visit(['a', 'b', 'c'], 'b')).toEqual(['a', 'b']);
  });

  it('orders links by the other idea course, unknown courses last', () => {
    const order = linksInCourseOrder([link('x', 'calculo'), link('l', 'logica'), link('g', 'geometria'), link('p', 'pre-algebra'), link('g2', 'geometria')]);
    expect(order.map((one) => one.outra.id)).toEqual(['p', 'g', 'g2', 'l', 'x']);
  });
});

describe('the tiles of a view', () => {
  it('takes every tile the view touches, coordinates divided by 600 and rounded down', () => {
    const keys = tilesOfView({ x: -700, y: -1300, w: 1400, h: 900 });
    expect(new Set(keys.map((key) => key.split('_')[0]))).toEqual(new Set(['-2', '-1', '0', '1']));
    expect(keys).toEqual(['-2_-3', '-1_-3', '0_-3', '1_-3', '-2_-2', '-1_-2', '0_-2', '1_-2', '-2_-1', '-1_-1', '0_-1', '1_-1']);
  });
});
