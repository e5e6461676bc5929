// A help article as written: front matter between two "---" lines, then the
// answer (the first paragraph), paragraphs, numbered steps and fenced blocks.
// Reading is strict: anything the format does not allow is a fault, reported
// with the line it was found on, so that a slip in the content stops the
// build instead of showing a half article.

// The screens an article can give help on.
export const HELP_SCREENS = ['sign-in', 'sign-in-code', 'write', 'by-hand', 'line'] as const;
export type HelpScreen = (typeof HELP_SCREENS)[number];

const FRONT_KEYS = new Set(['title', 'also', 'screens', 'updated', 'next']);
const FENCE = ':::';
const STEP_START = /^(\d+)\. (.*)$/;
const CONTINUATION = '  ';
const PICTURE = /!\[([^\]]+)\]\(([a-z0-9-]+)\)/g;
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const STEP_RANGE = /^(\d+)(?:-(\d+))?$/;
const ID = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

export interface Picture {
  alt: string;
  id: string;
}

export interface Step {
  number: number;
  text: string;
  picture: Picture | null;
}

export type MeasureRow =
  | { kind: 'barra'; label: string; percent: number; under: string }
  | { kind: 'conta'; label: string; value: string }
  | { kind: 'fichas'; chips: Array<{ value: string; label: string }> }
  | { kind: 'text'; text: string };

export type HelpBlock =
  | { kind: 'paragraph'; text: string }
  | { kind: 'steps'; steps: Step[] }
  | { kind: 'exemplo'; title: string; paragraphs: string[] }
  | { kind: 'nota'; title: string; paragraphs: string[] }
  | { kind: 'par'; title: string; assim: string; assimNao: string }
  | { kind: 'medida'; title: string; rows: MeasureRow[] };

export interface ScreenSteps {
  screen: HelpScreen;
  steps: number[];
}

export interface HelpArticle {
  id: string;
  subject: string;
  title: string;
  also: string[];
  screens: ScreenSteps[];
  updated: string | null;
  next: string[];
  answer: string;
  blocks: HelpBlock[];
}

export class ArticleFault extends Error {
  constructor(
    readonly line: number,
    readonly fault: string,
  ) {
    super(`line ${line}: ${fault}`);
  }
}

const list = (value: string, separator: string) =>
  value
    .split(separator)
    .map((part) => part.trim())
    .filter((part) => part !== '');

