import { describe, expect, it } from 'vitest';
import { readPlace, type PlaceCatalogue } from './place';

const catalogue: PlaceCatalogue = {
  lessonsOf: (topic) => (topic === 'equations' ? ['moving-terms'] : undefined),
  practiceExercises: (slip) => ({ 'moved-keeps-sign': 3, 'trig-swapped': 2 })[slip] ?? 0,
};

const HOME = { screen: 'home', depth: 0 };

describe('readPlace', () => {
  it.each([
    ['nothing', undefined, HOME],
    ['not an object', 'page', HOME],
    ['an array', ['page'], HOME],
    ['depth rounded down', { screen: 'notebook', depth: 2.7 }, { screen: 'notebook', depth: 2 }],
    ['negative depth', { screen: 'notebook', depth: -3 }, { screen: 'notebook', depth: 0 }],
    ['depth as text', { screen: 'notebook', depth: '4' }, { screen: 'notebook', depth: 0 }],
    ['page without notebookId', { screen: 'page', depth: 3, filter: 'all' }, HOME],
    [
      'page keeps a valid filter and a known list topic',
      { screen: 'page', depth: 1, notebookId: 'n1', filter: 'faults', listTheme: 'equations' },
      { screen: 'page', depth: 1, notebookId: 'n1', filter: 'faults', listTheme: 'equations' },
    ],
    [
      'page drops an unknown filter and topic',
      { screen: 'page', depth: 1, notebookId: 'n1', filter: 'wrong', listTheme: 'optics' },
      { screen: 'page', depth: 1, notebookId: 'n1' },
    ],
    ['photo', { screen: 'photo', notebookId: 'n1', extra: 1 }, { screen: 'photo', depth: 0, notebookId: 'n1' }],
    ['step without line', { screen: 'step', notebookId: 'n1', exercise: 0 }, HOME],
    [
      'write keeps way only when "hand"',
      { screen: 'write', way: 'keys', notebookId: 7 },
      { screen: 'write', depth: 0 },
    ],
    [
      'write by hand with a practice exercise',
      { screen: 'write', way: 'hand', notebookId: 'n1', practice: { slip: 's', exercise: 'e1' } },
      { screen: 'write', depth: 0, way: 'hand', notebookId: 'n1', practice: { slip: 's', exercise: 'e1' } },
    ],
    [
      'write drops a practice without a text exercise',
      { screen: 'write', practice: { slip: 's', exercise: 1 } },
      { screen: 'write', depth: 0 },
    ],
    [
      'write lesson as a topic text',
      { screen: 'write', lesson: 'equations' },
      { screen: 'write', depth: 0, lesson: { theme: 'equations', part: 'discover' } },
    ],
    [
      'write lesson keeps only a lesson the topic has',
      { screen: 'write', lesson: { theme: 'equations', lesson: 'moving-terms', part: 'other' } },
      { screen: 'write', depth: 0, lesson: { theme: 'equations', lesson: 'moving-terms', part: 'discover' } },
    ],
    [
      'write lesson unknown to the topic',
      { screen: 'write', lesson: { theme: 'equations', lesson: 'nope' } },
      { screen: 'write', depth: 0, lesson: { theme: 'equations', part: 'discover' } },
    ],
    ['write lesson of an unknown topic', { screen: 'write', lesson: 'optics' }, { screen: 'write', depth: 0 }],
    [
      'fromPage exactly true',
      { screen: 'explanation', notebookId: 'n1', exercise: 0, line: 2, fromPage: true },
      { screen: 'explanation', depth: 0, notebookId: 'n1', exercise: 0, line: 2, fromPage: true },
    ],
    [
      'fromPage truthy but not true',
      { screen: 'explanation', notebookId: 'n1', exercise: 0, line: 2, fromPage: 'true' },
      { screen: 'explanation', depth: 0, notebookId: 'n1', exercise: 0, line: 2, fromPage: false },
    ],
    [
      'practice from a page',
      { screen: 'practice', depth: 1, slip: 'moved-keeps-sign', from: 'page' },
      { screen: 'practice', depth: 1, slip: 'moved-keeps-sign', from: 'page' },
    ],
    [
      'practice from anywhere else is from the list',
      { screen: 'practice', slip: 'moved-keeps-sign', from: 'home' },
      { screen: 'practice', depth: 0, slip: 'moved-keeps-sign', from: 'list' },
    ],
    ['practice of a slip with two exercises', { screen: 'practice', depth: 1, slip: 'trig-swapped' }, HOME],
    ['practice of an unknown slip', { screen: 'practice', depth: 1, slip: 'x' }, HOME],
    ['me opening the copy sheet', { screen: 'me', depth: 1, copy: true }, { screen: 'me', depth: 1, copy: true }],
    ['me with copy truthy but not true', { screen: 'me', depth: 1, copy: 'true' }, { screen: 'me', depth: 1 }],
    ['restore keeps no fields', { screen: 'restore', depth: 2, id: 'x' }, { screen: 'restore', depth: 2 }],
    ['talk cuts where it came from to 120 characters', { screen: 'talk', depth: 1, from: 'x'.repeat(500) }, { screen: 'talk', depth: 1, from: 'x'.repeat(120) }],
    ['talk drops an empty or non-text from', { screen: 'talk', depth: 1, from: 7 }, { screen: 'talk', depth: 1 }],
    [
      'help keeps its texts and drops the rest',
      { screen: 'help', depth: 1, subject: 'comecar', article: 3, query: 'luz' },
      { screen: 'help', depth: 1, subject: 'comecar', query: 'luz' },
    ],
    ['the live session, without fields of its own', { screen: 'live', depth: 2, tab: 't1' }, { screen: 'live', depth: 2 }],
    ['the library', { screen: 'biblioteca', depth: 1, livro: 'b28' }, { screen: 'biblioteca', depth: 1 }],
    ['a book', { screen: 'livro', depth: 1, livro: 'b24a' }, { screen: 'livro', depth: 1, livro: 'b24a' }],
    ['a book id that is none', { screen: 'diario', depth: 1, livro: 'book' }, HOME],
    [
      'the reader, its block kept and a listen that is not true dropped',
      { screen: 'leitor', depth: 3, livro: 'b28', capitulo: '17m', bloco: 'viii.1', ouvir: 'yes' },
      { screen: 'leitor', depth: 3, livro: 'b28', capitulo: '17m', bloco: 'viii.1' },
    ],
    ['the reader at a chapter file that is none', { screen: 'leitor', depth: 3, livro: 'b28', capitulo: '../x' }, HOME],
    ['an idea', { screen: 'ideia', depth: 2, ideia: 'as-nocoes-comuns' }, { screen: 'ideia', depth: 2, ideia: 'as-nocoes-comuns' }],
    ['an idea id that is none', { screen: 'ideia', depth: 2, ideia: 'Não' }, HOME],
    ['the map, its idea dropped when it is none', { screen: 'mapa', depth: 1, ideia: 7 }, { screen: 'mapa', depth: 1 }],
    ['a lesson', { screen: 'licao', depth: 2, licao: 'algebra/pelos-problemas/01-a-balanca' }, { screen: 'licao', depth: 2, licao: 'algebra/pelos-problemas/01-a-balanca' }],
    ['a lesson key that is none', { screen: 'licao', depth: 2, licao: 'algebra/../01-a' }, HOME],
    ['an unknown screen', { screen: 'nowhere', depth: 2 }, HOME],
    ['an inherited name', { screen: 'toString', depth: 2 }, HOME],
  ])('%s', (_name, state, place) => {
    expect(readPlace(state, catalogue)).toEqual(place);
  });

  // The learning screens name a course or a topic the content has; a rule
  // the topic lacks is dropped.
  it.each([
    ['a known course', { screen: 'learn', depth: 1, domain: 'algebra' }, { screen: 'learn', depth: 1, domain: 'algebra' }],
    ['a course that is none', { screen: 'learn', depth: 1, domain: 'optics' }, { screen: 'learn', depth: 1 }],
    ['a topic and its rule', { screen: 'steps', depth: 2, theme: 'equations', lesson: 'moving-terms' }, { screen: 'steps', depth: 2, theme: 'equations', lesson: 'moving-terms' }],
    ['a rule the topic lacks', { screen: 'theme', depth: 1, theme: 'equations', lesson: 'roots' }, { screen: 'theme', depth: 1, theme: 'equations' }],
    ['a topic that is none', { screen: 'exercise', depth: 1, theme: 'optics' }, HOME],
    ['the proposition at a book id that is none', { screen: 'tres-livros', depth: 1, livro: 'x' }, { screen: 'tres-livros', depth: 1 }],
  ])('%s', (_name, state, place) => {
    expect(readPlace(state, catalogue)).toEqual(place);
  });
});
