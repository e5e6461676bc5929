// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import { EMPTY_PATH_STATE, choosePath, readPathState, rememberLessonPlace, rememberTopicPlace } from './path-state';

beforeEach(() => localStorage.clear());

describe('the path state', () => {
  it.each([
    ['not an object', '[1, 2]', EMPTY_PATH_STATE],
    ['not JSON', '{chosen', EMPTY_PATH_STATE],
    [
      'fields of the wrong kind dropped one by one',
      JSON.stringify({ chosen: { algebra: 'na-pratica', geometria: 3 }, asked: { algebra: true, logica: 'yes' }, last: 7, places: { algebra: { 'na-pratica': { theme: 't' } } } }),
      { chosen: { algebra: 'na-pratica' }, asked: { algebra: true }, last: null, places: { algebra: {} } },
    ],
  ])('reads a stored value %s', (_name, stored, state) => {
    localStorage.setItem(KEYS.paths, stored);
    expect(readPathState()).toEqual(state);
  });

  it('keeps each path its place, and reads a value cleared elsewhere afresh', () => {
    rememberTopicPlace('algebra', 'na-pratica', 'equacoes', 'mudar-de-membro');
    rememberLessonPlace('algebra', 'pelos-problemas', 'a-balanca');
    expect(JSON.parse(localStorage.getItem(KEYS.paths)!)).toEqual({
      chosen: {},
      asked: {},
      last: 'algebra',
      places: { algebra: { 'na-pratica': { theme: 'equacoes', lesson: 'mudar-de-membro' }, 'pelos-problemas': { theme: '', lesson: 'a-balanca' } } },
    });
    localStorage.removeItem(KEYS.paths);
    choosePath('algebra', 'pelos-problemas');
    expect(JSON.parse(localStorage.getItem(KEYS.paths)!)).toEqual({ ...EMPTY_PATH_STATE, chosen: { algebra: 'pelos-problemas' } });
  });
});
