import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { BookRecord, ChapterRecord, MarginEntry } from '../library/model';
import type { Idea } from '../ideas/model';
import { IDEA_ENTRY_PREFIX, connectEntryPanel, entryPanelState, registerEntries, resetEntryPanelForTests } from '../ideas/entry-panel';
import { setMapForTests } from '../ideas/map';
import { setLessonLibraryForTests } from '../lessons/library';
import { scriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { forgetBookStatesForTests } from './book-state';
import { setLibraryForTests } from './neighbours';
import Reader from './Reader';

const book: BookRecord = {
  id: 'b28',
  titulo: 'Elementary Algebra',
  original: '',
  autores: ['A. Author'],
  traducao: '',
  licenca: null,
  atribuicao: null,
  credito: null,
  vivo: 'viii',
  capitulos: [{ ficheiro: '08', id: 'viii', numero: 'VIII', titulo: 'Equations', artigos: ['1', '2'], titulos: [], vivo: true, voz: false, margem: true }],
};

const PATH_LESSON = 'algebra/pelos-problemas/01-a-balanca';
const TOPIC = 'equacoes-mudar-de-membro';

const idea = (links: number): Idea => ({
  id: 'same',
  nome: 'The same to both sides',
  mantem: null,
  curso: 'algebra',
  tema: null,
  temaNome: null,
  texto: 'Do the same.',
  vive: [],
  espera: [],
  lugar: { x: 0, y: 0 },
  ligacoes: Array.from({ length: links }, (_, at) => ({
    tipo: 'é a mesma ideia' as const,
    outra: { id: `other-${at}`, nome: 'Other', curso: 'geometria', grau: 1, lugar: { x: 0, y: 0 } },
    frase: '',
    mostra: [],
    porque: '',
  })),
});

function chapterWith(margem: Record<string, MarginEntry>, extra: ChapterRecord['blocos'] = []): ChapterRecord {
  return {
    livro: 'b28',
    ficheiro: '08',
    id: 'viii',
    titulo: 'Equations',
    blocos: [
      { id: 'viii.0', tipo: 'title', texto: 'Capítulo VIII. Equations' },
      { id: 'viii.1.1', tipo: 'para', texto: 'An equation is a **balance** in equilibrium.' },
      ...extra,
    ],
    margem,
    exemplos: [],
    referencias: [],
  };
}

let screen: MountedScreen | null = null;

async function open(chapter: ChapterRecord, { links = 2, wide = false } = {}) {
  setLibraryForTests('en', { livros: [book], capitulos: { 'b28/08': async () => chapter }, aprendido: {} });
  setMapForTests({ resumo: {} as never, ideias: { same: async () => idea(links) }, mosaicos: {}, busca: async () => [] });
  screen = await mountScreen(Reader, { screen: 'leitor', depth: 1, livro: 'b28', capitulo: '08' }, scriptedCommands(), { wide });
  await settle();
  return screen;
}

const ribbons = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>('.rd-ribbon')].map((ribbon) => ribbon.textContent);

beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
  resetEntryPanelForTests();
  connectEntryPanel({ hold: null, ideaEntry: (one) => ({ id: `${IDEA_ENTRY_PREFIX}${one.id}`, titulo: one.nome, tipo: 'ideia' }) });
  registerEntries([{ id: 'balanca-de-pratos', titulo: 'The two-pan balance', tipo: 'objeto' }]);
  setLessonLibraryForTests({
    caminhos: [
      {
        curso: 'algebra',
        caminho: 'pelos-problemas',
        livro: '',
        obra: '',
        capitulos: [{ titulo: 'One', licoes: ['01-a-balanca'] }],
        licoes: { '01-a-balanca': { id: '01-a-balanca', titulo: 'The balance', blocos: [] } },
      },
    ],
    verbetes: [],
  });
});

afterEach(() => {
  screen?.unmount();
  screen = null;
  setMapForTests(null);
  setLessonLibraryForTests(null);
});

