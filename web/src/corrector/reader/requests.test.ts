// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { add_answer, add_request, discover, set_answer_open, set_author_view, set_place, set_request_on, set_request_reach } from './book-actions';
import { book_state, forget_book_states_for_tests } from './book-state';
import { request_for_block, type BlockAt } from './requests';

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

const applying = (where: BlockAt) => request_for_block(book_state(BOOK), where)?.modo ?? null;

beforeEach(() => {
  localStorage.clear();
  forget_book_states_for_tests();
});

describe('the request that applies to a block', () => {
  it('reaches from its block on in its chapter and all of the later chapters', () => {
    const request = add_request(BOOK, { capitulo: '02', bloco: 'x.40', ci: 2, bi: 40, modo: 'mais-curta' });
    set_request_reach(BOOK, request.id, 'adiante');
    expect(book_state(BOOK).alcance).toBe('adiante');
    expect([at(2, 39), at(2, 40), at(2, 41), at(3, 0), at(1, 90)].map(applying)).toEqual([null, 'mais-curta', 'mais-curta', 'mais-curta', null]);
  });

  it('takes the later of two that apply, and the earlier once the later is off', () => {
    const first = add_request(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'mais-curta' });
    const second = add_request(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'porque' });
    expect(first.id).not.toBe(second.id);
    expect(applying(at(2, 5))).toBe('porque');
    set_request_on(BOOK, second.id, false);
    expect(applying(at(2, 5))).toBe('mais-curta');
    // "Only here": another block of the chapter is left alone.
    expect(applying(at(2, 6))).toBe(null);
  });

  it('applies a mode only where it suits the block, and nothing in the authors\' view', () => {
    const request = add_request(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'a-fundo' });
    set_request_reach(BOOK, request.id, 'todo');
    expect(applying(at(1, 1))).toBe(null);
    add_request(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'todos-os-passos' });
    set_request_reach(BOOK, book_state(BOOK).pedidos[1].id, 'todo');
    expect(applying(at(2, 5, { opensExample: true }))).toBe('todos-os-passos');
    expect(applying(at(2, 5))).toBe(null);
    set_author_view(BOOK, true);
    expect(applying(at(2, 5, { opensExample: true }))).toBe(null);
    // Asking again brings the changes back.
    add_request(BOOK, { capitulo: '02', bloco: 'x.5', ci: 2, bi: 5, modo: 'porque' });
    expect(book_state(BOOK).autor).toBe(false);
    expect(book_state(BOOK).pedidos[2].alcance).toBe('todo');
  });
});

describe('book actions', () => {
  it('stores the place only when it moves to another block', () => {
    set_place(BOOK, '08', 'viii.1', 1000);
    set_place(BOOK, '08', 'viii.1', 2000);
    expect(book_state(BOOK).lugar).toEqual({ capitulo: '08', bloco: 'viii.1', em: 1000 });
    set_place(BOOK, '08', 'viii.2', 3000);
    forget_book_states_for_tests();
    expect(book_state(BOOK).lugar).toEqual({ capitulo: '08', bloco: 'viii.2', em: 3000 });
  });

  it('adds answers open and closes them, and keeps an opened range once', () => {
    const answer = add_answer(BOOK, { capitulo: '08', bloco: 'viii.2', tipo: 'e-se', pergunta: 'What if…?', dados: { exemplo: 'viii.2', linha: 0 } });
    expect(answer).toMatchObject({ aberta: true, resumo: '' });
    set_answer_open(BOOK, answer.id, false);
    discover(BOOK, 'viii.2');
    discover(BOOK, 'viii.2');
    forget_book_states_for_tests();
    expect(book_state(BOOK).respostas[0].aberta).toBe(false);
    expect(book_state(BOOK).descobertos).toEqual(['viii.2']);
  });
});
