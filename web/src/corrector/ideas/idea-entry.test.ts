import { describe, expect, it } from 'vitest';
import { englishEntry } from '../../texts/corrector/ideas';
import { entryOfIdea } from './idea-entry';
import type { Idea } from './model';

const IDEA: Idea = {
  id: 'same-both-sides',
  nome: 'Doing the same to both sides',
  mantem: 'the solutions of the equation',
  curso: 'algebra',
  tema: 'equacoes',
  temaNome: 'Equations',
  texto: 'From $x + 3 = 7$ take 3.',
  vive: [
    { livro: 'b28', bloco: 'viii.12.1' },
    { livro: 'b28', bloco: 'viii.12.4' },
    { livro: 'b44', bloco: 'def.2.1' },
    { cena: 'a-balanca' },
    { cena: 'gone' },
    { licao: 'equacoes/fazer-o-mesmo' },
    { licao: 'equacoes/outra' },
  ],
  espera: [],
  lugar: { x: 0, y: 0 },
  ligacoes: ['notions', 'notions', 'signs'].map((id) => ({
    tipo: 'é a mesma ideia' as const,
    outra: { id, nome: id, curso: 'geometria', grau: 1, lugar: { x: 0, y: 0 } },
    frase: '',
    mostra: [],
    porque: '',
  })),
};

describe('an idea as an entry', () => {
  it('is titled, summed up and placed from the idea, each place title once', () => {
    const entry = entryOfIdea(IDEA, {
      courseTitle: (course) => ({ algebra: 'Algebra' })[course] ?? course,
      sceneTitle: (scene) => (scene === 'a-balanca' ? 'The Balance' : null),
      bookLabel: (book, block) => (book === 'b28' ? `M. Quintela, art. ${block.split('.')[1]}` : 'R. Amaral'),
      w: englishEntry,
    });
    expect(entry).toMatchObject({
      id: 'ideia:same-both-sides',
      titulo: 'Doing the same to both sides',
      tipo: 'ideia',
      datas: 'Algebra',
      resumo: [{ n: 1, partes: [{ t: 'What this move keeps: the solutions of the equation.' }] }],
      texto: 'From $x + 3 = 7$ take 3.',
      ver_tambem: ['ideia:notions', 'ideia:signs'],
    });
    expect(entry.lugares!.map((place) => place.titulo)).toEqual([
      'M. Quintela, art. 12',
      'R. Amaral',
      'See it move: the balance',
      'Algebra · Learn step by step: Equations',
      'This idea across the courses',
    ]);
    expect(entryOfIdea({ ...IDEA, mantem: null }, { courseTitle: String, sceneTitle: () => null, bookLabel: String, w: englishEntry }).resumo).toEqual([]);
  });
});
