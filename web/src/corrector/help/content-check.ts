// The help as a whole, in each language: its subjects in order, their
// articles, the most asked questions, the words users call articles by, and
// the pictures and drawings the articles name. Reading it also lists every
// fault of the content; the build stops on any (see vite.config.ts), so the
// window only ever reads content that holds.
import { ArticleFault, drawingsOf, picturesOf, readArticle, type HelpArticle } from './article';

export const HELP_LANGUAGES = ['pt', 'en'] as const;
export type HelpLanguage = (typeof HELP_LANGUAGES)[number];

export const HELP_SUBJECTS = ['comecar', 'trazer-o-teu-trabalho'] as const;

// Where a language's files lie in the help folder: Portuguese, the source
// language, at the top; English under en/.
const LANGUAGE_FOLDER: Record<HelpLanguage, string> = { pt: '', en: 'en/' };
const ARTICLE_PATH = /^(?:en\/)?([a-z0-9-]+)\/([a-z0-9-]+)\.md$/;
export const PICTURE_FILE = /^pictures\/([a-z0-9-]+?)(-dark)?\.svg$/;
const DRAWING_FILE = /^drawings\/([a-z0-9-]+)\.json$/;

export interface HelpSubject {
  id: string;
  title: string;
  questions: HelpArticle[];
}

export interface HelpContent {
  language: HelpLanguage;
  subjects: HelpSubject[];
  // Every article, in the order of the subjects.
  articles: HelpArticle[];
  asked: HelpArticle[];
  // For each article id, the words users call it by.
  words: Record<string, string[]>;
}

// A drawing: the lines of a page, as written (formulas between dollars).
export interface HelpDrawing {
  linhas: string[];
}

export interface HelpReading {
  content: Record<HelpLanguage, HelpContent>;
  drawings: Record<string, HelpDrawing>;
  pictures: Set<string>;
  faults: string[];
}

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every((item) => typeof item === 'string');

function parseJson(text: string | undefined): unknown {
  if (text === undefined) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function readDrawings(files: Record<string, string>, faults: string[]): Record<string, HelpDrawing> {
  const drawings: Record<string, HelpDrawing> = {};
  for (const [path, text] of Object.entries(files)) {
    const match = DRAWING_FILE.exec(path);
    if (!match) continue;
    const value = parseJson(text);
    if (!isObject(value) || !isTextList(value.linhas) || value.linhas.length === 0) {
      faults.push(`${path}: a drawing is {"linhas": [the lines]}`);
      continue;
    }
    drawings[match[1]] = { linhas: value.linhas };
  }
  return drawings;
}

function readLanguage(
  language: HelpLanguage,
  files: Record<string, string>,
  pictures: Set<string>,
  drawings: Record<string, HelpDrawing>,
  faults: string[],
): HelpContent {
  const folder = LANGUAGE_FOLDER[language];
  const fault = (text: string) => faults.push(`${folder}${text}`);
  const found = new Map<string, HelpArticle>();
  for (const [path, text] of Object.entries(files)) {
    const match = ARTICLE_PATH.exec(path);
    if (!match || !path.startsWith(folder) || (folder === '' && path.startsWith('en/'))) continue;
    const [, subject, id] = match;
    if (found.has(id)) {
      faults.push(`${path}: article "${id}" is also in ${found.get(id)!.subject}`);
      continue;
    }
    try {
      found.set(id, readArticle(text, subject, id));
    } catch (failure) {
      if (!(failure instanceof ArticleFault)) throw failure;
      faults.push(`${path}: ${failure.message}`);
    }
  }

  const index = parseJson(files[`${folder}subjects.json`]);
  const subjects: HelpSubject[] = [];
  const listed = new Set<string>();
  const article = (id: unknown, where: string): HelpArticle | null => {
    const known = typeof id === 'string' ? found.get(id) : undefined;
    if (!known) fault(`${where} names "${String(id)}", which is not an article`);
    return known ?? null;
  };
  if (!isObject(index) || !Array.isArray(index.subjects)) {
    fault('subjects.json: missing, or without "subjects"');
  } else {
    for (const entry of index.subjects) {
      if (!isObject(entry) || typeof entry.id !== 'string' || typeof entry.title !== 'string' || !isTextList(entry.questions)) {
        fault(`subjects.json: a subject is {id, title, questions}: ${JSON.stringify(entry)}`);
        continue;
      }
      if (!(HELP_SUBJECTS as readonly string[]).includes(entry.id)) fault(`subjects.json: "${entry.id}" is not a subject of the help`);
      if (subjects.some((subject) => subject.id === entry.id)) fault(`subjects.json: subject "${entry.id}" is listed twice`);
      const questions: HelpArticle[] = [];
      for (const id of entry.questions) {
        if (listed.has(id)) fault(`subjects.json: article "${id}" is listed twice`);
        listed.add(id);
        const known = article(id, `subjects.json: ${entry.id}`);
        if (!known) continue;
        if (known.subject !== entry.id) fault(`subjects.json: article "${id}" is listed in ${entry.id} but lies in ${known.subject}`);
        questions.push(known);
      }
      subjects.push({ id: entry.id, title: entry.title, questions });
    }
  }
  for (const id of found.keys()) if (!listed.has(id)) fault(`subjects.json: article "${id}" is in no subject`);
  const asked = (isObject(index) && isTextList(index.asked) ? index.asked : []).flatMap((id) => article(id, 'subjects.json: asked') ?? []);

  for (const known of found.values()) {
    for (const id of known.next) article(id, `${known.subject}/${known.id}.md: next`);
    for (const id of picturesOf(known)) if (!pictures.has(id)) fault(`${known.subject}/${known.id}.md: no picture "${id}"`);
    for (const id of drawingsOf(known)) if (!drawings[id]) fault(`${known.subject}/${known.id}.md: no drawing "${id}"`);
  }

  const words: Record<string, string[]> = {};
  const named = parseJson(files[`${folder}words.json`]);
  if (named !== undefined) {
    if (!isObject(named)) fault('words.json: an object of article names and their words');
    else {
      for (const [id, list] of Object.entries(named)) {
        if (!isTextList(list)) fault(`words.json: the words of "${id}" are not a list of texts`);
        else if (article(id, 'words.json')) words[id] = list;
      }
    }
  }

  const articles = subjects.flatMap((subject) => subject.questions);
  return { language, subjects, articles, asked, words };
}

// `files` holds every text file of the help folder by its path there;
// `pictureFiles` the paths of its pictures.
export function readHelpContent(files: Record<string, string>, pictureFiles: readonly string[]): HelpReading {
  const faults: string[] = [];
  const pictures = new Set<string>();
  for (const path of pictureFiles) {
    const match = PICTURE_FILE.exec(path);
    if (!match) faults.push(`${path}: pictures are pictures/<name>.svg, with pictures/<name>-dark.svg for dark`);
    else if (!match[2]) pictures.add(match[1]);
  }
  for (const path of pictureFiles) {
    const match = PICTURE_FILE.exec(path);
    if (match?.[2] && !pictures.has(match[1])) faults.push(`${path}: a dark picture without its light one`);
  }
  const drawings = readDrawings(files, faults);
  const content = Object.fromEntries(
    HELP_LANGUAGES.map((language) => [language, readLanguage(language, files, pictures, drawings, faults)]),
  ) as Record<HelpLanguage, HelpContent>;
  return { content, drawings, pictures, faults };
}