function validDate(text: string): boolean {
  const match = DATE.exec(text);
  if (!match) return false;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

function readScreens(value: string, line: number): ScreenSteps[] {
  return list(value, ';').map((entry) => {
    const [screen, ...rest] = entry.split(' ');
    if (!(HELP_SCREENS as readonly string[]).includes(screen)) throw new ArticleFault(line, `unknown screen "${screen}"`);
    const steps: number[] = [];
    for (const range of list(rest.join(' '), ',')) {
      const match = STEP_RANGE.exec(range);
      const from = match ? Number(match[1]) : NaN;
      const to = match?.[2] !== undefined ? Number(match[2]) : from;
      if (!match || from < 1 || to < from) throw new ArticleFault(line, `bad steps "${range}" for ${screen}`);
      for (let n = from; n <= to; n += 1) steps.push(n);
    }
    if (steps.length === 0) throw new ArticleFault(line, `no steps for ${screen}`);
    return { screen: screen as HelpScreen, steps };
  });
}

interface FrontMatter {
  title: string;
  also: string[];
  screens: ScreenSteps[];
  updated: string | null;
  next: string[];
}

function readFrontMatter(lines: string[]): { front: FrontMatter; bodyStart: number } {
  if (lines[0] !== '---') throw new ArticleFault(1, 'no front matter');
  const end = lines.indexOf('---', 1);
  if (end < 0) throw new ArticleFault(1, 'front matter not closed');
  const front: FrontMatter = { title: '', also: [], screens: [], updated: null, next: [] };
  const seen = new Set<string>();
  for (let i = 1; i < end; i += 1) {
    const line = i + 1;
    if (lines[i].trim() === '') continue;
    const colon = lines[i].indexOf(':');
    const key = colon < 0 ? lines[i].trim() : lines[i].slice(0, colon).trim();
    const value = colon < 0 ? '' : lines[i].slice(colon + 1).trim();
    if (!FRONT_KEYS.has(key)) throw new ArticleFault(line, `unknown key "${key}"`);
    if (seen.has(key)) throw new ArticleFault(line, `key "${key}" given twice`);
    seen.add(key);
    if (key === 'title') front.title = value;
    else if (key === 'also') front.also = list(value, ',');
    else if (key === 'screens') front.screens = readScreens(value, line);
    else if (key === 'next') front.next = list(value, ',');
    else if (!validDate(value)) throw new ArticleFault(line, `malformed date "${value}"`);
    else front.updated = value;
  }
  if (front.title === '') throw new ArticleFault(1, 'no title');
  return { front, bodyStart: end + 1 };
}

function readStepText(text: string, line: number): { text: string; picture: Picture | null } {
  const pictures = [...text.matchAll(PICTURE)];
  if (pictures.length > 1) throw new ArticleFault(line, 'more than one picture in a step');
  const picture = pictures.length === 1 ? { alt: pictures[0][1], id: pictures[0][2] } : null;
  return { text: text.replace(PICTURE, '').replace(/\s+/g, ' ').trim(), picture };
}

function readMeasureRow(text: string, line: number): MeasureRow {
  const colon = text.indexOf(':');
  const keyword = colon < 0 ? '' : text.slice(0, colon).trim();
  const rest = colon < 0 ? '' : text.slice(colon + 1).trim();
  if (keyword === 'barra') {
    const [label, percent, under, ...more] = rest.split('|').map((part) => part.trim());
    const value = Number(percent);
    if (more.length > 0 || !label || !/^\d+$/.test(percent ?? '') || value > 100 || under === undefined) {
      throw new ArticleFault(line, `bad bar "${rest}"`);
    }
    return { kind: 'barra', label, percent: value, under };
  }
  if (keyword === 'conta') {
    const [label, value, ...more] = rest.split('|').map((part) => part.trim());
    if (more.length > 0 || !label || !value) throw new ArticleFault(line, `bad count "${rest}"`);
    return { kind: 'conta', label, value };
  }
  if (keyword === 'fichas') {
    const chips = list(rest, ';').map((pair) => {
      const space = pair.indexOf(' ');
      if (space < 0) throw new ArticleFault(line, `bad chip "${pair}"`);
      return { value: pair.slice(0, space), label: pair.slice(space + 1).trim() };
    });
    if (chips.length === 0) throw new ArticleFault(line, 'chips without any chip');
    return { kind: 'fichas', chips };
  }
  return { kind: 'text', text: text.trim() };
}

// Paragraphs of a run of lines: blank lines part them.
function paragraphsOf(lines: string[]): string[] {
  const paragraphs: string[] = [];
  let current: string[] = [];
  for (const line of [...lines, '']) {
    if (line.trim() === '') {
      if (current.length > 0) paragraphs.push(current.join(' '));
      current = [];
    } else {
      current.push(line.trim());
    }
  }
  return paragraphs;
}

function readFence(kind: string, title: string, inner: string[], line: number): HelpBlock {
  switch (kind) {
    case 'exemplo':
      return { kind, title, paragraphs: paragraphsOf(inner) };
    case 'nota':
      if (title === '') throw new ArticleFault(line, 'a note without a title');
      return { kind, title, paragraphs: paragraphsOf(inner) };
    case 'par': {
      const field = (name: string) => {
        const found = inner.find((text) => text.startsWith(`${name}:`));
        const value = found?.slice(name.length + 1).trim() ?? '';
        if (value === '') throw new ArticleFault(line, `a pair without "${name}:"`);
        return value;
      };
      if (title === '') throw new ArticleFault(line, 'a pair without a title');
      return { kind, title, assim: field('assim'), assimNao: field('assim-nao') };
    }
    case 'medida':
      return {
        kind,
        title,
        rows: inner.filter((text) => text.trim() !== '').map((text, at) => readMeasureRow(text, line + 1 + at)),
      };
    default:
      throw new ArticleFault(line, `unknown block "${kind}"`);
  }
}

function readBody(lines: string[], firstLine: number): HelpBlock[] {
  const blocks: HelpBlock[] = [];
  // Steps count on across the article's lists, so a screen can name any.
  let stepCount = 0;
  let i = 0;
  const lineOf = (at: number) => firstLine + at;
  while (i < lines.length) {
    const text = lines[i];
    if (text.trim() === '') {
      i += 1;
      continue;
    }
    if (text.startsWith(FENCE)) {
      const head = text.slice(FENCE.length).trim();
      const space = head.indexOf(' ');
      const kind = space < 0 ? head : head.slice(0, space);
      const title = space < 0 ? '' : head.slice(space + 1).trim();
      const close = lines.indexOf(FENCE, i + 1);
      if (close < 0) throw new ArticleFault(lineOf(i), `block "${kind}" not closed`);
      blocks.push(readFence(kind, title, lines.slice(i + 1, close), lineOf(i)));
      i = close + 1;
      continue;
    }
    if (STEP_START.test(text)) {
      const steps: Step[] = [];
      while (i < lines.length && STEP_START.test(lines[i])) {
        const [, number, first] = STEP_START.exec(lines[i])!;
        const start = i;
        const parts = [first];
        i += 1;
        while (i < lines.length && lines[i].startsWith(CONTINUATION) && lines[i].trim() !== '') {
          parts.push(lines[i].trim());
          i += 1;
        }
        if (Number(number) !== stepCount + 1) throw new ArticleFault(lineOf(start), `step ${number} where ${stepCount + 1} was due`);
        stepCount += 1;
        steps.push({ number: Number(number), ...readStepText(parts.join(' '), lineOf(start)) });
      }
      blocks.push({ kind: 'steps', steps });
      continue;
    }
    const parts: string[] = [];
    while (i < lines.length && lines[i].trim() !== '' && !lines[i].startsWith(FENCE) && !STEP_START.test(lines[i])) {
      parts.push(lines[i].trim());
      i += 1;
    }
    blocks.push({ kind: 'paragraph', text: parts.join(' ') });
  }
  return blocks;
}

// Reads one article; `subject` and `id` come from where the file lies.
export function readArticle(source: string, subject: string, id: string): HelpArticle {
  if (!ID.test(id)) throw new ArticleFault(1, `bad article name "${id}"`);
  const lines = source.replace(/\r\n/g, '\n').split('\n');
  const { front, bodyStart } = readFrontMatter(lines);
  const body = readBody(lines.slice(bodyStart), bodyStart + 1);
  const [first, ...blocks] = body;
  if (!first || first.kind !== 'paragraph') throw new ArticleFault(bodyStart + 1, 'the answer must come first, as a paragraph');
  for (const { screen, steps } of front.screens) {
    const count = blocks.reduce((n, block) => (block.kind === 'steps' ? n + block.steps.length : n), 0);
    const missing = steps.find((step) => step > count);
    if (missing !== undefined) throw new ArticleFault(1, `${screen} names step ${missing}, which the article lacks`);
  }
  return { id, subject, ...front, answer: first.text, blocks };
}

// The pictures and drawings an article names.
export function picturesOf(article: HelpArticle): string[] {
  return article.blocks.flatMap((block) => (block.kind === 'steps' ? block.steps.flatMap((step) => (step.picture ? [step.picture.id] : [])) : []));
}

export function drawingsOf(article: HelpArticle): string[] {
  return article.blocks.flatMap((block) => (block.kind === 'par' ? [block.assim, block.assimNao] : []));
}