describe('the ribbons under a block', () => {
  it.each<[string, MarginEntry, number, string[]]>([
    ['an idea with its connections', { ideias: ['same'] }, 3, ['This idea in other places · 3']],
    ['an idea without connections', { ideias: ['same'] }, 0, ['This idea in other places']],
    ['an idea the map lacks', { ideias: ['unknown'] }, 2, []],
    ['lessons, when there are no notes', { aprender: [PATH_LESSON, TOPIC] }, 0, ['Learn this step by step', 'Learn this step by step']],
    ['no lessons beside notes', { notas: [{ texto: 'A note.' }], aprender: [PATH_LESSON] }, 0, []],
  ])('%s', async (_name, entry, links, shown) => {
    const { container } = await open(chapterWith({ 'viii.1.1': entry }), { links });
    expect(ribbons(container)).toEqual(shown);
  });

  it('open the idea in the entry panel', async () => {
    const { container } = await open(chapterWith({ 'viii.1.1': { ideias: ['same'] } }));
    await click(container.querySelector<HTMLElement>('[data-idea-ribbon="same"]')!);
    await settle();
    expect(entryPanelState().id).toBe('ideia:same');
  });

  it.each<[string, object | undefined]>([
    [PATH_LESSON, { screen: 'licao', licao: PATH_LESSON }],
    [TOPIC, { screen: 'theme', theme: TOPIC }],
    [`${TOPIC}/mudar-de-membro`, { screen: 'theme', theme: TOPIC, lesson: 'mudar-de-membro' }],
    ['not-a-topic', undefined],
  ])('lead the lesson key %s to its place', async (key, to) => {
    const { container, moves } = await open(chapterWith({ 'viii.1.1': { aprender: [key] } }));
    await click(container.querySelector<HTMLElement>(`[data-lesson-ribbon="${key}"]`)!);
    await settle();
    expect(moves.at(-1)?.to).toEqual(to);
  });

  it('stand in the margin panel in the wide layout, with the way to the lessons beside notes', async () => {
    const { container } = await open(chapterWith({ 'viii.1.1': { notas: [{ texto: 'A note.' }], ideias: ['same'], aprender: [PATH_LESSON] } }), { wide: true });
    expect(container.querySelector('.rd-column-text [data-idea-ribbon]')).toBeNull();
    const margin = container.querySelector<HTMLElement>('.rd-margin [data-entry="viii.1.1"]')!;
    expect(margin.querySelector('[data-idea-ribbon="same"]')).not.toBeNull();
    expect(margin.querySelector('[data-lesson-link]')!.textContent).toBe('Learn this step by step ›');
  });

  it('include the three-books ribbon under the proposition', async () => {
    const { container, moves } = await open(chapterWith({}, [{ id: 'i-27-34.prop32', tipo: 'para', texto: 'The angles of a triangle.' }]));
    expect(container.querySelectorAll('[data-three-books]')).toHaveLength(1);
    await click(container.querySelector<HTMLElement>('[data-three-books="i-27-34.prop32"]')!);
    expect(moves.at(-1)?.to).toEqual({ screen: 'tres-livros', livro: 'b28' });
  });
});

describe('the connections aside', () => {
  it.each<[string, MarginEntry, boolean]>([
    ['holds the ribbons of its section', { ideias: ['same'] }, true],
    ['is not drawn when its section has no ideas or scenes', { aprender: [TOPIC] }, false],
  ])('%s', async (_name, entry, drawn) => {
    const aside = { id: 'viii.1.9', tipo: 'para' as const, texto: 'This comes back in geometry.', aparte: 'ligacoes' };
    const { container } = await open(chapterWith({ 'viii.1.1': entry }, [aside]));
    const box = container.querySelector<HTMLElement>('[data-aside="ligacoes"]');
    expect(box !== null).toBe(drawn);
    if (box) expect(box.textContent).toBe('In Kelvra, about thisThis idea in other places · 2');
  });
});

describe('the text', () => {
  it('links entry words to the entry panel, and the note popup to the lessons', async () => {
    const { container } = await open(
      chapterWith({ 'viii.1.1': { notas: [{ palavras: 'equilibrium', texto: 'Both pans weigh the same.' }], aprender: [PATH_LESSON], verbetes: [{ palavras: 'balance', id: 'balanca-de-pratos' }] } }),
    );
    const word = container.querySelector<HTMLElement>('[data-entry-word="balanca-de-pratos"]')!;
    expect(word.textContent).toBe('balance');
    expect(word.querySelector('strong')).not.toBeNull();
    await click(word);
    await settle();
    expect(entryPanelState().id).toBe('balanca-de-pratos');
    // Pressing the word opens no request sheet.
    expect(document.body.textContent).not.toContain('What do you want from this sentence?');

    await click(container.querySelector<HTMLElement>('[data-note-marker]')!);
    const popup = container.querySelector<HTMLElement>('.rd-note-popup')!;
    await click(buttonNamed(popup, 'Learn this step by step ›'));
    await settle();
    expect(screen!.moves.at(-1)?.to).toEqual({ screen: 'licao', licao: PATH_LESSON });
  });

  it.each<[string, string[], string]>([
    ['one author entry', ['Marta Quintela'], 'The author'],
    ['several author entries', ['Marta Quintela', 'Rui Lobo'], 'Marta Quintela and Rui Lobo'],
  ])('starts the first chapter with %s', async (_name, titles, line) => {
    registerEntries(titles.map((titulo, at) => ({ id: `author-${at}`, titulo, tipo: 'autor' as const, livros: ['b28'] })));
    const { container } = await open(chapterWith({}));
    const links = container.querySelector<HTMLElement>('[data-author-entries]')!;
    expect(links.textContent).toBe(line);
    await click(links.querySelector<HTMLElement>('button')!);
    await settle();
    expect(entryPanelState().id).toBe('author-0');
  });
});
