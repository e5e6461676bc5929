import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { BookRecord } from '../library/model';
import { scriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, type MountedScreen } from '../testing/mount-screen';
import { addAnswer, addRequest, setAnswerOpen, setRequestOn, setRequestReach } from './book-actions';
import { bookState, forgetBookStatesForTests } from './book-state';
import { setLibraryForTests } from './neighbours';
import Diary from './Diary';

const book: BookRecord = {
  id: 'b28',
  titulo: 'Elementary Algebra',
  original: '',
  autores: [],
  traducao: '',
  licenca: null,
  atribuicao: null,
  credito: null,
  vivo: 'viii',
  capitulos: [{ ficheiro: '08', id: 'viii', numero: 'VIII', titulo: 'Fractions', artigos: ['1', '20'], titulos: [], vivo: true, voz: false, margem: true }],
};

let screen: MountedScreen | null = null;

beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
  setLibraryForTests('en', { livros: [book], capitulos: {}, aprendido: {} });
});

afterEach(() => {
  screen?.unmount();
  screen = null;
});

describe('reading diary', () => {
  it('says so when nothing was asked', async () => {
    screen = await mountScreen(Diary, { screen: 'diario', depth: 1, livro: 'b28' }, scriptedCommands());
    expect(screen.container.textContent).toContain('Elementary Algebra · Chapter VIII');
    expect(screen.container.textContent).toContain("You haven't asked anything in this book yet.");
  });

  it('switches lasting requests, holds them in the authors\' view, and leads back to a place', async () => {
    const request = addRequest('b28', { capitulo: '08', bloco: 'viii.12.3', ci: 0, bi: 40, modo: 'mais-curta' });
    setRequestReach('b28', request.id, 'adiante');
    setRequestOn('b28', request.id, false);
    const answer = addAnswer('b28', { capitulo: '08', bloco: 'viii.2', tipo: 'e-se', pergunta: 'What if…?', dados: {} });
    setAnswerOpen('b28', answer.id, false);
    screen = await mountScreen(Diary, { screen: 'diario', depth: 1, livro: 'b28' }, scriptedCommands());
    const { container } = screen;
    const row = container.querySelector<HTMLElement>(`[data-request="${request.id}"]`)!;
    expect(row.textContent).toContain('From here on, from article 12 on ▾');
    expect(container.querySelector(`[data-entry="${request.id}"]`)!.textContent).toContain('Article 12 · the sentence changed · from here on · off');

    await click(buttonNamed(container, 'See the book as the authors wrote it'));
    expect(row.querySelector<HTMLButtonElement>('[role="switch"]')!.disabled).toBe(true);
    await click(buttonNamed(container, 'Back to your changes'));

    await click(container.querySelector<HTMLElement>(`[data-entry="${answer.id}"]`)!);
    expect(bookState('b28').respostas[0].aberta).toBe(true);
    expect(screen.moves.at(-1)?.to).toEqual({ screen: 'leitor', livro: 'b28', capitulo: '08', bloco: 'viii.2' });
  });
});
