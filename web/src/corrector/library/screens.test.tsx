import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { mountWithShell, settle, shellForTests, type Mounted } from '../testing/shell-for-tests';
import { forgetBookStatesForTests, updateBookState } from '../reader/book-state';
import { loadCatalogue, setLibraryForTests } from './catalogue';
import type { BookRecord, CatalogueModule, ChapterEntry } from './model';
import LibraryScreen from './LibraryScreen';
import { entryPanelState, loadEntries, resetEntryPanelForTests } from '../ideas/entry-panel';
import BookScreen from './BookScreen';

let mounted: Mounted | null = null;
beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
  setLibraryForTests('pt');
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((node) => node.textContent);
const button = (root: ParentNode, text: string) => [...root.querySelectorAll('button')].find((node) => node.textContent === text);
const click = (element: Element | undefined) => act(() => (element as HTMLElement).click());
const place = (livro: string, capitulo: string, bloco: string, em: number) =>
  updateBookState(livro, (state) => ({ ...state, lugar: { capitulo, bloco, em } }));

async function mount(screen: 'library' | 'book', overrides: Parameters<typeof shellForTests>[1] = {}) {
  await loadCatalogue();
  const shell = shellForTests([], overrides);
  mounted = await mountWithShell(shell, screen === 'library' ? <LibraryScreen /> : <BookScreen />);
  await settle();
  return { shell, container: mounted.container };
}

