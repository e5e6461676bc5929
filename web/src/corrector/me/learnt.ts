// What a restored copy has learned, joined into what this device holds. The
// copy's values are outside input: only the four learning keys are read, each
// a JSON text checked for its shape, and entries of another shape are dropped.
// Joining only adds: nothing already stored here is replaced or removed.
import { KEYS, readLocal, writeLocalValue } from '../../storage/disk';

type LearntKey = typeof KEYS.practicePages | typeof KEYS.lessonPages | typeof KEYS.lessonsSeen | typeof KEYS.paths;

export const LEARNT_KEYS: readonly LearntKey[] = [KEYS.practicePages, KEYS.lessonPages, KEYS.lessonsSeen, KEYS.paths];

type Fields = Record<string, unknown>;

interface PracticeChoice {
  slip: string;
  exercise: string;
}

interface LessonChoice {
  theme: string;
  lesson?: string;
}

interface PathPlace {
  theme: string;
  lesson: string;
}

interface PathState {
  asked: Record<string, true>;
  chosen: Record<string, string>;
  last?: string;
  places: Record<string, Record<string, PathPlace>>;
}

// The copy's learning, each part empty when its key is missing or malformed.
export interface Learnt {
  practicePages: Record<string, PracticeChoice>;
  lessonPages: Record<string, LessonChoice>;
  lessonsSeen: Record<string, number>;
  paths: PathState;
}

const isRecord = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === 'string';

// Sets an own entry even for a key such as "__proto__", which plain
// assignment would take as the object's prototype.
function put(target: Record<string, unknown>, key: string, value: unknown): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}

function parsed(text: unknown): Fields | null {
  if (!isText(text)) return null;
  try {
    const value: unknown = JSON.parse(text);
    return isRecord(value) ? value : null;
  } catch {
    return null;
  }
}

function entriesOf<T>(value: Fields | null, read: (entry: unknown) => T | null): Record<string, T> {
  const result: Record<string, T> = {};
  for (const [key, entry] of Object.entries(value ?? {})) {
    const kept = read(entry);
    if (kept !== null) put(result, key, kept);
  }
  return result;
}

const practiceChoice = (value: unknown): PracticeChoice | null =>
  isRecord(value) && isText(value.slip) && isText(value.exercise) ? { slip: value.slip, exercise: value.exercise } : null;

// A plain text is the older form of a lesson choice: the topic alone.
function lessonChoice(value: unknown): LessonChoice | null {
  if (isText(value)) return { theme: value };
  if (!isRecord(value) || !isText(value.theme)) return null;
  return isText(value.lesson) ? { theme: value.theme, lesson: value.lesson } : { theme: value.theme };
}

const lessonCount = (value: unknown): number | null =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : null;

const pathPlace = (value: unknown): PathPlace | null =>
  isRecord(value) && isText(value.theme) && isText(value.lesson) ? { theme: value.theme, lesson: value.lesson } : null;

function pathState(value: Fields | null): PathState {
  const state: PathState = {
    asked: entriesOf(isRecord(value?.asked) ? value.asked : null, (entry) => (entry === true ? (true as const) : null)),
    chosen: entriesOf(isRecord(value?.chosen) ? value.chosen : null, (entry) => (isText(entry) ? entry : null)),
    places: entriesOf(isRecord(value?.places) ? value.places : null, (course) =>
      isRecord(course) ? entriesOf(course, pathPlace) : null,
    ),
  };
  if (isText(value?.last)) state.last = value.last;
  return state;
}

export function readLearnt(value: unknown): Learnt {
  const fields = isRecord(value) ? value : {};
  const part = (key: LearntKey) => (Object.hasOwn(fields, key) ? parsed(fields[key]) : null);
  return {
    practicePages: entriesOf(part(KEYS.practicePages), practiceChoice),
    lessonPages: entriesOf(part(KEYS.lessonPages), lessonChoice),
    lessonsSeen: entriesOf(part(KEYS.lessonsSeen), lessonCount),
    paths: pathState(part(KEYS.paths)),
  };
}

export interface JoinedLearning {
  // The texts to store, only for the keys that changed.
  writes: Partial<Record<LearntKey, string>>;
  // Lessons of the pages that came in (topic and lesson) not already met here.
  lessonsCounted: number;
}

