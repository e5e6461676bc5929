import { describe, expect, it } from 'vitest';
import type { Block, ChapterEntry } from '../library/model';
import { contentsLinks, gatherTable, looksLikeNumber, normalise, overlap } from './tables';

const row = (id: string, texto: string): Block => ({ id, tipo: 'table', texto });

describe('tables', () => {
  it('splits header rows from body rows at the separator row', () => {
    const table = gatherTable([row('a', '| x | y |'), row('b', '|:---|---:|'), row('c', '| 1 | 2 |'), row('d', '| 3 | 4 |')]);
    expect(table.head).toEqual([['x', 'y']]);
    expect(table.body).toEqual([['1', '2'], ['3', '4']]);
    expect(gatherTable([row('a', '| -- | x |')]).head).toEqual([]);
  });

  it.each([
    ['12', true],
    ['-3,5 %', true],
    ['−1 000.25', true],
    ['\\{1, 2\\}', true],
    ['$12$', true],
    ['x + 1', false],
    ['Sum', false],
    ['%', false],
  ])('"%s" looks like a number: %s', (cell, expected) => expect(looksLikeNumber(cell)).toBe(expected));

  it('normalises and counts overlapping long words', () => {
    expect(normalise('  «Das  Frações»: (I) ')).toBe('das frações i');
    expect(overlap('Reducing fractions', 'Reduction of a fraction')).toBe(1);
    expect(overlap('Adding fractions', 'Subtracting fractions')).toBe(0.5);
    expect(overlap('a b c', 'a b c')).toBe(0);
  });

  const chapters: ChapterEntry[] = [
    {
      ficheiro: '07',
      id: 'vii',
      numero: 'VII',
      titulo: 'Highest common factor',
      artigos: ['1', '2'],
      titulos: [['vii.1', '1', 'The factor common to two numbers.']],
      vivo: false,
      voz: false,
      margem: false,
    },
    {
      ficheiro: '08',
      id: 'viii',
      numero: 'VIII',
      titulo: 'Fractions',
      artigos: ['1', '6'],
      titulos: [
        ['viii.1', '1', 'Definitions of fractions.'],
        ['viii.2', '2', 'Reduction of fractions to lowest terms.'],
        ['viii.3', '3', 'Multiplication of fractions.'],
        ['viii.4', '4', 'Division of fractions.'],
        ['viii.5', '5', 'Fractions of fractions.'],
        ['viii.6', '6', 'Complex fractions.'],
      ],
      vivo: true,
      voz: false,
      margem: false,
    },
  ];

  it('links contents rows by overlap in order, then by equality anywhere in the book', () => {
    const links = contentsLinks(
      [
        'Definitions',
        'Reduction to lowest terms',
        'Complex fractions',
        'Division',
        'Highest common factor',
        'The factor common to two numbers',
        'Nothing like it',
      ],
      'Contents of Chapter VIII: Fractions',
      chapters,
    );
    expect(links).toEqual([
      { capitulo: '08', bloco: 'viii.1' },
      { capitulo: '08', bloco: 'viii.2' },
      // Four titles past "Reduction" is as far as the search looks.
      { capitulo: '08', bloco: 'viii.6' },
      // Behind the last match: not found in order, and not equal to any sentence.
      null,
      { capitulo: '07' },
      { capitulo: '07', bloco: 'vii.1' },
      null,
    ]);
  });
});
