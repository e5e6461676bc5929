import { describe, expect, it } from 'vitest';
import { defaultBookState } from '../reader/book-state';
import type { BookRecord, ChapterRecord } from '../library/model';
import { blockSection, bookPlace, bookQuestionContext, sentenceQuestion, SECTION_MAX_CHARACTERS } from './book-questions';

const book: BookRecord = { id: 'b28', titulo: 'Elementary Algebra', original: '', autores: ['A. Author', 'B. Author'], traducao: '', licenca: null, atribuicao: null, credito: null, capitulos: [], vivo: null };

const chapter = (paras: string[]): ChapterRecord => ({
  livro: 'b28',
  ficheiro: '08',
  id: 'viii',
  titulo: 'Equations',
  blocos: [
    { id: 'viii.0', tipo: 'heading', texto: 'Before' },
    { id: 'viii.0.1', tipo: 'para', texto: 'Not this one.' },
    { id: 'viii.1', tipo: 'heading', texto: 'Equations' },
    ...paras.map((texto, at) => ({ id: `viii.1.${at + 1}`, tipo: 'para' as const, texto })),
    { id: 'viii.2', tipo: 'heading', texto: 'After' },
  ],
  margem: {},
  exemplos: [],
  referencias: [],
});

describe('questions to the book', () => {
  it('sends the block quoted and cut, the section, the place and the conversation', () => {
    const long = 'w'.repeat(250);
    const one = chapter(['An equation says two sides are equal.', long]);
    const state = { ...defaultBookState(), respostas: [{ id: 'a', em: 1, aberta: true, capitulo: '08', bloco: 'viii.1.2', tipo: 'frase' as const, pergunta: 'Before?', resumo: '', dados: { resposta: 'Yes.' } }] };
    const context = bookQuestionContext({ book, chapter: one, block: one.blocos[4], state }, ' Why? ');
    expect(context.pergunta).toBe(`«${'w'.repeat(200)}…» Why?`);
    expect(context.caminho).toMatchObject({ caminho: 'The reading of Elementary Algebra', livro: 'Elementary Algebra, A. Author, B. Author', antes: [] });
    expect(context.licao).toEqual({ id: 'b28/08', titulo: 'Equations', texto: `Equations\n\nAn equation says two sides are equal.\n\n${long}` });
    expect(context.sobre).toEqual({ tipo: 'licao', numero: 'viii.1.2', linha: null, feito: null });
    expect(context.conversa).toEqual([{ pergunta: 'Before?', resposta: 'Yes.' }]);
    expect(bookPlace('b28', one, 'viii.1.2')).toBe('livro:b28/08#viii.1.2');
    expect([...sentenceQuestion(one.blocos[4], 'q'.repeat(700))]).toHaveLength(600);
  });

  it('cuts a long section around the block, alternately before and after', () => {
    const part = 'p'.repeat(3_000);
    const long = chapter([`${part}1`, `${part}2`, `${part}3`, `${part}4`, `${part}5`, `${part}6`]);
    const text = blockSection(long, 'viii.1.4');
    expect(text.length).toBeLessThanOrEqual(SECTION_MAX_CHARACTERS);
    expect(text.split('\n\n').map((one) => one.slice(-1))).toEqual(['3', '4', '5']);
  });

  it('asks about a figure with the question alone', () => {
    const one = chapter(['A figure.']);
    const context = bookQuestionContext({ book, chapter: one, block: one.blocos[3], state: defaultBookState(), figura: { desenho: 'd' } }, 'What moves?');
    expect(context.pergunta).toBe('What moves?');
    expect(context.sobre).toMatchObject({ tipo: 'figura', numero: 'viii.1.1', figura: { desenho: 'd' } });
  });
});
