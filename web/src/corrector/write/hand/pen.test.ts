// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { penOf, penStyle, rememberPen, rememberedPen } from './pen';

describe('pen styles', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['bv', { thickness: 'b', colour: 'v' }],
    ['fu', { thickness: 'f', colour: 'u' }],
    ['xx', { thickness: 'm', colour: 'i' }],
    ['mig', { thickness: 'm', colour: 'i' }],
    [undefined, { thickness: 'm', colour: 'i' }],
  ])('reads %s', (style, pen) => {
    expect(penOf(style)).toEqual(pen);
  });

  it('remembers the chosen pen under kelvra-pen', () => {
    expect(penStyle(rememberedPen())).toBe('mi');
    rememberPen({ thickness: 'f', colour: 'g' });
    expect(localStorage.getItem('kelvra-pen')).toBe('fg');
    expect(rememberedPen()).toEqual({ thickness: 'f', colour: 'g' });
  });
});
