import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bookLook, bookTitle, chapterFileOfBlock, editionOfLocale, loadCatalogue, loadChapter, setLibraryForTests } from './catalogue';
import { articleOfBlock, chaptersWindow, currentChapterIndex, latestPlace, placeDescription, placeProgress } from './places';
import { BOOK_LOOKS, type BookLook } from './book-look';
import { livros as enBooks } from '../../content/library/en/catalogue';
import { livros as ptBooks } from '../../content/library/pt/catalogue';
import { chapterLoaders } from '../../content/library/chapters';
import type { BookRecord, CatalogueModule, ChapterEntry, ChapterRecord } from './model';

const entry = (ficheiro: string, more: Partial<ChapterEntry> = {}): ChapterEntry => ({
  ficheiro, id: ficheiro, numero: null, titulo: `T${ficheiro}`, artigos: null, titulos: [], vivo: false, voz: false, margem: false, ...more,
});
const book = (id: string, capitulos: ChapterEntry[] = [entry('01')]): BookRecord => ({
  id, titulo: `Title ${id}`, original: '', autores: [], traducao: '', licenca: null, atribuicao: null, credito: null, capitulos, vivo: null,
});

describe('the edition', () => {
  it.each([
    ['en-GB', 'en'],
    ['en-US', 'en'],
    ['pt-BR', 'pt'],
    ['fr-FR', 'pt'],
  ])('%s reads the %s edition', (locale, chosen) => {
    expect(editionOfLocale(locale)).toBe(chosen);
  });
});

describe("a book's edition line", () => {
  const NUMBERS: Record<string, number> = { one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, um: 1, dois: 2, três: 3, quatro: 4, cinco: 5, seis: 6 };
  const counted = /\b(\p{L}+) (?:chapters|capítulos)\b/u;
  it.each([
    ['pt', ptBooks, (look: BookLook) => look.edition],
    ['en', enBooks, (look: BookLook) => look.en.edition],
  ] as const)('of the %s edition counts the chapters the book lists', (_edition, books, line) => {
    let checked = 0;
    for (const listed of books) {
      const look = BOOK_LOOKS[listed.id];
      const said = look ? counted.exec(line(look)) : null;
      if (!said) continue;
      checked += 1;
      // the answers are named apart from the chapters
      const chapters = listed.capitulos.filter((chapter) => chapter.ficheiro !== 'respostas').length;
      expect(NUMBERS[said[1]], `${listed.id}: ${line(look)}`).toBe(chapters);
    }
    expect(checked).toBeGreaterThan(0);
  });
});

describe('the reading place', () => {
  const books = [book('b1'), book('b2'), book('b3')];

  it('is the latest; equal times keep the earlier book of the catalogue', () => {
    const at = (em: number) => ({ capitulo: '01', bloco: 'x.1', em });
    expect(latestPlace(books, { b2: at(5), b3: at(5), b1: at(4) })?.book.id).toBe('b2');
    expect(latestPlace(books, { b1: at(4), b3: at(6) })?.book.id).toBe('b3');
    expect(latestPlace(books, {})).toBeNull();
  });

  it.each<[string, string, [string, string] | null, number, string]>([
    ['an article of the chapter', 'ii.12.3', ['1', '13'], 92, 'Chapter II, Forces · article 12 of 13'],
    ['a block without an article', 'ii.obs-2.4', ['1', '13'], 0, 'Chapter II, Forces'],
    ['a chapter without articles', 'ii.12.3', null, 0, 'Chapter II, Forces'],
    ['an article past the last', 'ii.20a.1', ['1', '13'], 100, 'Chapter II, Forces · article 20a of 13'],
  ])('with %s', (_name, bloco, artigos, percent, description) => {
    const chapter = entry('02', { numero: 'II', titulo: 'Forces', artigos });
    expect(Math.round(placeProgress(chapter, bloco) * 100)).toBe(percent);
    expect(placeDescription(chapter, bloco, { chapter: 'Chapter', article: 'article', of: 'of' })).toBe(description);
  });

  it('reads a block id article and the chapter without a number', () => {
    expect(['ii.12.3', 'i.3a', 'i.10.1', 'i.obs-2.4', 'i', 'viii.0.2'].map(articleOfBlock)).toEqual(['12', '3a', '10', null, null, null]);
    expect(placeDescription(entry('r'), 'r.1.1', { chapter: 'Chapter', article: 'article', of: 'of' })).toBe('Tr');
  });

  it('lists five chapters from two before the current one, unless all are shown', () => {
    const b = { ...book('b1', ['01', '02', '03', '04', '05', '06'].map((f) => entry(f, { vivo: f === '04' }))), vivo: '04' };
    expect(currentChapterIndex(b, undefined)).toBe(3);
    expect(currentChapterIndex(b, { capitulo: '06', bloco: '06.1', em: 1 })).toBe(5);
    expect(currentChapterIndex(b, { capitulo: 'gone', bloco: 'g.1', em: 1 })).toBe(3);
    expect(chaptersWindow(6, 3, false)).toEqual([1, 6]);
    expect(chaptersWindow(6, 0, false)).toEqual([0, 5]);
    expect(chaptersWindow(6, 5, true)).toEqual([0, 6]);
  });
});

