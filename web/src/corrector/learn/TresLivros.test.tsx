import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { closeEntry, connectEntryPanel, entryPanelState } from '../ideas/entry-panel';
import { loadChapter, setLibraryForTests } from '../library/catalogue';
import { buttonNamed, click, mountScreen, settle, textOf, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands } from '../testing/scripted-commands';
import { TresLivrosScreen } from './TresLivros';
import { PROPOSITION } from './propositions';

let mounted: MountedScreen | null = null;
beforeEach(() => {
  setLibraryForTests('pt');
  closeEntry();
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

const angles = () => mounted!.container.querySelector('.lx-angles')!.textContent;

describe('the proposition in three books', () => {
  it('moves A with the sum staying 180°, walks the proof, and starts another book at its first step', async () => {
    // The chapters come with the library's content, loaded on demand.
    await Promise.all([loadChapter('b44', '20'), loadChapter('b33', '02')]);
    mounted = await mountScreen(TresLivrosScreen, { screen: 'tres-livros', depth: 1 }, scriptedCommands());
    await settle();
    const { container } = mounted;
    // Without a book in the place, the first of the three is shown.
    expect([...container.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-selected'))).toEqual(['true', 'false', 'false']);
    expect(textOf(container)).toContain('Num triângulo, o ângulo externo é igual à soma dos dois internos opostos');
    expect(angles()).toBe('A 67° + B 62° + C 51° = 180°');

    const vertex = container.querySelector('.lx-vertex')!;
    for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowRight']) {
      await act(async () => vertex.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    }
    expect(angles()).not.toBe('A 67° + B 62° + C 51° = 180°');
    expect(angles()).toMatch(/= 180°$/);
    const sum = [...angles()!.matchAll(/(\d+)°/g)].slice(0, 3).reduce((total, match) => total + Number(match[1]), 0);
    expect(sum).toBe(180);

    expect(textOf(container)).toContain('The proof · step 1 of 4');
    await click(buttonNamed(container, 'Next step'));
    expect(textOf(container)).toContain('The proof · step 2 of 4');
    expect(textOf(container)).toContain('Pelo ponto C trace-se a reta CE paralela ao lado AB.');

    await click([...container.querySelectorAll<HTMLButtonElement>('.lx-chip')].at(-1)!);
    await settle();
    expect(mounted.place()).toMatchObject({ screen: 'tres-livros', livro: 'b33' });
    expect(textOf(container)).toContain('The proof · step 1 of 3');
    expect(textOf(container)).toContain('Pelo vértice A conduza-se a reta paralela ao lado BC.');

    // The root's entry panel makes an idea's entry; here a bare one stands in.
    connectEntryPanel({ hold: null, ideaEntry: (idea) => ({ id: `ideia:${idea.id}`, titulo: idea.nome, tipo: 'ideia' }) });
    await click(buttonNamed(container, 'This idea in other places'));
    // The idea is loaded with the map's content before its entry opens.
    await vi.waitFor(() => expect(entryPanelState().id).toBe('ideia:as-nocoes-comuns'), { timeout: 10_000 });
    await click(buttonNamed(container, 'Open in the book'));
    expect(mounted.moves.at(-1)?.to).toEqual({ screen: 'leitor', livro: 'b33', capitulo: '02', bloco: 's1.q13' });
  });

  // Each book's chapter in the English edition states the proposition and
  // opens its proof in English.
  it.each([
    ['b44', 'In a triangle, the exterior angle is equal to the two interior and opposite angles together', 'Let ABC be a triangle, and let the side BC be extended to the point D.'],
    ['b30', 'Extend one side of the triangle: the angle outside, in yellow', 'Draw the triangle and extend its base beyond C.'],
    ['b33', 'The sum of the interior angles of a triangle is equal to two right angles.', 'Through the vertex A draw the straight line parallel to the side BC.'],
  ] as const)('shows %s in English', async (livro, statement, firstStep) => {
    setLibraryForTests('en');
    await loadChapter(livro, PROPOSITION[livro].file);
    mounted = await mountScreen(TresLivrosScreen, { screen: 'tres-livros', livro, depth: 1 }, scriptedCommands());
    await settle();
    const shown = textOf(mounted.container);
    expect(shown).toContain(statement);
    expect(shown).toContain(firstStep);
    expect(shown).toContain(PROPOSITION[livro].steps[0].note.en);
  });
});
