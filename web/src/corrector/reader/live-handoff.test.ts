import { describe, expect, it } from 'vitest';
import { EMPTY_DESK, openTab } from '../live/desk';
import { deskWithHanded, handToLive, takeHandedPlace } from './live-handoff';

describe('handing a passage to the live session', () => {
  it('is taken once', () => {
    handToLive({ screen: 'leitor', livro: 'b28', capitulo: '08', bloco: 'viii.1' });
    expect(takeHandedPlace()?.bloco).toBe('viii.1');
    expect(takeHandedPlace()).toBeNull();
  });

  it('reuses a reader tab on the same chapter, else opens one', () => {
    const desk = openTab(openTab(EMPTY_DESK, { screen: 'leitor', livro: 'b28', capitulo: '08' }, 't1'), { screen: 'write' }, 't2');
    expect(deskWithHanded(desk, { screen: 'leitor', livro: 'b28', capitulo: '08', bloco: 'viii.2' })).toMatchObject({ reused: 't1', desk: { active: 't1' } });
    const other = deskWithHanded(desk, { screen: 'leitor', livro: 'b28', capitulo: '09' });
    expect(other.reused).toBeNull();
    expect(other.desk.tabs.map((tab) => tab.place.capitulo ?? null)).toEqual(['08', null, '09']);
  });
});