describe('the catalogue', () => {
  beforeEach(() => setLibraryForTests('pt'));

  it('loads one edition once and finds the chapter of a block', async () => {
    const first = loadCatalogue();
    const { livros } = await first;
    expect(livros.map((b) => b.id)).toEqual(['b28', 'b44', 'b30', 'b33', 'b59']);
    expect(livros.every((b) => Object.hasOwn(BOOK_LOOKS, b.id))).toBe(true);
    expect(chapterFileOfBlock('b28', 'viii.12.3')).toBe('08');
    expect(chapterFileOfBlock('b28', 'nada.1')).toBeUndefined();
  });

  it('merges the chapter with its voice file and keeps every load, failures too', async () => {
    const chapter: ChapterRecord = { livro: 'b1', ficheiro: '01', id: '01', titulo: 'T', blocos: [], margem: {}, exemplos: [], referencias: [] };
    const loader = vi.fn(async () => chapter);
    const module: CatalogueModule = { livros: [book('b1')], capitulos: { 'b1/01': loader }, aprendido: {} };
    setLibraryForTests('pt', module);
    const loads = [loadChapter('b1', '01'), loadChapter('b1', '01')];
    expect(loads[0]).toBe(loads[1]);
    await expect(loads[0]).resolves.toBe(chapter);
    expect(loader).toHaveBeenCalledTimes(1);
    const missing = loadChapter('b1', '99');
    await expect(missing).rejects.toThrow('no chapter b1/99');
    expect(loadChapter('b1', '99')).toBe(missing);
  });

  it('loads the sample chapters of both editions', async () => {
    const eight = await loadChapter('b28', '08');
    expect(eight.id).toBe('viii');
    expect(new Set(eight.blocos.map((b) => b.tipo)).size).toBe(12);
    setLibraryForTests('en');
    const { livros } = await loadCatalogue();
    for (const b of livros) await expect(loadChapter(b.id, b.capitulos[0].ficheiro)).resolves.toMatchObject({ livro: b.id });
    // The English edition lists only the chapters it has: b28's first is Portuguese only.
    expect(livros.find((b) => b.id === 'b28')!.capitulos.some((c) => c.ficheiro === '01')).toBe(false);
  });

  it('gives the English presentation in the English edition', () => {
    const b33 = book('b33');
    expect(bookLook('b33')?.caption).toBe('Tomás Pires e Inês Lobo, 2026');
    expect(bookTitle('b33', b33)).toBe('Um curso breve de geometria');
    expect(bookTitle('b99', b33)).toBe('Title b33');
    setLibraryForTests('en');
    expect(bookLook('b33')).toMatchObject({ caption: 'Tomás Pires and Inês Lobo, 2026', signature: 'T. Pires and I. Lobo' });
    expect(bookLook('b28')?.signature).toBe('M. Quintela');
    expect(bookTitle('b33', b33)).toBe('Title b33');
    expect(bookLook('b99')).toBeUndefined();
  });
});

describe('the chapter loaders of an edition', () => {
  it('merge a chapter with its voice file and leave out a listed chapter without a file', async () => {
    const record = { livro: 'b1', ficheiro: '01', blocos: [] };
    const voice = { partes: { 'i.1': [[0, 4]] }, vozes: { eve: {} } };
    const loaders = chapterLoaders(
      [book('b1', [entry('01'), entry('02'), entry('03')])],
      { './b1/01.json': async () => record, './b1/02.json': async () => record },
      { './b1/01.voz.json': async () => voice },
    );
    expect(Object.keys(loaders)).toEqual(['b1/01', 'b1/02']);
    expect(await loaders['b1/01']()).toEqual({ ...record, ...voice });
    expect(await loaders['b1/02']()).toEqual(record);
  });
});
