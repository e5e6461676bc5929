// The map of ideas and the entries as the build reads them. A fault stops
// the build (see vite.config.ts), named by its file: an idea whose links,
// places or tile do not hold, a search row or summary that disagrees with
// the ideas, an entry picture that could run or fetch anything or names no
// shipped file, a see-also that leads nowhere, a clip that differs from its
// file, a lesson place that names no topic or path lesson. Nothing here
// touches the file system: the build hands the files in.
import { clipHash, mp3PlayableMs, svgFaults, type MarginTargets } from '../library/content-check';
import { ENTRY_KINDS, RELATION_KINDS, TILE_SIZE } from './model';

export const COURSE_COUNT = 11;
const IDEA_ID = /^[a-z0-9]+(-[a-z0-9]+)*$/;
const EDITIONS = ['pt', 'en'] as const;

export interface IdeaFiles {
  // The map's files by path in its folder ("pt/ideias/x.json", "pt/resumo.json").
  map: Record<string, string>;
  // The library's chapter files by path ("pt/b28/08.json").
  library: Record<string, string>;
  // The lesson content's JSON files by path ("pt/verbetes.json").
  lessons: Record<string, string>;
  // The entries' picture files by name, with their text.
  pictures: Record<string, string>;
  // The clips present in the media folder, by path there.
  clips: Record<string, Uint8Array>;
  // The ids of the scenes of each edition.
  scenes: Record<string, readonly string[]>;
  // With an edition's topics and path lessons, an idea's lesson places must
  // name a topic (and its rule) and an entry's lessons a path lesson.
  lessonTargets?: Partial<Record<string, Pick<MarginTargets, 'topics' | 'lessons'>>>;
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

function parsed(path: string, source: string | undefined, faults: string[]): unknown {
  if (source === undefined) return undefined;
  try {
    return JSON.parse(source);
  } catch {
    faults.push(`${path}: not JSON`);
    return undefined;
  }
}

// The block ids of each book of an edition.
function booksOf(library: Record<string, string>, edition: string): Map<string, Set<string>> {
  const books = new Map<string, Set<string>>();
  for (const [path, source] of Object.entries(library)) {
    const match = /^(pt|en)\/(b\d+[a-z]?)\/[\w-]+\.json$/.exec(path);
    if (!match || match[1] !== edition || path.endsWith('.voz.json')) continue;
    let blocks = books.get(match[2]);
    if (!blocks) books.set(match[2], (blocks = new Set()));
    try {
      for (const block of list((JSON.parse(source) as Json).blocos)) if (isObject(block) && typeof block.id === 'string') blocks.add(block.id);
    } catch {
      // The library's own check names the file.
    }
  }
  return books;
}

interface Known {
  books: Map<string, Set<string>>;
  scenes: ReadonlySet<string>;
  lessons?: Pick<MarginTargets, 'topics' | 'lessons'>;
}

// A lesson place of an idea: "topic/rule", the topic one of the edition's
// and the rule one of the topic's, when the topics are known.
function topicFault(where: string, place: unknown, known: Known): string | null {
  const [topic, rule, ...rest] = typeof place === 'string' ? place.split('/') : [];
  if (!topic || !rule || rest.length > 0) return `${where}: a lesson is "topic/lesson"`;
  const rules = known.lessons?.topics.get(topic);
  if (known.lessons === undefined || rules?.has(rule)) return null;
  return rules === undefined ? `${where}: no topic "${topic}"` : `${where}: topic "${topic}" has no rule "${rule}"`;
}

function blockFault(where: string, book: unknown, block: unknown, known: Known): string | null {
  const blocks = typeof book === 'string' ? known.books.get(book) : undefined;
  if (!blocks) return `${where}: no book "${String(book)}" in this edition`;
  return typeof block === 'string' && blocks.has(block) ? null : `${where}: book ${book} has no block "${String(block)}"`;
}

function placeFaults(where: string, place: unknown, known: Known): string[] {
  if (!isObject(place)) return [`${where}: a place is an object`];
  if ('livro' in place) {
    const blocks = ['bloco' in place ? place.bloco : place.de, ...('ate' in place ? [place.ate] : [])];
    return blocks.map((block) => blockFault(where, place.livro, block, known)).filter((fault): fault is string => fault !== null);
  }
  if ('cena' in place) return known.scenes.has(String(place.cena)) ? [] : [`${where}: no scene "${String(place.cena)}"`];
  if ('licao' in place) return [topicFault(where, place.licao, known)].filter((fault): fault is string => fault !== null);
  return [`${where}: a place names a book, a lesson or a scene`];
}

function ideaFaults(path: string, idea: Json, id: string, ideas: Map<string, Json>, courses: Set<string>, known: Known): string[] {
  const faults: string[] = [];
  if (idea.id !== id) faults.push(`${path}: the file holds the idea "${String(idea.id)}"`);
  if (!IDEA_ID.test(id)) faults.push(`${path}: an idea id is lower case words joined by "-"`);
  if (!courses.has(String(idea.curso))) faults.push(`${path}: no course "${String(idea.curso)}" in the summary`);
  if (typeof idea.nome !== 'string' || typeof idea.texto !== 'string') faults.push(`${path}: an idea has a nome and a texto`);
  for (const place of list(idea.vive)) faults.push(...placeFaults(`${path}: vive`, place, known));
  for (const ahead of list(idea.espera)) {
    if (!isObject(ahead) || !(RELATION_KINDS as readonly unknown[]).includes(ahead.tipo)) faults.push(`${path}: espera: a relation kind that is not one of the five`);
    else for (const place of list(ahead.mostra)) faults.push(...placeFaults(`${path}: espera`, place, known));
  }
  for (const link of list(idea.ligacoes)) {
    if (!isObject(link) || !isObject(link.outra)) {
      faults.push(`${path}: a link is {tipo, outra, frase, mostra, porque}`);
      continue;
    }
    const other = ideas.get(String(link.outra.id));
    const where = `${path}: link to "${String(link.outra.id)}"`;
    if (!(RELATION_KINDS as readonly unknown[]).includes(link.tipo)) faults.push(`${where}: "${String(link.tipo)}" is not a relation kind`);
    if (!other) faults.push(`${where}: no such idea`);
    else {
      if (other.nome !== link.outra.nome || other.curso !== link.outra.curso) faults.push(`${where}: its name or course differs from the idea's`);
      if (list(other.ligacoes).length !== link.outra.grau) faults.push(`${where}: grau is ${String(link.outra.grau)}, the idea has ${list(other.ligacoes).length} links`);
    }
    if ('inverso' in link && typeof link.inverso !== 'boolean') faults.push(`${where}: inverso is true or false`);
    for (const place of list(link.mostra)) faults.push(...placeFaults(where, place, known));
  }
  return faults;
}

function mapFaults(edition: string, files: IdeaFiles, known: Known): string[] {
  const faults: string[] = [];
  const summaryPath = `${edition}/resumo.json`;
  const summary = parsed(summaryPath, files.map[summaryPath], faults);
  if (!isObject(summary)) return [...faults, `${summaryPath}: missing`];
  const courses = new Set(list(summary.cursos).map((course) => (isObject(course) ? String(course.id) : '')));
  if (courses.size !== COURSE_COUNT) faults.push(`${summaryPath}: ${courses.size} courses, not ${COURSE_COUNT}`);
  const ideas = new Map<string, Json>();
  for (const [path, source] of Object.entries(files.map)) {
    const match = new RegExp(`^${edition}/ideias/([^/]+)\\.json$`).exec(path);
    const idea = match ? parsed(path, source, faults) : undefined;
    if (match && isObject(idea)) ideas.set(match[1], idea);
  }
  for (const [id, idea] of ideas) faults.push(...ideaFaults(`${edition}/ideias/${id}.json`, idea, id, ideas, courses, known));
  if (summary.ideias !== ideas.size) faults.push(`${summaryPath}: ideias is ${String(summary.ideias)}, the edition has ${ideas.size}`);
  const counted = list(summary.cursos).reduce<number>((sum, course) => sum + (isObject(course) && typeof course.n === 'number' ? course.n : 0), 0);
  if (counted !== ideas.size) faults.push(`${summaryPath}: the courses count ${counted} ideas, the edition has ${ideas.size}`);
  // Every idea stands in the tile its place falls in; every thread joins two ideas.
  const placed = new Set<string>();
  for (const [path, source] of Object.entries(files.map)) {
    const match = new RegExp(`^${edition}/mosaicos/(-?\\d+)_(-?\\d+)\\.json$`).exec(path);
    if (!match) continue;
    const tile = parsed(path, source, faults);
    for (const point of list(isObject(tile) ? tile.pontos : undefined)) {
      if (!isObject(point) || !ideas.has(String(point.id))) {
        faults.push(`${path}: a point names no idea`);
        continue;
      }
      const tx = Math.floor(Number(point.x) / TILE_SIZE);
      const ty = Math.floor(Number(point.y) / TILE_SIZE);
      if (`${tx}_${ty}` !== `${match[1]}_${match[2]}`) faults.push(`${path}: "${String(point.id)}" lies in tile ${tx}_${ty}`);
      placed.add(String(point.id));
    }
    for (const thread of list(isObject(tile) ? tile.fios : undefined)) {
      if (!isObject(thread) || !ideas.has(String(thread.de)) || !ideas.has(String(thread.para))) faults.push(`${path}: a thread joins an unknown idea`);
    }
  }
  for (const id of ideas.keys()) if (!placed.has(id)) faults.push(`${edition}/mosaicos: the idea "${id}" is in no tile`);
  const searchPath = `${edition}/busca.json`;
  const rows = list(parsed(searchPath, files.map[searchPath], faults));
  const found = new Set(rows.map((row) => (isObject(row) ? String(row.id) : '')));
  for (const id of found) if (!ideas.has(id)) faults.push(`${searchPath}: no idea "${id}"`);
  for (const id of ideas.keys()) if (!found.has(id)) faults.push(`${searchPath}: the idea "${id}" cannot be found`);
  return faults;
}

async function clipFaults(where: string, clip: unknown, clips: IdeaFiles['clips']): Promise<string[]> {
  if (!isObject(clip) || typeof clip.ficheiro !== 'string' || typeof clip.ms !== 'number' || typeof clip.hash !== 'string') {
    return [`${where}: a clip is {ficheiro, ms, hash, frases}`];
  }
  const faults: string[] = [];
  let last = -1;
  for (const sentence of list(clip.frases)) {
    const desde = isObject(sentence) ? sentence.desde : undefined;
    if (typeof desde !== 'number' || !isObject(sentence) || typeof sentence.n !== 'number') faults.push(`${where}: a sentence is {n, desde}`);
    else if (desde < last || desde > clip.ms) faults.push(`${where}: the sentence at ${desde} ms is out of order or past the clip`);
    else last = desde;
  }
  // A clip absent from the media folder is allowed: the reading stops there.
  const bytes = Object.hasOwn(clips, clip.ficheiro) ? clips[clip.ficheiro] : undefined;
  if (bytes === undefined) return faults;
  const hash = await clipHash(bytes);
  if (hash !== clip.hash) faults.push(`${where}: the hash is ${clip.hash}, the file's ${hash}`);
  const ms = mp3PlayableMs(bytes);
  if (ms !== clip.ms) faults.push(`${where}: ms is ${clip.ms}, the file plays ${String(ms)}`);
  return faults;
}

async function entryFaults(edition: string, files: IdeaFiles, known: Known): Promise<string[]> {
  const faults: string[] = [];
  const path = `${edition}/verbetes.json`;
  const entries = list(parsed(path, files.lessons[path], faults)).filter(isObject);
  const ids = new Set<string>();
  for (const entry of entries) {
    const id = String(entry.id);
    if (ids.has(id)) faults.push(`${path}: the entry "${id}" appears twice`);
    ids.add(id);
  }
  const ideaIds = new Set(Object.keys(files.map).flatMap((file) => new RegExp(`^${edition}/ideias/([^/]+)\\.json$`).exec(file)?.[1] ?? []));
  for (const entry of entries) {
    const where = `${path}: "${String(entry.id)}"`;
    if (!(ENTRY_KINDS as readonly unknown[]).includes(entry.tipo)) faults.push(`${where}: "${String(entry.tipo)}" is not an entry kind`);
    if (text(entry.titulo) === null) faults.push(`${where}: no titulo`);
    for (const picture of list(entry.imagens)) {
      if (!isObject(picture)) continue;
      if (text(picture.autor) === null || text(picture.licenca) === null) faults.push(`${where}: a picture names its autor and licenca`);
      const svg = text(picture.svg);
      const url = text(picture.url);
      if (svg === null && url === null) faults.push(`${where}: a picture has a url or an svg`);
      if (url !== null && !Object.hasOwn(files.pictures, url)) faults.push(`${where}: the picture "${url}" is not shipped`);
      const drawing = svg ?? (url !== null && Object.hasOwn(files.pictures, url) ? files.pictures[url] : null);
      for (const what of drawing === null ? [] : svgFaults(drawing)) faults.push(`${where}: the picture has ${what}`);
    }
    for (const other of list(entry.ver_tambem)) {
      const target = String(other);
      const found = target.startsWith('ideia:') ? ideaIds.has(target.slice('ideia:'.length)) : ids.has(target);
      if (!found) faults.push(`${where}: see also "${target}" leads nowhere`);
    }
    for (const book of list(entry.livros)) if (!known.books.has(String(book))) faults.push(`${where}: no book "${String(book)}"`);
    for (const lesson of list(entry.onde)) {
      const key = isObject(lesson) ? `${String(lesson.curso)}/${String(lesson.caminho)}/${String(lesson.licao)}` : String(lesson);
      if (known.lessons !== undefined && !known.lessons.lessons.has(key)) faults.push(`${where}: the lesson "${key}" is no path lesson`);
    }
  }
  const voicePath = `${edition}/verbetes.voz.json`;
  const voices = parsed(voicePath, files.lessons[voicePath], faults);
  for (const [id, byVoice] of Object.entries(isObject(voices) ? voices : {})) {
    if (!ids.has(id)) faults.push(`${voicePath}: no entry "${id}"`);
    for (const [voice, clips] of Object.entries(isObject(byVoice) ? byVoice : {})) {
      for (const clip of list(clips)) faults.push(...(await clipFaults(`${voicePath}: "${id}" (${voice})`, clip, files.clips)));
    }
  }
  return faults;
}

export async function checkIdeaContent(files: IdeaFiles): Promise<string[]> {
  const faults: string[] = [];
  for (const edition of EDITIONS) {
    const known: Known = { books: booksOf(files.library, edition), scenes: new Set(files.scenes[edition] ?? []), lessons: files.lessonTargets?.[edition] };
    faults.push(...mapFaults(edition, files, known), ...(await entryFaults(edition, files, known)));
  }
  return faults;
}
