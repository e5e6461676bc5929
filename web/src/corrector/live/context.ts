// What Kelvra is told with every turn: the tabs on the desk, the one in
// front of the student, the cards she may offer, and, while she may
// remember, what the pages show and the lessons done.
import type { LiveTurn } from '../../bridge/command-map';
import words from '../../texts/corrector-words';
import { isCleanSummary, recentSlips } from '../home/summaries';
import { learnProgress, slipsOfRule, type PageLinks } from '../learn/progress';
import type { Topic } from '../learn/model';
import { lessonKey, readingOrder } from '../lessons/library';
import { isItemBlock, type LessonBlock, type LessonLibrary } from '../lessons/model';
import { bookTitle } from '../library/catalogue';
import type { BookPlace, BookRecord } from '../library/model';
import type { PageSummary } from '../page-index';
import { sceneById, sceneTitle } from '../scenes/catalogue';
import type { SceneLanguage } from '../scenes/model';
import type { Desk, DeskTab } from './desk';
import { EMPTY_TAB_STATE, viewOfTab, type TabState } from './tab-states';
import { CARD_REFERENCE, CARD_TITLE_MAX_CHARACTERS, type Card } from './turns';

export const VIEW_TITLE_MAX_CHARACTERS = 120;
// What she remembers of the pages: the slips of this many days.
export const KNOWN_DAYS = 30;
// Cards of each kind offered at most, the first found of each.
export const OFFERED_PER_KIND = 6;

const cut = (text: string, most: number) => [...text].slice(0, most).join('');

// A tab's title: sheets are numbered in the order they stand on the desk.
export function tabTitle(tab: DeskTab, desk: Desk): string {
  const t = words.liveWords.titles;
  const screen = tab.place.screen;
  let title: string;
  if (screen === 'notebook') title = t.myPages;
  else if (screen === 'biblioteca') title = t.library;
  else if (screen === 'learn') title = t.courses;
  else if (screen === 'ideia' || screen === 'mapa') title = t.idea;
  else if (screen === 'scene') title = t.scene;
  else if (tab.kind === 'problem') title = t.problem;
  else if (tab.kind === 'book') title = t.book;
  else if (tab.kind === 'lesson') title = t.lesson;
  else {
    const sheets = desk.tabs.filter((other) => other.kind === 'sheet' && other.place.screen !== 'notebook');
    title = t.sheet(sheets.findIndex((other) => other.id === tab.id) + 1);
  }
  return cut(title, VIEW_TITLE_MAX_CHARACTERS);
}

// The slips the student's pages show, with how many pages and the latest,
// and the lessons she has done, with the day of each.
export function knownOf(what: Offerable, now: Date) {
  return {
    slips: recentSlips(what.pages, now, KNOWN_DAYS).map((entry) => ({
      slip: entry.slip,
      pages: entry.pages,
      latest: new Date(entry.latest).toISOString().slice(0, 10),
    })),
    lessons: lessonsDone(what, now),
  };
}

// What the window has to offer cards from: the pages, the path lessons and
// their entries, the books with the places they were left at, the topics,
// and what the device recorded of each page. The library parts are absent
// until they are loaded.
export interface Offerable {
  pages: readonly PageSummary[];
  lessons?: LessonLibrary;
  books?: readonly BookRecord[];
  bookPlaces: Readonly<Record<string, BookPlace | undefined>>;
  topics: readonly Topic[];
  links: PageLinks;
  language: SceneLanguage;
}

export const NO_OFFERABLE: Offerable = { pages: [], bookPlaces: {}, topics: [], links: { practice: {}, lesson: {} }, language: 'en' };

const latestFirst = (a: string, b: string) => (a < b ? 1 : a > b ? -1 : 0);

function card(ref: string, title: string): Card | null {
  return CARD_REFERENCE.test(ref) ? { ref, title: cut(title, CARD_TITLE_MAX_CHARACTERS) } : null;
}

function firstOfEach(cards: readonly (Card | null)[]): Card[] {
  const seen = new Set<string>();
  const kept: Card[] = [];
  for (const one of cards) {
    if (one === null || seen.has(one.ref) || kept.length === OFFERED_PER_KIND) continue;
    seen.add(one.ref);
    kept.push(one);
  }
  return kept;
}

// A lesson's blocks with those inside its problems and exercises.
function blocksOf(blocks: readonly LessonBlock[]): LessonBlock[] {
  return blocks.flatMap((block) => [
    block,
    ...(isItemBlock(block) ? blocksOf([...block.enunciado, ...(block.discussao ?? [])]) : []),
  ]);
}

interface SeenLesson {
  key: string;
  course: string;
  path: string;
  id: string;
  title: string;
  blocks: LessonBlock[];
}

