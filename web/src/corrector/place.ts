// What the corrector shows: the current place, as kept in the history, and
// the one way a stored or reported state is read back into a place.
//
// Every screen has a row in SCREENS; a state naming a screen without a row
// (or one whose row refuses it) reads as home. Screens arrive by adding their
// place shape to `Place` and their row to SCREENS.

import { isLearnDomain } from './learn/model';

export const PAGE_FILTERS = ['all', 'faults', 'clean', 'unread'] as const;
export type PageFilter = (typeof PAGE_FILTERS)[number];

// A slip is offered for practice only when it has at least this many exercises.
export const PRACTICE_EXERCISES_NEEDED = 3;

export interface HomePlace {
  screen: 'home';
  depth: number;
}

export interface NotebookPlace {
  screen: 'notebook';
  depth: number;
  theme?: string;
  filter?: PageFilter;
}

export interface PagePlace {
  screen: 'page';
  depth: number;
  notebookId: string;
  filter?: PageFilter;
  listTheme?: string;
}

export interface ReadingPlace {
  screen: 'reading' | 'photo';
  depth: number;
  notebookId: string;
}

export interface ExplanationPlace {
  screen: 'explanation';
  depth: number;
  notebookId: string;
  exercise: number;
  line: number;
  fromPage: boolean;
}

export interface LinePlace {
  screen: 'step' | 'line';
  depth: number;
  notebookId: string;
  exercise: number;
  line: number;
}

export interface PracticeExercise {
  slip: string;
  exercise: string;
}

export interface LessonDiscovery {
  theme: string;
  lesson?: string;
  part: 'discover';
}

export interface WritePlace {
  screen: 'write';
  depth: number;
  way?: 'hand';
  notebookId?: string;
  practice?: PracticeExercise;
  lesson?: LessonDiscovery;
}

export interface PracticePlace {
  screen: 'practice';
  depth: number;
  slip: string;
  from: 'page' | 'list';
}

export interface MePlace {
  screen: 'me';
  depth: number;
  // Opens the copy sheet at once.
  copy?: true;
}

export interface CopyPlace {
  screen: 'copied' | 'restore';
  depth: number;
}

export interface HelpPlace {
  screen: 'help';
  depth: number;
  subject?: string;
  article?: string;
  query?: string;
}

// Where a message to the team is written from is kept this short.
export const TALK_FROM_MAX_CHARACTERS = 120;

export interface TalkPlace {
  screen: 'talk';
  depth: number;
  // The article or place the student came from.
  from?: string;
}

export interface LivePlace {
  screen: 'live';
  depth: number;
}

export interface LibraryPlace {
  screen: 'biblioteca';
  depth: number;
}

export interface BookPlace {
  screen: 'livro' | 'diario';
  depth: number;
  livro: string;
}

export interface ReaderPlace {
  screen: 'leitor';
  depth: number;
  livro: string;
  capitulo: string;
  bloco?: string;
  ouvir?: true;
}

export interface ScenePlace {
  screen: 'scene';
  depth: number;
  // The scene's route id.
  scene: string;
}

export interface IdeaPlace {
  screen: 'ideia';
  depth: number;
  ideia: string;
}

export interface MapPlace {
  screen: 'mapa';
  depth: number;
  // The idea the map starts from.
  ideia?: string;
}

export interface LearnPlace {
  screen: 'learn';
  depth: number;
  domain?: string;
}

export interface TopicPlace {
  screen: 'theme' | 'discover' | 'steps' | 'exercise';
  depth: number;
  theme: string;
  lesson?: string;
}

export interface PropositionPlace {
  screen: 'tres-livros';
  depth: number;
  livro?: string;
}

export interface LessonPlace {
  screen: 'licao';
  depth: number;
  // The lesson key: course, path and lesson id joined by "/".
  licao: string;
}

export type Place =
  | HomePlace
  | IdeaPlace
  | MapPlace
  | LearnPlace
  | TopicPlace
  | PropositionPlace
  | ScenePlace
  | LessonPlace
  | LibraryPlace
  | BookPlace
  | ReaderPlace
  | LivePlace
  | HelpPlace
  | TalkPlace
  | MePlace
  | CopyPlace
  | NotebookPlace
  | PagePlace
  | ReadingPlace
  | ExplanationPlace
  | LinePlace
  | WritePlace
  | PracticePlace;

export type Screen = Place['screen'];

type WithoutDepth<T> = T extends unknown ? Omit<T, 'depth'> : never;
// Where a screen asks to go: the depth is the history's to give.
export type Destination = WithoutDepth<Place>;

