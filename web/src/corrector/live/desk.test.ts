import { describe, expect, it } from 'vitest';
import { DESK_TABS_MAX, EMPTY_DESK, closeTab, deskToKeep, loadedTabs, moveTab, openTab, readDesk, tabKindOf, type Desk } from './desk';

const tab = (id: string, screen = 'write') => ({ id, kind: 'sheet', place: { screen } });

describe('reading a stored desk', () => {
  it('keeps the first 50 of 60 tabs', () => {
    const desk = readDesk({ tabs: Array.from({ length: 60 }, (_, i) => tab(`t${i}`)), active: 't55' });
    expect(desk.tabs).toHaveLength(DESK_TABS_MAX);
    expect(desk.tabs.at(-1)?.id).toBe('t49');
    // The active tab was among those dropped: the first one stands in.
    expect(desk.active).toBe('t0');
  });

  it('drops bad ids, repeated ids and bad places, and fills what is missing', () => {
    const desk = readDesk({
      tabs: [
        tab('a'.repeat(81)),
        tab('b'.repeat(80)),
        tab('b'.repeat(80), 'notebook'),
        tab('with space'),
        { id: 'p1', place: { screen: 'x'.repeat(41) } },
        { id: 'p2', place: 'write' },
        { id: 'p3', place: { screen: 'page', notebookId: 'n1', depth: 4 }, scroll: 120, kind: 'lesson' },
        { id: 'p4', place: { screen: 'write' }, scroll: 10_000_001 },
      ],
      active: 'gone',
      layout: 'sideways',
    });
    expect(desk.tabs).toEqual([
      { id: 'b'.repeat(80), kind: 'sheet', place: { screen: 'write' } },
      // The kind follows the screen, whatever was stored; depth is not kept.
      { id: 'p3', kind: 'sheet', place: { screen: 'page', notebookId: 'n1' }, scroll: 120 },
      { id: 'p4', kind: 'sheet', place: { screen: 'write' } },
    ]);
    expect(desk).toMatchObject({ active: 'b'.repeat(80), layout: 'both', stepsIn: true, remembers: true });
  });

  it.each([null, 'desk', [], { tabs: 'none' }])('reads %j as the empty desk', (value) => {
    expect(readDesk(value)).toEqual(EMPTY_DESK);
  });

  it('comes back as it was kept, with only the choices turned off written', () => {
    const desk: Desk = { ...readDesk({ tabs: [tab('a'), { ...tab('b'), scroll: 40 }], active: 'b', layout: 'hers' }), remembers: false };
    expect(deskToKeep(desk)).toEqual({
      tabs: [
        { id: 'a', kind: 'sheet', place: { screen: 'write' } },
        { id: 'b', kind: 'sheet', place: { screen: 'write' }, scroll: 40 },
      ],
      active: 'b',
      layout: 'hers',
      remembers: false,
    });
    expect(readDesk(JSON.parse(JSON.stringify(deskToKeep(desk))))).toEqual(desk);
  });
});

describe('tab kinds', () => {
  it.each([
    ['write', 'sheet'],
    ['notebook', 'sheet'],
    ['explanation', 'sheet'],
    ['leitor', 'book'],
    ['tres-livros', 'book'],
    ['mapa', 'book'],
    ['scene', 'lesson'],
    ['licao', 'lesson'],
    ['exercise', 'problem'],
    ['practice', 'problem'],
    ['me', 'sheet'],
    ['toString', 'sheet'],
  ])('%s is a %s', (screen, kind) => {
    expect(tabKindOf(screen)).toBe(kind);
  });
});

describe('opening, closing and moving tabs', () => {
  const three = readDesk({ tabs: [tab('a'), tab('b'), tab('c')], active: 'a' });

  it('opens a tab at the end, active, and brings back the student side', () => {
    const desk = openTab({ ...three, layout: 'hers' }, { screen: 'leitor', livro: 'b1', capitulo: 'c1' }, 'd');
    expect(desk.tabs.map((t) => [t.id, t.kind])).toEqual([['a', 'sheet'], ['b', 'sheet'], ['c', 'sheet'], ['d', 'book']]);
    expect(desk).toMatchObject({ active: 'd', layout: 'both' });
  });

  it('opens nothing while 50 are open', () => {
    const full = readDesk({ tabs: Array.from({ length: 50 }, (_, i) => tab(`t${i}`)) });
    expect(openTab(full, { screen: 'write' }, 'new')).toBe(full);
  });

  it.each([
    ['the first of three, active, hands over to the new first', 'a', 'a', 'b'],
    ['the last, active, hands over to its left', 'c', 'c', 'b'],
    ['another than the active one keeps the active', 'a', 'b', 'a'],
  ])('closing %s', (_name, active, closed, next) => {
    const desk = closeTab({ ...three, active }, closed);
    expect(desk.tabs.map((t) => t.id)).toEqual(['a', 'b', 'c'].filter((id) => id !== closed));
    expect(desk.active).toBe(next);
  });

  it('closes the only tab into an empty desk', () => {
    expect(closeTab(readDesk({ tabs: [tab('a')] }), 'a')).toMatchObject({ tabs: [], active: null });
  });

  it('moves a tab within the bounds', () => {
    expect(moveTab(three, 'a', 2).tabs.map((t) => t.id)).toEqual(['b', 'c', 'a']);
    expect(moveTab(three, 'c', -5).tabs.map((t) => t.id)).toEqual(['c', 'a', 'b']);
  });

  it('keeps the active tab and the two most recent others loaded', () => {
    const desk = readDesk({ tabs: ['a', 'b', 'c', 'd', 'e'].map((id) => tab(id)), active: 'e' });
    expect([...loadedTabs(desk, ['e', 'gone', 'b', 'a', 'c'])].sort()).toEqual(['a', 'b', 'e']);
  });
});