// The path lessons whose doubter speaks of a slip the pages show.
function lessonsOfSlips(library: LessonLibrary | undefined, slips: ReadonlySet<string>): SeenLesson[] {
  if (library === undefined) return [];
  return library.caminhos.flatMap((path) =>
    readingOrder(path).flatMap((id) => {
      const lesson = Object.hasOwn(path.licoes, id) ? path.licoes[id] : undefined;
      if (lesson === undefined) return [];
      const blocks = blocksOf(lesson.blocos);
      const speaks = blocks.some((block) => block.tipo === 'doubter' && typeof block.slip === 'string' && slips.has(block.slip));
      return speaks ? [{ key: lessonKey(path, id), course: path.curso, path: path.caminho, id, title: lesson.titulo, blocks }] : [];
    }),
  );
}

// The cards this interface can offer, up to OFFERED_PER_KIND of each kind:
// the lessons of the slips the pages show, with their scenes and the ideas
// whose entries stand in them (and the scenes of the topics' rules on those
// slips), the book passages the student was reading, latest first, and the
// latest pages.
export function offeredCards(what: Offerable, now: Date): Card[] {
  const slips = new Set(recentSlips(what.pages, now, KNOWN_DAYS).map((entry) => entry.slip));
  const lessons = lessonsOfSlips(what.lessons, slips);
  const lessonCards = firstOfEach(lessons.map((lesson) => card(`lesson:${lesson.key}`, lesson.title)));

  const sceneIds = [
    ...lessons.flatMap((lesson) => lesson.blocks.flatMap((block) => (block.tipo === 'scene' && typeof block.id === 'string' ? [block.id] : []))),
    ...what.topics.flatMap((topic) =>
      topic.lessons.flatMap((rule) => (rule.steps.scene !== undefined && slipsOfRule(rule).some((slip) => slips.has(slip)) ? [rule.steps.scene] : [])),
    ),
  ];
  const sceneCards = firstOfEach(
    sceneIds.map((id) => {
      const entry = sceneById(id, what.language);
      return entry === null ? null : card(`scene:${id}`, sceneTitle(entry, what.language));
    }),
  );

  const ideaCards = firstOfEach(
    (what.lessons?.verbetes ?? [])
      .filter((entry) => entry.onde?.some((where) => lessons.some((lesson) => lesson.course === where.curso && lesson.path === where.caminho && lesson.id === where.licao)))
      .map((entry) => card(`idea:${entry.id}`, entry.titulo)),
  );

  const bookCards = firstOfEach(
    Object.entries(what.bookPlaces)
      .flatMap(([id, place]) => (place === undefined ? [] : [{ id, place }]))
      .sort((a, b) => b.place.em - a.place.em)
      .map(({ id, place }) => {
        const book = what.books?.find((one) => one.id === id);
        if (book === undefined) return null;
        const chapter = book.capitulos.find((one) => one.ficheiro === place.capitulo);
        const title = chapter ? `${bookTitle(id, book)} · ${chapter.titulo}` : bookTitle(id, book);
        return card(`book:${id}/${place.capitulo}#${place.bloco}`, title);
      }),
  );

  const pageCards = firstOfEach(
    [...what.pages].sort((a, b) => latestFirst(a.updatedAt, b.updatedAt)).map((page) => card(`page:${page.notebookId}`, page.firstLine)),
  );
  return [...lessonCards, ...bookCards, ...sceneCards, ...ideaCards, ...pageCards];
}

// The topics' rules the student has done, each with the day of the latest
// clean page of its exercises.
export function lessonsDone(what: Offerable, now: Date): { lesson: string; title: string; done: string }[] {
  const progress = learnProgress(what.pages, what.links, now);
  return what.topics.flatMap((topic) =>
    topic.lessons.flatMap((rule) => {
      if (!progress.ruleDone(rule)) return [];
      const exercises = new Set([...rule.exercises, ...(rule.formerly ?? [])]);
      const latest = progress.pages
        .filter(({ page, practice }) => practice !== null && exercises.has(practice.exercise) && isCleanSummary(page))
        .map(({ page }) => page.updatedAt)
        .sort(latestFirst)[0];
      if (latest === undefined) return [];
      return [{ lesson: `${topic.id}/${rule.id}`, title: cut(rule.steps.title, VIEW_TITLE_MAX_CHARACTERS), done: new Date(latest).toISOString().slice(0, 10) }];
    }),
  );
}

export interface TurnExtras {
  event?: string;
  // What each tab reported, by tab id.
  tabs?: ReadonlyMap<string, TabState>;
  // The card shown over the conversation.
  card?: string;
}

export function turnContext(said: string, desk: Desk, what: Offerable, now: Date, extras: TurnExtras = {}): LiveTurn {
  const active = desk.tabs.find((tab) => tab.id === desk.active) ?? null;
  const turn: LiveTurn = {
    said,
    desk: desk.tabs.map((tab) => ({ id: tab.id, kind: tab.kind, title: tabTitle(tab, desk) })),
    view: active
      ? { tab: active.id, kind: active.kind, title: tabTitle(active, desk), ...viewOfTab(active, extras.tabs?.get(active.id) ?? EMPTY_TAB_STATE) }
      : null,
    offered: offeredCards(what, now),
  };
  const { event, card } = extras;
  if (event !== undefined) turn.event = event;
  if (card !== undefined) turn.card = card;
  if (desk.remembers) turn.known = knownOf(what, now);
  else turn.remembers = false;
  return turn;
}
