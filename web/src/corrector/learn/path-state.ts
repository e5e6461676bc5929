// Where the student is in each course: the path chosen, whether the path
// question was shown, the course last visited and the place kept in each
// path. Kept under `kelvra-paths` with the account's other values; every
// change is published to the screens that show it.
import { useSyncExternalStore } from 'react';
import { KEYS, readLocal, readLocalJson, writeLocalValue } from '../../storage/disk';

export interface PathPlace {
  // The topic and rule, or "" and the lesson id of a written path.
  theme: string;
  lesson: string;
}

export interface PathState {
  chosen: Record<string, string>;
  asked: Record<string, true>;
  last: string | null;
  places: Record<string, Record<string, PathPlace>>;
}

export const EMPTY_PATH_STATE: PathState = { chosen: {}, asked: {}, last: null, places: {} };

type Fields = Record<string, unknown>;
const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);

function textsOf(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string'));
}

function placesOf(value: unknown): PathState['places'] {
  if (!isObject(value)) return {};
  const places: PathState['places'] = {};
  for (const [course, paths] of Object.entries(value)) {
    if (!isObject(paths)) continue;
    const kept: Record<string, PathPlace> = {};
    for (const [path, place] of Object.entries(paths)) {
      if (isObject(place) && typeof place.theme === 'string' && typeof place.lesson === 'string') {
        kept[path] = { theme: place.theme, lesson: place.lesson };
      }
    }
    places[course] = kept;
  }
  return places;
}

// A stored value that is not an object counts as empty; fields that do not
// hold are dropped one by one.
export function parsePathState(value: unknown): PathState {
  if (!isObject(value)) return EMPTY_PATH_STATE;
  const asked = isObject(value.asked)
    ? Object.fromEntries(Object.entries(value.asked).filter(([, on]) => on === true).map(([course]) => [course, true as const]))
    : {};
  return {
    chosen: textsOf(value.chosen),
    asked,
    last: typeof value.last === 'string' ? value.last : null,
    places: placesOf(value.places),
  };
}

// The state as last parsed, with the stored text it came from: a value
// changed elsewhere (another account's values, "forget what I learnt") is
// read afresh rather than written over.
let parsed: { text: string | null; state: PathState } | null = null;
const listeners = new Set<() => void>();

export function readPathState(): PathState {
  const text = readLocal(KEYS.paths);
  if (parsed === null || parsed.text !== text) {
    parsed = { text, state: parsePathState(readLocalJson(KEYS.paths, isObject, {})) };
  }
  return parsed.state;
}

function publish(next: PathState): void {
  writeLocalValue(KEYS.paths, JSON.stringify(next));
  // A refused write keeps the change for this session.
  parsed = { text: readLocal(KEYS.paths), state: next };
  for (const listener of [...listeners]) listener();
}

export function subscribePathState(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function usePathState(): PathState {
  return useSyncExternalStore(subscribePathState, readPathState);
}

export function choosePath(course: string, pathId: string): void {
  const state = readPathState();
  if (state.chosen[course] === pathId) return;
  publish({ ...state, chosen: { ...state.chosen, [course]: pathId } });
}

export function markPathAsked(course: string): void {
  const state = readPathState();
  if (state.asked[course]) return;
  publish({ ...state, asked: { ...state.asked, [course]: true } });
}

export function rememberCourse(course: string): void {
  const state = readPathState();
  if (state.last === course) return;
  publish({ ...state, last: course });
}

function rememberPlace(course: string, pathId: string, place: PathPlace): void {
  const state = readPathState();
  const known = state.places[course]?.[pathId];
  if (state.last === course && known?.theme === place.theme && known.lesson === place.lesson) return;
  publish({
    ...state,
    last: course,
    places: { ...state.places, [course]: { ...state.places[course], [pathId]: place } },
  });
}

// A topic of a path opened at a rule: its course becomes the last visited.
export function rememberTopicPlace(course: string, pathId: string, theme: string, lesson: string): void {
  rememberPlace(course, pathId, { theme, lesson });
}

// A lesson of a written path opened.
export function rememberLessonPlace(course: string, pathId: string, lesson: string): void {
  rememberPlace(course, pathId, { theme: '', lesson });
}
