// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import { clampPanelWidth, readPanels, storePanels } from './panels';

beforeEach(() => localStorage.clear());

describe('reader panels', () => {
  it.each([
    [100, 180],
    [180, 180],
    [333.4, 333],
    [560, 560],
    [900, 560],
  ])('a width of %s is kept as %s', (width, kept) => expect(clampPanelWidth(width)).toBe(kept));

  it('lays a stored layout over the defaults, widths too, and clamps what it reads', () => {
    localStorage.setItem(KEYS.bookPanels, JSON.stringify({ b28: { margem: false, larguras: { indice: 1000, folha: 'x' } } }));
    expect(readPanels('b28')).toEqual({
      indice: true,
      margem: false,
      folha: false,
      larguras: { indice: 560, margem: 340, folha: 420 },
      limpo: false,
    });
    localStorage.setItem(KEYS.bookPanels, '{not json');
    expect(readPanels('b28').margem).toBe(true);
  });

  it('stores one book without touching the others', () => {
    localStorage.setItem(KEYS.bookPanels, JSON.stringify({ b30: { limpo: true } }));
    storePanels('b28', { ...readPanels('b28'), indice: false });
    expect(readPanels('b30').limpo).toBe(true);
    expect(readPanels('b28').indice).toBe(false);
  });
});
