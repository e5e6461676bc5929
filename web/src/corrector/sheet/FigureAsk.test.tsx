import { afterEach, beforeEach, expect, it } from 'vitest';
import { bookState, defaultBookState, forgetBookStatesForTests } from '../reader/book-state';
import { scriptedCommands } from '../testing/scripted-commands';
import { click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import type { BookRecord, ChapterRecord } from '../library/model';
import { FigureAsk } from './FigureAsk';

const book: BookRecord = { id: 'b28', titulo: 'Algebra', original: '', autores: [], traducao: '', licenca: null, atribuicao: null, credito: null, capitulos: [], vivo: null };
const chapter: ChapterRecord = {
  livro: 'b28',
  ficheiro: '08',
  id: 'viii',
  titulo: 'Lines',
  blocos: [{ id: 'viii.1', tipo: 'figure', texto: 'A line.' }],
  margem: {},
  exemplos: [],
  referencias: [],
};
const figure = { como: 'Drag the point.', legenda: 'A line', desenho: 'a line through (0, 1)', agora: 'the point at x = 2' };

let screen: MountedScreen | null = null;
beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
});
afterEach(() => {
  screen?.unmount();
  screen = null;
});

it('sends a prepared question with the figure as it stands and keeps the answer', async () => {
  const commands = scriptedCommands({ account_lesson_ask: { ok: true, resposta: 'It rises by $2$.', request: 4 } });
  screen = await mountScreen(
    () => <FigureAsk book={book} chapter={chapter} block={chapter.blocos[0]} figure={figure} state={defaultBookState()} onClose={() => {}} />,
    { screen: 'home', depth: 0 },
    commands,
  );
  await click(document.body.querySelector<HTMLElement>('[data-prepared="With numbers"]')!);
  await settle();
  const [sent] = commands.callsOf('account_lesson_ask') as { contexto: { pergunta: string; sobre: unknown }; lugar: string }[];
  expect(sent.lugar).toBe('livro:b28/08#viii.1');
  expect(sent.contexto.pergunta).toBe('With numbers');
  expect(sent.contexto.sobre).toEqual({ tipo: 'figura', numero: 'viii.1', linha: null, feito: null, figura: figure });
  expect(bookState('b28').respostas[0]).toMatchObject({ tipo: 'figura', pergunta: 'With numbers', dados: { resposta: 'It rises by $2$.', pedido: 4 } });
});