// What the reading needs to know of the content shipped with the program:
// the topics with their lessons, and how many practice exercises a slip has.
export interface PlaceCatalogue {
  lessonsOf(topic: string): readonly string[] | undefined;
  practiceExercises(slip: string): number;
}

export const EMPTY_CATALOGUE: PlaceCatalogue = {
  lessonsOf: () => undefined,
  practiceExercises: () => 0,
};

type Fields = Record<string, unknown>;

interface ScreenRow {
  // The place the fields stand for, or null when they do not make one.
  read(fields: Fields, depth: number, catalogue: PlaceCatalogue): Place | null;
}

const HOME: HomePlace = { screen: 'home', depth: 0 };

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function isObject(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function filterOf(value: unknown): PageFilter | undefined {
  return (PAGE_FILTERS as readonly unknown[]).includes(value) ? (value as PageFilter) : undefined;
}

function topicOf(value: unknown, catalogue: PlaceCatalogue): string | undefined {
  return isText(value) && catalogue.lessonsOf(value) !== undefined ? value : undefined;
}

// Optional fields are left out rather than set to undefined, so a place read
// back from the history compares equal to the one that was stored.
function defined<T extends object>(place: T): T {
  for (const key of Object.keys(place) as (keyof T)[]) {
    if (place[key] === undefined) delete place[key];
  }
  return place;
}

function lessonOf(value: unknown, catalogue: PlaceCatalogue): LessonDiscovery | undefined {
  const theme = isObject(value) ? value.theme : value;
  const topic = topicOf(theme, catalogue);
  if (topic === undefined) return undefined;
  const wanted = isObject(value) ? value.lesson : undefined;
  const lesson = isText(wanted) && catalogue.lessonsOf(topic)!.includes(wanted) ? wanted : undefined;
  return defined({ theme: topic, lesson, part: 'discover' as const });
}

function practiceOf(value: unknown): PracticeExercise | undefined {
  if (!isObject(value) || !isText(value.slip) || !isText(value.exercise)) return undefined;
  return { slip: value.slip, exercise: value.exercise };
}

const BOOK_ID = /^b\d+[a-z]?$/;
const CHAPTER_FILE = /^[\w-]+$/;

const SCENE_ID = /^[a-z0-9]+(-[a-z0-9]+)*$/;
const IDEA_ID = /^[a-z0-9-]+$/;
const isIdeaId = (value: unknown): value is string => isText(value) && IDEA_ID.test(value);
const LESSON_KEY = /^[a-z0-9-]+\/[a-z0-9-]+\/\d{2}[a-z0-9-]*$/;

const isBookId = (value: unknown): value is string => isText(value) && BOOK_ID.test(value);

const onBook: ScreenRow['read'] = ({ screen, livro }, depth) =>
  isBookId(livro) && (screen === 'livro' || screen === 'diario') ? { screen, depth, livro } : null;

const onNotebookPage: ScreenRow['read'] = (fields, depth) => {
  const { screen, notebookId } = fields;
  if (!isText(notebookId) || (screen !== 'reading' && screen !== 'photo')) return null;
  return { screen, depth, notebookId };
};

const onLine: ScreenRow['read'] = (fields, depth) => {
  const { screen, notebookId, exercise, line } = fields;
  if (!isText(notebookId) || !isNumber(exercise) || !isNumber(line)) return null;
  if (screen !== 'step' && screen !== 'line') return null;
  return { screen, depth, notebookId, exercise, line };
};

const onTopic: ScreenRow['read'] = ({ screen, theme, lesson }, depth, catalogue) => {
  const topic = topicOf(theme, catalogue);
  if (topic === undefined) return null;
  if (screen !== 'theme' && screen !== 'discover' && screen !== 'steps' && screen !== 'exercise') return null;
  const kept = isText(lesson) && catalogue.lessonsOf(topic)!.includes(lesson) ? lesson : undefined;
  return defined<TopicPlace>({ screen, depth, theme: topic, lesson: kept });
};

export const SCREENS: Record<Screen, ScreenRow> = {
  home: { read: (_fields, depth) => ({ screen: 'home', depth }) },
  me: { read: ({ copy }, depth) => (copy === true ? { screen: 'me', depth, copy } : { screen: 'me', depth }) },
  copied: { read: (_fields, depth) => ({ screen: 'copied', depth }) },
  restore: { read: (_fields, depth) => ({ screen: 'restore', depth }) },
  notebook: {
    read: (fields, depth, catalogue) =>
      defined({
        screen: 'notebook' as const,
        depth,
        theme: topicOf(fields.theme, catalogue),
        filter: filterOf(fields.filter),
      }),
  },
  page: {
    read: (fields, depth, catalogue) =>
      isText(fields.notebookId)
        ? defined({
            screen: 'page' as const,
            depth,
            notebookId: fields.notebookId,
            filter: filterOf(fields.filter),
            listTheme: topicOf(fields.listTheme, catalogue),
          })
        : null,
  },
  reading: { read: onNotebookPage },
  photo: { read: onNotebookPage },
  explanation: {
    read: ({ notebookId, exercise, line, fromPage }, depth) =>
      isText(notebookId) && isNumber(exercise) && isNumber(line)
        ? { screen: 'explanation', depth, notebookId, exercise, line, fromPage: fromPage === true }
        : null,
  },
  step: { read: onLine },
  line: { read: onLine },
  write: {
    read: (fields, depth, catalogue) =>
      defined({
        screen: 'write' as const,
        depth,
        way: fields.way === 'hand' ? ('hand' as const) : undefined,
        notebookId: isText(fields.notebookId) ? fields.notebookId : undefined,
        practice: practiceOf(fields.practice),
        lesson: lessonOf(fields.lesson, catalogue),
      }),
  },
  help: {
    read: ({ subject, article, query }, depth) =>
      defined({
        screen: 'help' as const,
        depth,
        subject: isText(subject) ? subject : undefined,
        article: isText(article) ? article : undefined,
        query: isText(query) ? query : undefined,
      }),
  },
  live: { read: (_fields, depth) => ({ screen: 'live', depth }) },
  biblioteca: { read: (_fields, depth) => ({ screen: 'biblioteca', depth }) },
  livro: { read: onBook },
  diario: { read: onBook },
  leitor: {
    read: ({ livro, capitulo, bloco, ouvir }, depth) =>
      isBookId(livro) && isText(capitulo) && CHAPTER_FILE.test(capitulo)
        ? defined({
            screen: 'leitor' as const,
            depth,
            livro,
            capitulo,
            bloco: isText(bloco) ? bloco : undefined,
            ouvir: ouvir === true ? (true as const) : undefined,
          })
        : null,
  },
  ideia: { read: ({ ideia }, depth) => (isIdeaId(ideia) ? { screen: 'ideia', depth, ideia } : null) },
  mapa: { read: ({ ideia }, depth) => (isIdeaId(ideia) ? { screen: 'mapa', depth, ideia } : { screen: 'mapa', depth }) },
  learn: {
    read: ({ domain }, depth) =>
      isLearnDomain(domain) ? { screen: 'learn', depth, domain } : { screen: 'learn', depth },
  },
  theme: { read: onTopic },
  discover: { read: onTopic },
  steps: { read: onTopic },
  exercise: { read: onTopic },
  'tres-livros': {
    read: ({ livro }, depth) => (isBookId(livro) ? { screen: 'tres-livros', depth, livro } : { screen: 'tres-livros', depth }),
  },
  scene: { read: ({ scene }, depth) => (isText(scene) && SCENE_ID.test(scene) ? { screen: 'scene', depth, scene } : null) },
  licao: { read: ({ licao }, depth) => (isText(licao) && LESSON_KEY.test(licao) ? { screen: 'licao', depth, licao } : null) },
  talk: {
    read: ({ from }, depth) =>
      isText(from) && from !== ''
        ? { screen: 'talk', depth, from: from.slice(0, TALK_FROM_MAX_CHARACTERS) }
        : { screen: 'talk', depth },
  },
  practice: {
    read: ({ slip, from }, depth, catalogue) =>
      isText(slip) && catalogue.practiceExercises(slip) >= PRACTICE_EXERCISES_NEEDED
        ? { screen: 'practice', depth, slip, from: from === 'page' ? 'page' : 'list' }
        : null,
  },
};

function depthOf(value: unknown): number {
  return isNumber(value) && value > 0 ? Math.floor(value) : 0;
}

// Reads a history state (anything at all) into a place: unknown or malformed
// states lead home, and fields that do not hold are dropped one by one.
export function readPlace(state: unknown, catalogue: PlaceCatalogue = EMPTY_CATALOGUE): Place {
  if (!isObject(state) || !isText(state.screen) || !Object.hasOwn(SCREENS, state.screen)) return HOME;
  const row = SCREENS[state.screen as Screen];
  return row.read(state, depthOf(state.depth), catalogue) ?? HOME;
}
