import { describe, expect, it } from 'vitest';
import type { Place } from '../place';
import { ScrollMemory } from './scroll-memory';

const home: Place = { screen: 'home', depth: 0 };
const list: Place = { screen: 'notebook', depth: 1 };
const page: Place = { screen: 'page', depth: 2, notebookId: 'n' };
const photo: Place = { screen: 'photo', depth: 3, notebookId: 'n' };

describe('ScrollMemory', () => {
  it('starts pushed screens at the top and brings back each depth where it was left', () => {
    const memory = new ScrollMemory();
    expect(memory.moving(home, 'notebook', false, 120)).toBe(0);
    expect(memory.moving(list, 'page', false, 480)).toBe(0);
    expect(memory.moved(page, list)).toBe(480);
    expect(memory.moved(list, home)).toBe(120);
    // Forward to a depth never left by a push.
    expect(memory.moved(home, page)).toBe(0);
  });

  it('leaves the page beneath the photograph viewer alone', () => {
    const memory = new ScrollMemory();
    memory.moving(list, 'page', false, 480);
    expect(memory.moving(page, 'photo', false, 900)).toBeNull();
    expect(memory.moved(photo, page)).toBeNull();
    expect(memory.moved(page, list)).toBe(480);
  });

  it.each([
    ['step', 0],
    ['page', null],
  ] as const)('a replace by %s starts at %s', (screen, top) => {
    expect(new ScrollMemory().moving(page, screen, true, 300)).toBe(top);
  });
});
