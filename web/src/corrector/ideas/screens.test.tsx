import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import { loadCatalogue, setLibraryForTests } from '../library/catalogue';
import { scriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, typeInto, type MountedScreen } from '../testing/mount-screen';
import IdeaScreen from './IdeaScreen';
import MapScreen from './MapScreen';
import { loadIdea, loadSearchIndex, loadTile, setMapForTests } from './map';

let screen: MountedScreen | null = null;
beforeEach(async () => {
  localStorage.clear();
  setLibraryForTests('en');
  setMapForTests(null);
  await loadCatalogue();
});
afterEach(() => {
  screen?.unmount();
  screen = null;
});

const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((node) => node.textContent);

describe('the idea screen', () => {
  it('follows the idea from where the student is through its links, in course order', async () => {
    await loadIdea('fazer-o-mesmo-aos-dois-lados');
    screen = await mountScreen(IdeaScreen, { screen: 'ideia', depth: 1, ideia: 'fazer-o-mesmo-aos-dois-lados' }, scriptedCommands());
    await settle();
    const { container } = screen;
    expect(container.querySelector('.id-title')?.textContent).toBe('Doing the same to both sides');
    expect(container.querySelector('.id-keeps')?.textContent).toBe('What this move keeps: the solutions of the equation.');
    expect(container.querySelector('.id-here .id-step-counts')?.textContent).toBe('1 place in a book · 1 cena');
    expect(texts(container, '.id-timeline > .id-step:not(.id-here):not(.id-ahead) .id-step-name')).toEqual([
      'Signed numbers',
      'Getting the unknown alone',
      'Dividing both sides by x',
      'The common notions',
    ]);
    await click(buttonNamed(container, 'See it on your map'));
    await click(buttonNamed(container, 'M. Quintela, art. 12'));
    expect(screen.moves.map((move) => move.to)).toEqual([
      { screen: 'mapa', ideia: 'fazer-o-mesmo-aos-dois-lados' },
      { screen: 'leitor', livro: 'b28', capitulo: '08', bloco: 'viii.12.1' },
    ]);
  });

  it('stays empty and busy for an idea the edition lacks', async () => {
    await loadIdea('no-such-idea');
    screen = await mountScreen(IdeaScreen, { screen: 'ideia', depth: 1, ideia: 'no-such-idea' }, scriptedCommands());
    await settle();
    expect(screen.container.querySelector('[aria-busy="true"]')?.textContent).toBe('');
  });
});

describe('the narrow map', () => {
  it('searches, centres a found idea and keeps an own link the map can show', async () => {
    await Promise.all([loadIdea('fazer-o-mesmo-aos-dois-lados'), loadSearchIndex()]);
    screen = await mountScreen(MapScreen, { screen: 'mapa', depth: 1 }, scriptedCommands());
    await settle();
    const { container } = screen;
    expect(container.querySelector('.id-count')?.textContent).toBe('5 ideas in 3 courses, with 5 links.');
    await typeInto(container.querySelector<HTMLInputElement>('.id-search')!, 'SIGN');
    expect(container.querySelector('.id-results-count')?.textContent).toBe('1 idea with “SIGN” in their name or in what they say');
    expect(container.querySelector('.id-result mark')?.textContent).toBe('Sign');
    await click(container.querySelector<HTMLElement>('.id-result')!);
    await act(() => loadIdea('os-numeros-com-sinal'));
    expect(container.querySelector('.id-centre')?.getAttribute('aria-label')).toBe('Pre-algebra Signed numbers');

    await click(buttonNamed(container, 'Back to the starting idea'));
    await settle();
    await click(buttonNamed(container, '+ Add a link of your own'));
    const sheet = document.querySelector<HTMLElement>('.id-link-sheet')!;
    await typeInto(sheet.querySelector<HTMLInputElement>('input[type="search"]')!, 'common');
    await click(buttonNamed(sheet, 'The common notions'));
    await click(buttonNamed(sheet, 'Add to my map'));
    await settle();
    expect(container.querySelector('.id-notice')?.textContent).toMatch(/^Saved on your map\. Kelvra sees it that way too: Adding the same/);
    expect(JSON.parse(localStorage.getItem(KEYS.map)!)).toMatchObject([{ de: 'fazer-o-mesmo-aos-dois-lados', para: 'as-nocoes-comuns', tipo: 'é a mesma ideia' }]);
    expect(container.querySelector('.id-count')?.textContent).toBe('5 ideas in 3 courses, with 5 links. 1 is yours.');
  });
});

describe('the wide map', () => {
  it('centres the starting idea, draws the ideas of its tiles, zooms and filters by course', async () => {
    await Promise.all([loadIdea('fazer-o-mesmo-aos-dois-lados'), loadTile('0_-2'), loadTile('1_-2'), loadTile('0_-1'), loadTile('1_-1')]);
    screen = await mountScreen(MapScreen, { screen: 'mapa', depth: 1 }, scriptedCommands(), { wide: true });
    await settle();
    const { container } = screen;
    const canvas = () => container.querySelector('.id-canvas')!;
    // 1,400 × 900 around (540, −700).
    expect(canvas().getAttribute('viewBox')).toBe('-160 -1150 1400 900');
    const points = () => texts(container, '.id-point').length;
    expect([...container.querySelectorAll('.id-point')].map((point) => point.getAttribute('aria-label')).sort()).toEqual([
      'Dividing both sides by x',
      'Doing the same to both sides',
      'Getting the unknown alone',
      'Signed numbers',
      'The common notions',
    ]);
    await click(buttonNamed(container, 'Larger'));
    expect(canvas().getAttribute('viewBox')).toBe('-20 -1060 1120 720');
    await click(container.querySelector<HTMLInputElement>('.id-filters input')!.closest('label')!.querySelector('input')!);
    expect(points()).toBe(4);
  });
});