describe('the library screen', () => {
  it('shows the sample label and one shelf per course in course order', async () => {
    const { shell, container } = await mount('library');
    expect(container.querySelector('.cx-library-sample')?.textContent).toBe('Sample content written for this version');
    expect(texts(container, '.cx-shelf h2')).toEqual(['Algebra', 'Geometry', 'Discrete mathematics']);
    expect([...container.querySelectorAll('.cx-shelf')][1].querySelectorAll('.cx-cover').length).toBe(3);
    expect(container.querySelector('.cx-reading-card')).toBeNull();
    await click(container.querySelector('[aria-label="Cover: Linhas e triângulos, R. Amaral"]')!);
    expect(shell.moves).toEqual([{ to: { screen: 'livro', livro: 'b44' }, replace: false }]);
  });

  it('links a book to its author entry once the entries are loaded, opening it in the entry panel', async () => {
    resetEntryPanelForTests();
    const { container } = await mount('library');
    expect(container.querySelector('.cx-author-link')).toBeNull();
    await act(() => loadEntries());
    const link = container.querySelector<HTMLButtonElement>('.cx-author-link')!;
    expect(link.textContent).toBe('The author');
    await click(link);
    await settle();
    expect(entryPanelState().id).toBe('marta-quintela');
  });

  it('resumes the latest place, the earlier book winning a tie', async () => {
    place('b44', '01', 'def.2.1', 50);
    place('b28', '08', 'viii.13.2', 50);
    const { shell, container } = await mount('library');
    const card = container.querySelector('.cx-reading-card')!;
    expect(card.querySelector('.cx-card-line')?.textContent).toBe('Chapter VIII, Equações simples · article 13 of 16');
    expect(card.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow')).toBe('40');
    await click(button(card, 'Continue reading'));
    expect(shell.moves[0].to).toEqual({ screen: 'leitor', livro: 'b28', capitulo: '08', bloco: 'viii.13.2' });
  });

  it.each([
    ['narrow', false, 0, true, false],
    ['wide, first screen', true, 0, false, false],
    ['wide, reached from another', true, 1, false, true],
  ])('%s: bottom bar and back button', async (_name, wide, depth, bar, back) => {
    const { container } = await mount('library', { wide, place: { screen: 'biblioteca', depth } });
    expect(container.querySelector('.cx-bottom-bar') !== null).toBe(bar);
    expect(container.querySelector('.cx-back') !== null).toBe(back);
  });
});

const entry = (ficheiro: string, voz = false): ChapterEntry => ({
  ficheiro, id: `c${ficheiro}`, numero: ficheiro, titulo: `T${ficheiro}`, artigos: null, titulos: [], vivo: false, voz, margem: false,
});
const oneBook = (chapters: number): CatalogueModule => ({
  livros: [{ id: 'b28', titulo: 'B', original: '', autores: ['A'], traducao: '', licenca: null, atribuicao: null, credito: null, vivo: null,
    capitulos: Array.from({ length: chapters }, (_, i) => entry(String(i + 1).padStart(2, '0'))) } as BookRecord],
  capitulos: {},
  aprendido: {},
});

describe('the book screen', () => {
  const at = (livro: string) => ({ place: { screen: 'livro' as const, depth: 1, livro } });

  it('starts b28 at its featured chapter and offers to listen', async () => {
    const { shell, container } = await mount('book', at('b28'));
    expect(container.querySelector('h1')?.textContent).toBe('Álgebra passo a passo');
    expect(container.querySelector('.cx-library-sample')).not.toBeNull();
    expect(texts(container, '.cx-chapter-title')).toEqual(['Números com sinal', 'Equações simples', 'Problemas com equações', 'Figuras para explorar', 'Revisão: equações e problemas']);
    await click(button(container, 'Start reading'));
    await click(button(container, 'Listen to the book'));
    await click(button(container, 'See all the chapters'));
    expect(texts(container, '.cx-chapter-title')).toHaveLength(6);
    expect(button(container, 'See less')).toBeDefined();
    expect(shell.moves.map((move) => move.to)).toEqual([
      { screen: 'leitor', livro: 'b28', capitulo: '08' },
      { screen: 'leitor', livro: 'b28', capitulo: '08', ouvir: true },
    ]);
    // The proposition card has no screen yet; the ideas card opens the map at the book's idea.
    const cards = container.querySelectorAll<HTMLElement>('.cx-book-card');
    expect(cards).toHaveLength(1);
    await click(cards[0]);
    expect(shell.moves.at(-1)?.to).toEqual({ screen: 'mapa', ideia: 'fazer-o-mesmo-aos-dois-lados' });
  });

  it('goes on from the place and marks its chapter', async () => {
    place('b28', '08', 'viii.12.3', 5);
    const { shell, container } = await mount('book', at('b28'));
    expect(container.querySelector('.cx-chapter-reading')?.textContent).toBe('Reading · article 12 of 16');
    await click(button(container, 'Continue reading'));
    await click(container.querySelectorAll('.cx-chapter-row')[0]);
    expect(shell.moves.map((move) => move.to)).toEqual([
      { screen: 'leitor', livro: 'b28', capitulo: '08', bloco: 'viii.12.3' },
      { screen: 'leitor', livro: 'b28', capitulo: '01' },
    ]);
  });

  it.each([
    [5, false],
    [6, false],
    [6, true],
  ])('%i chapters, wide %s: "See all" only narrow past five', async (chapters, wide) => {
    setLibraryForTests('pt', oneBook(chapters));
    const { container } = await mount('book', { ...at('b28'), wide });
    expect(button(container, 'See all the chapters') !== undefined).toBe(!wide && chapters > 5);
    expect(container.querySelectorAll('.cx-chapter-row')).toHaveLength(wide ? chapters : 5);
  });

  it('has no "Listen" in the English edition', async () => {
    setLibraryForTests('en', { ...oneBook(2), livros: [{ ...oneBook(2).livros[0], capitulos: [entry('01', true)] }] });
    const { container } = await mount('book', at('b28'));
    expect(button(container, 'Start reading')).toBeDefined();
    expect(button(container, 'Listen to the book')).toBeUndefined();
    expect(container.querySelector('.cx-book-translation')).toBeNull();
  });

  it('shows the licence card of an open book and nothing for an unknown one', async () => {
    const { container } = await mount('book', at('b59'));
    expect(container.querySelector('.cx-book-licence h2')?.textContent).toBe("This book's licence");
    expect(container.querySelectorAll('.cx-book-licence p')).toHaveLength(2);
    mounted!.unmount();
    const unknown = await mount('book', at('b99'));
    expect(unknown.container.textContent).toBe('');
  });
});