const lessonName = (choice: LessonChoice) => `${choice.theme}\n${choice.lesson ?? ''}`;

// `local` holds this device's stored texts (null when a key is unset);
// stored entries are kept exactly as they are, whatever their shape.
export function joinLearnt(
  local: Partial<Record<LearntKey, string | null>>,
  learnt: Learnt,
  enteredIds: readonly string[],
): JoinedLearning {
  const writes: JoinedLearning['writes'] = {};
  const stored = (key: LearntKey) => ({ ...(parsed(local[key]) ?? {}) });
  const store = (key: LearntKey, value: Fields) => {
    writes[key] = JSON.stringify(value);
  };

  const addForEntered = (key: LearntKey, fromCopy: Record<string, unknown>) => {
    const here = stored(key);
    let added = false;
    for (const id of enteredIds) {
      if (Object.hasOwn(fromCopy, id) && !Object.hasOwn(here, id)) {
        put(here, id, fromCopy[id]);
        added = true;
      }
    }
    if (added) store(key, here);
  };

  const lessonsHere = new Set(Object.values(entriesOf(parsed(local[KEYS.lessonPages] ?? null), lessonChoice)).map(lessonName));
  const lessonsIn = new Set(
    enteredIds.filter((id) => Object.hasOwn(learnt.lessonPages, id)).map((id) => lessonName(learnt.lessonPages[id])),
  );
  const lessonsCounted = [...lessonsIn].filter((name) => !lessonsHere.has(name)).length;

  addForEntered(KEYS.practicePages, learnt.practicePages);
  addForEntered(KEYS.lessonPages, learnt.lessonPages);

  const seen = stored(KEYS.lessonsSeen);
  let seenChanged = false;
  for (const [theme, count] of Object.entries(learnt.lessonsSeen)) {
    const here = Object.hasOwn(seen, theme) ? lessonCount(seen[theme]) : null;
    if (here === null || count > here) {
      put(seen, theme, count);
      seenChanged = true;
    }
  }
  if (seenChanged) store(KEYS.lessonsSeen, seen);

  const paths = stored(KEYS.paths);
  let pathsChanged = false;
  const part = (name: string): Fields => {
    if (!Object.hasOwn(paths, name) || !isRecord(paths[name])) put(paths, name, {});
    else put(paths, name, { ...(paths[name] as Fields) });
    return paths[name] as Fields;
  };
  const addMissing = (target: Fields, key: string, value: unknown) => {
    if (Object.hasOwn(target, key)) return;
    put(target, key, value);
    pathsChanged = true;
  };
  const { asked, chosen, last, places } = learnt.paths;
  if (Object.keys(asked).length > 0) {
    const here = part('asked');
    for (const course of Object.keys(asked)) {
      if (here[course] !== true) {
        put(here, course, true);
        pathsChanged = true;
      }
    }
  }
  if (Object.keys(chosen).length > 0) {
    const here = part('chosen');
    for (const [course, path] of Object.entries(chosen)) addMissing(here, course, path);
  }
  if (last !== undefined && !isText(paths.last)) {
    put(paths, 'last', last);
    pathsChanged = true;
  }
  if (Object.keys(places).length > 0) {
    const here = part('places');
    for (const [course, byPath] of Object.entries(places)) {
      const courseHere = isRecord(here[course]) ? { ...(here[course] as Fields) } : {};
      let added = false;
      for (const [path, place] of Object.entries(byPath)) {
        if (Object.hasOwn(courseHere, path)) continue;
        put(courseHere, path, place);
        added = true;
      }
      if (added) {
        put(here, course, courseHere);
        pathsChanged = true;
      }
    }
  }
  if (pathsChanged) store(KEYS.paths, paths);

  return { writes, lessonsCounted };
}

// Joins a restored copy's `learnt` into the stored values (through the
// writer that also copies them to the account); answers the lessons counted.
export function joinLearntIntoStorage(learnt: unknown, enteredIds: readonly string[]): number {
  const local = Object.fromEntries(LEARNT_KEYS.map((key) => [key, readLocal(key)]));
  const joined = joinLearnt(local, readLearnt(learnt), enteredIds);
  for (const [key, text] of Object.entries(joined.writes)) writeLocalValue(key, text);
  return joined.lessonsCounted;
}
