import { describe, expect, it } from 'vitest';
import { lessonOf, nextLessonKey } from './library';
import type { LessonLibrary, LessonPath } from './model';

const lesson = (id: string) => ({ id, titulo: id, blocos: [] });
const path: LessonPath = {
  curso: 'algebra',
  caminho: 'pelos-problemas',
  livro: 'Kelvra',
  obra: '',
  capitulos: [
    { titulo: 'Um', licoes: ['01-a', '02-b'] },
    { titulo: 'Dois', licoes: ['03-c', '04-listed-only'] },
  ],
  licoes: { '01-a': lesson('01-a'), '02-b': lesson('02-b'), '03-c': lesson('03-c') },
};
const library: LessonLibrary = { caminhos: [path], verbetes: [] };

describe('a lesson in its path', () => {
  it.each([
    ['algebra/pelos-problemas/01-a', { chapter: 0, number: 1, total: 4 }, 'algebra/pelos-problemas/02-b'],
    ['algebra/pelos-problemas/02-b', { chapter: 0, number: 2, total: 4 }, 'algebra/pelos-problemas/03-c'],
    ['algebra/pelos-problemas/03-c', { chapter: 1, number: 3, total: 4 }, null],
  ])('%s', (key, place, next) => {
    expect(lessonOf(key, library)).toMatchObject(place);
    expect(nextLessonKey(key, library)).toBe(next);
  });

  it.each(['algebra/pelos-problemas/09-z', 'algebra/na-pratica/01-a', 'algebra/pelos-problemas', 'algebra/pelos-problemas/01-a/x', 'algebra/pelos-problemas/toString'])(
    'finds nothing at %s',
    (key) => {
      expect(lessonOf(key, library)).toBeNull();
      expect(nextLessonKey(key, library)).toBeNull();
    },
  );
});
