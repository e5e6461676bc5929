// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { joinLearnt, joinLearntIntoStorage, readLearnt } from './learnt';

const PRACTICE = 'kelvra-practice-pages';
const LESSONS = 'kelvra-lesson-pages';
const SEEN = 'kelvra-lessons-seen';
const PATHS = 'kelvra-paths';

const texts = (values: Record<string, unknown>) =>
  Object.fromEntries(Object.entries(values).map(([key, value]) => [key, JSON.stringify(value)]));
const written = (writes: Record<string, string | undefined>) =>
  Object.fromEntries(Object.entries(writes).map(([key, text]) => [key, JSON.parse(text!)]));

afterEach(() => localStorage.clear());

describe('joining what a restored copy learned', () => {
  const copy = texts({
    [PRACTICE]: { n1: { slip: 's1', exercise: 'e1' }, n2: { slip: 's2', exercise: 'e2' }, old: { slip: 's9', exercise: 'e9' } },
    [LESSONS]: { n1: { theme: 'equations', lesson: 'moving' }, n2: 'fractions', n3: { theme: 'equations', lesson: 'moving' } },
    [SEEN]: { equations: 5, fractions: 1, powers: 2 },
    [PATHS]: {
      asked: { algebra: true, geometry: true },
      chosen: { algebra: 'by-problem', geometry: 'by-idea' },
      last: 'geometry',
      places: { algebra: { 'by-problem': { theme: 'equations', lesson: 'moving' }, 'by-idea': { theme: '', lesson: 'w1' } } },
    },
  });

  it('adds only what is missing here, for the pages that came in', () => {
    const local = texts({
      [PRACTICE]: { n2: { slip: 'mine', exercise: 'mine' }, kept: 'any shape stays' },
      [LESSONS]: { here: { theme: 'equations', lesson: 'moving' } },
      [SEEN]: { equations: 3, fractions: 4 },
      [PATHS]: { chosen: { algebra: 'by-idea' }, last: 'algebra', places: { algebra: { 'by-problem': { theme: 't', lesson: 'l' } } } },
    });
    const joined = joinLearnt(local, readLearnt(copy), ['n1', 'n2', 'n3']);
    expect(written(joined.writes)).toEqual({
      [PRACTICE]: { n2: { slip: 'mine', exercise: 'mine' }, kept: 'any shape stays', n1: { slip: 's1', exercise: 'e1' } },
      [LESSONS]: {
        here: { theme: 'equations', lesson: 'moving' },
        n1: { theme: 'equations', lesson: 'moving' },
        n2: { theme: 'fractions' },
        n3: { theme: 'equations', lesson: 'moving' },
      },
      [SEEN]: { equations: 5, fractions: 4, powers: 2 },
      [PATHS]: {
        chosen: { algebra: 'by-idea', geometry: 'by-idea' },
        last: 'algebra',
        places: { algebra: { 'by-problem': { theme: 't', lesson: 'l' }, 'by-idea': { theme: '', lesson: 'w1' } } },
        asked: { algebra: true, geometry: true },
      },
    });
    // "equations/moving" was already met here; only the fractions lesson is new.
    expect(joined.lessonsCounted).toBe(1);
  });

  it('changes nothing when everything is already here', () => {
    const local = texts({
      [PRACTICE]: { n1: { slip: 'x', exercise: 'y' } },
      [SEEN]: { equations: 9 },
      [PATHS]: { asked: { algebra: true }, chosen: { algebra: 'p' }, last: 'a', places: { algebra: { p: { theme: 't', lesson: 'l' } } } },
    });
    const fromCopy = texts({
      [PRACTICE]: { n1: { slip: 's1', exercise: 'e1' }, other: { slip: 's', exercise: 'e' } },
      [SEEN]: { equations: 2 },
      [PATHS]: { asked: { algebra: true }, chosen: { algebra: 'q' }, last: 'b', places: { algebra: { p: { theme: 'u', lesson: 'm' } } } },
    });
    expect(joinLearnt(local, readLearnt(fromCopy), ['n1'])).toEqual({ writes: {}, lessonsCounted: 0 });
  });

  it.each([
    ['not an object', 'learnt'],
    ['an array', [texts({ [SEEN]: { a: 1 } })]],
    ['values that are objects, not texts', { [SEEN]: { a: 1 }, [PRACTICE]: { n1: { slip: 's', exercise: 'e' } } }],
    ['texts that are not JSON', { [SEEN]: '{a: 1', [PATHS]: 'nope' }],
    ['JSON that is not an object', { [SEEN]: '[1,2]', [LESSONS]: '"n1"' }],
    [
      'entries of the wrong shape',
      texts({
        [PRACTICE]: { n1: { slip: 's' }, n2: 'x' },
        [LESSONS]: { n1: { lesson: 'l' }, n2: 7 },
        [SEEN]: { a: -1, b: 1.5, c: '3', d: null },
        [PATHS]: { asked: { a: 'yes' }, chosen: { a: 3 }, last: 4, places: { a: { p: { theme: 1, lesson: 'l' } }, b: 'x' } },
      }),
    ],
    ['keys outside the four', { 'kelvra-voz': '"rex"', 'kelvra-notices': '[]' }],
  ])('a malformed learnt (%s) joins nothing', (_name, learnt) => {
    localStorage.setItem(SEEN, JSON.stringify({ kept: 1 }));
    expect(joinLearntIntoStorage(learnt, ['n1', 'n2'])).toBe(0);
    expect({ ...localStorage }).toEqual({ [SEEN]: JSON.stringify({ kept: 1 }) });
  });

  it('a copy cannot reach an object prototype through its keys', () => {
    const learnt = { [SEEN]: '{"__proto__": 7, "constructor": 2}', [PATHS]: '{"asked": {"__proto__": true}}' };
    joinLearntIntoStorage(learnt, []);
    expect(JSON.parse(localStorage.getItem(SEEN)!)).toEqual({ ['__proto__']: 7, constructor: 2 });
    expect(localStorage.getItem(PATHS)).toBe('{"asked":{"__proto__":true}}');
    expect(({} as Record<string, unknown>).asked).toBeUndefined();
  });

  it('stores the joined values where the screens read them', () => {
    localStorage.setItem(PRACTICE, JSON.stringify({ mine: { slip: 'a', exercise: 'b' } }));
    expect(joinLearntIntoStorage(copy, ['n2'])).toBe(1);
    expect(JSON.parse(localStorage.getItem(PRACTICE)!)).toEqual({
      mine: { slip: 'a', exercise: 'b' },
      n2: { slip: 's2', exercise: 'e2' },
    });
    expect(JSON.parse(localStorage.getItem(LESSONS)!)).toEqual({ n2: { theme: 'fractions' } });
  });
});
