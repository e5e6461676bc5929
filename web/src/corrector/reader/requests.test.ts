// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { addAnswer, addRequest, discover, setAnswerOpen, setAuthorView, setPlace, setRequestOn, setRequestReach } from './book-actions';
import { bookState, forgetBookStatesForTests } from './book-state';
import { requestForBlock, type BlockAt } from './requests';

const BOOK = 'b28';
const rewrites = { modos: { 'mais-curta': 'Short.', porque: 'Because.' } };

const at = (ci: number, bi: number, more: Partial<BlockAt> = {}): BlockAt => ({
  capitulo: `0${ci}`,
  ci,
  bloco: `x.${bi}`,
  bi,
  opensExample: false,
  entry: rewrites,
  ...more,
});

const applying = (where: BlockAt) => requestForBlock(bookState(BOOK), where)?.modo ?? null;

beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
});

describe('the request that applies to a block', () => {
  it('reaches from its block on in its chapter and all of the later chapters', () => {
    const request = addRequest(BOOK, { capitulo: '02', bloco: 'x.40', ci: 2, bi: 40, modo: 'mais-curta' });
    setRequestReach(BOOK, request.id, 'adiante');
    expect(bookState(BOOK).alcance).toBe('adiante');
    expect([at(2, 39), at(2, 40), at(2, 41), at(3, 0), at(1, 90)].map(applying)).toEqual([null, 'mais-curta', 'mais-curta', 'mais-curta', null]);
  });

  it('takes the later of two that apply, and the earlier once the later is off', () => {
    const first = addRequest(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'mais-curta' });
    const second = addRequest(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'porque' });
    expect(first.id).not.toBe(second.id);
    expect(applying(at(2, 5))).toBe('porque');
    setRequestOn(BOOK, second.id, false);
    expect(applying(at(2, 5))).toBe('mais-curta');
    // "Only here": another block of the chapter is left alone.
    expect(applying(at(2, 6))).toBe(null);
  });

  it('applies a mode only where it suits the block, and nothing in the authors\' view', () => {
    const request = addRequest(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'a-fundo' });
    setRequestReach(BOOK, request.id, 'todo');
    expect(applying(at(1, 1))).toBe(null);
    addRequest(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'todos-os-passos' });
    setRequestReach(BOOK, bookState(BOOK).pedidos[1].id, 'todo');
    expect(applying(at(2, 5, { opensExample: true }))).toBe('todos-os-passos');
    expect(applying(at(2, 5))).toBe(null);
    setAuthorView(BOOK, true);
    expect(applying(at(2, 5, { opensExample: true }))).toBe(null);
    // Asking again brings the changes back.
    addRequest(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'porque' });
    expect(bookState(BOOK).autor).toBe(false);
    expect(bookState(BOOK).pedidos[2].alcance).toBe('todo');
  });
});

describe('book actions', () => {
  it('stores the place only when it moves to another block', () => {
    setPlace(BOOK, '08', 'viii.1', 1000);
    setPlace(BOOK, '08', 'viii.1', 2000);
    expect(bookState(BOOK).lugar).toEqual({ capitulo: '08', bloco: 'viii.1', em: 1000 });
    setPlace(BOOK, '08', 'viii.2', 3000);
    forgetBookStatesForTests();
    expect(bookState(BOOK).lugar).toEqual({ capitulo: '08', bloco: 'viii.2', em: 3000 });
  });

  it('adds answers open and closes them, and keeps an opened range once', () => {
    const answer = addAnswer(BOOK, { capitulo: '08', bloco: 'viii.2', tipo: 'e-se', pergunta: 'What if…?', dados: { exemplo: 'viii.2', linha: 0 } });
    expect(answer).toMatchObject({ aberta: true, resumo: '' });
    setAnswerOpen(BOOK, answer.id, false);
    discover(BOOK, 'viii.2');
    discover(BOOK, 'viii.2');
    forgetBookStatesForTests();
    expect(bookState(BOOK).respostas[0].aberta).toBe(false);
    expect(bookState(BOOK).descobertos).toEqual(['viii.2']);
  });
});
