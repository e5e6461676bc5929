// The library's content as the build reads it: every chapter and voice file
// of both editions and every clip present in the media folder. A fault stops
// the build (see vite.config.ts), named by its file and block, so the window
// only ever ships content that holds. Nothing here touches the file system:
// the build hands the files in.
import { sha256Hex } from '../../notebook/pages/bytes';
import type { Edition } from './catalogue';

// The first hexadecimal digits of a clip's SHA-256 that name its recording.
export const CLIP_HASH_DIGITS = 16;

const CHAPTER_PATH = /^(pt|en)\/(b\d+[a-z]?)\/([\w-]+)\.json$/;
const VOICE_PATH = /^(pt|en)\/(b\d+[a-z]?)\/([\w-]+)\.voz\.json$/;

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// A figure's own drawing is shown as an image, and still may not run
// anything or reach outside itself.
const SVG_FAULTS: [RegExp, string][] = [
  [/<\s*script\b/i, 'a script'],
  [/<\s*foreignObject\b/i, 'a foreignObject'],
  [/\son[a-z]+\s*=/i, 'an event attribute'],
  [/@import\b/i, 'an outside reference'],
];

// References that may only point inside the drawing itself ("#name").
const REFERENCES = [/\b(?:xlink:)?href\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]*))/gi, /\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]*))/gi, /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*))\)/gi];

export function svgFaults(svg: string): string[] {
  const found = SVG_FAULTS.filter(([pattern]) => pattern.test(svg)).map(([, what]) => what);
  const outside = REFERENCES.some((pattern) =>
    [...svg.matchAll(pattern)].some((match) => !(match[1] ?? match[2] ?? match[3] ?? '').trim().startsWith('#')),
  );
  if (outside) found.push('an outside reference');
  return [...new Set(found)];
}

// The playable length of an MP3 in milliseconds, from the Xing or Info frame
// the encoder writes first: frames × samples per frame, less the encoder's
// delay and padding from the LAME tag. Null when the file has no such frame.
export function mp3PlayableMs(bytes: Uint8Array): number | null {
  let at = 0;
  // An ID3v2 tag first: its size is four seven-bit bytes, after a ten-byte header.
  if (bytes.length >= 10 && bytes[0] === 0x49 && bytes[1] === 0x44 && bytes[2] === 0x33) {
    const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
    at = 10 + size + (bytes[5] & 0x10 ? 10 : 0);
  }
  while (at + 4 <= bytes.length && !(bytes[at] === 0xff && (bytes[at + 1] & 0xe0) === 0xe0)) at += 1;
  if (at + 4 > bytes.length) return null;
  const version = (bytes[at + 1] >> 3) & 0b11; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const layer = (bytes[at + 1] >> 1) & 0b11; // 1: Layer III
  const rateIndex = (bytes[at + 2] >> 2) & 0b11;
  const mono = ((bytes[at + 3] >> 6) & 0b11) === 0b11;
  if (version === 1 || layer !== 1 || rateIndex === 3) return null;
  const rate = [44100, 48000, 32000][rateIndex] / (version === 3 ? 1 : version === 2 ? 2 : 4);
  const samplesPerFrame = version === 3 ? 1152 : 576;
  const sideInfo = version === 3 ? (mono ? 17 : 32) : mono ? 9 : 17;
  const tag = at + 4 + sideInfo;
  const word = (offset: number) =>
    ((bytes[offset] << 24) | (bytes[offset + 1] << 16) | (bytes[offset + 2] << 8) | bytes[offset + 3]) >>> 0;
  const name = String.fromCharCode(...bytes.subarray(tag, tag + 4));
  if ((name !== 'Xing' && name !== 'Info') || tag + 12 > bytes.length) return null;
  const flags = word(tag + 4);
  if ((flags & 1) === 0) return null;
  const frames = word(tag + 8);
  const lame = tag + 8 + 4 + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
  let delay = 0;
  let padding = 0;
  if (lame + 24 <= bytes.length && String.fromCharCode(...bytes.subarray(lame, lame + 4)) === 'LAME') {
    const d = lame + 21;
    delay = (bytes[d] << 4) | (bytes[d + 1] >> 4);
    padding = ((bytes[d + 1] & 0x0f) << 8) | bytes[d + 2];
  }
  return Math.round(((frames * samplesPerFrame - delay - padding) * 1000) / rate);
}

export async function clipHash(bytes: Uint8Array): Promise<string> {
  return (await sha256Hex(new Uint8Array(bytes))).slice(0, CLIP_HASH_DIGITS);
}

// What a margin entry of an edition may link to.
export interface MarginTargets {
  // The ideas of the edition's map.
  ideas: ReadonlySet<string>;
  // The path lessons, by key ("algebra/pelos-problemas/01-…").
  lessons: ReadonlySet<string>;
  // The topics, each with its rule ids.
  topics: ReadonlyMap<string, ReadonlySet<string>>;
  // The entries of the lesson library.
  entries: ReadonlySet<string>;
}

export interface LibraryFiles {
  // The chapter and voice files, by path in the content folder ("pt/b28/08.json").
  texts: Record<string, string>;
  // The clips present in the media folder, by path there ("eve/b28/viii.1.mp3").
  clips: Record<string, Uint8Array>;
  // With an edition's targets, its margins' ideas, lessons and entries
  // must name one of them.
  targets?: Partial<Record<Edition, MarginTargets>>;
}

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

const IDEA_FILE = /^(pt|en)\/ideias\/([a-z0-9-]+)\.json$/;
const LESSON_PATH_FILE = /^(pt|en)\/([a-z0-9-]+)\.json$/;
const ENTRIES_FILE = /^(pt|en)\/verbetes\.json$/;

// The targets of each edition, from the map's files ("pt/ideias/….json"),
// the lesson content's files (the paths and "pt/verbetes.json") and the
// edition's topics.
export function marginTargets(
  map: Record<string, string>,
  lessons: Record<string, string>,
  topics: Record<Edition, readonly { id: string; lessons: readonly { id: string }[] }[]>,
): Record<Edition, MarginTargets> {
  const made = (edition: Edition) => ({
    ideas: new Set<string>(),
    lessons: new Set<string>(),
    topics: new Map(topics[edition].map((topic) => [topic.id, new Set(topic.lessons.map((rule) => rule.id))])),
    entries: new Set<string>(),
  });
  const targets: Record<Edition, ReturnType<typeof made>> = { pt: made('pt'), en: made('en') };
  for (const path of Object.keys(map)) {
    const idea = IDEA_FILE.exec(path);
    if (idea) targets[idea[1] as Edition].ideas.add(idea[2]);
  }
  for (const [path, text] of Object.entries(lessons)) {
    const entries = ENTRIES_FILE.exec(path);
    const value = parse(text);
    if (entries) {
      for (const entry of listOf(value)) {
        if (isObject(entry) && typeof entry.id === 'string') targets[entries[1] as Edition].entries.add(entry.id);
      }
      continue;
    }
    const lessonPath = LESSON_PATH_FILE.exec(path);
    if (!lessonPath || !isObject(value) || !isObject(value.licoes)) continue;
    for (const id of Object.keys(value.licoes)) targets[lessonPath[1] as Edition].lessons.add(`${String(value.curso)}/${String(value.caminho)}/${id}`);
  }
  return targets;
}

// A margin entry's ideas, lessons and entry words that lead nowhere.
function marginLinkFaults(where: string, entry: Json, targets: MarginTargets): string[] {
  const faults: string[] = [];
  for (const idea of listOf(entry.ideias)) {
    if (typeof idea !== 'string' || !targets.ideas.has(idea)) faults.push(`${where}: idea "${String(idea)}" is not on the map`);
  }
  for (const key of listOf(entry.aprender)) {
    if (typeof key === 'string' && targets.lessons.has(key)) continue;
    const [topic, rule, ...rest] = typeof key === 'string' ? key.split('/') : [];
    const rules = topic === undefined ? undefined : targets.topics.get(topic);
    if (rules === undefined || rest.length > 0) faults.push(`${where}: lesson "${String(key)}" is neither a path lesson nor a topic`);
    else if (rule !== undefined && !rules.has(rule)) faults.push(`${where}: topic "${topic}" has no rule "${rule}"`);
  }
  for (const word of listOf(entry.verbetes)) {
    const { palavras, id } = isObject(word) ? word : {};
    if (typeof palavras !== 'string' || palavras === '' || typeof id !== 'string') faults.push(`${where}: an entry word is {palavras, id}`);
    else if (!targets.entries.has(id)) faults.push(`${where}: entry "${id}" does not exist`);
  }
  return faults;
}

interface Clip {
  ficheiro: string;
  ms: number;
  hash: string;
  marcas: unknown;
}

const isClip = (value: unknown): value is Clip =>
  isObject(value) && typeof value.ficheiro === 'string' && typeof value.ms === 'number' && typeof value.hash === 'string';

// A clip named in the content but absent from the media folder is allowed
// (the reader says the voice did not arrive); a present one must match.
export async function clipFaults(where: string, clip: unknown, clips: LibraryFiles['clips'], parts: number | null): Promise<string[]> {
  if (!isClip(clip)) return [`${where}: a clip is {ficheiro, ms, hash, marcas}`];
  const faults: string[] = [];
  const marks = Array.isArray(clip.marcas) ? clip.marcas : [];
  if (!Array.isArray(clip.marcas)) faults.push(`${where}: the clip has no marcas list`);
  let last = -1;
  for (const mark of marks) {
    if (!Array.isArray(mark) || typeof mark[0] !== 'number' || typeof mark[1] !== 'number') {
      faults.push(`${where}: a mark is [milliseconds, part]`);
      continue;
    }
    const [ms, part] = mark as [number, number];
    if (ms > clip.ms) faults.push(`${where}: a mark at ${ms} ms lies past the clip's ${clip.ms} ms`);
    if (ms < last) faults.push(`${where}: the mark at ${ms} ms comes before an earlier one`);
    if (parts !== null && (part < 0 || part >= parts)) faults.push(`${where}: a mark names part ${part} of ${parts}`);
    last = ms;
  }
  const bytes = Object.hasOwn(clips, clip.ficheiro) ? clips[clip.ficheiro] : undefined;
  if (bytes === undefined) return faults;
  const hash = await clipHash(bytes);
  if (hash !== clip.hash) faults.push(`${where}: the hash is ${clip.hash}, the file's ${hash}`);
  const ms = mp3PlayableMs(bytes);
  if (ms === null) faults.push(`${where}: ${clip.ficheiro} has no Xing or Info frame to measure`);
  else if (ms !== clip.ms) faults.push(`${where}: ms is ${clip.ms}, the file plays ${ms}`);
  return faults;
}

function chapterFaults(path: string, chapter: Json, order: Map<string, number>, targets: MarginTargets | undefined): string[] {
  const faults: string[] = [];
  const blocks = Array.isArray(chapter.blocos) ? chapter.blocos : [];
  if (!Array.isArray(chapter.blocos)) faults.push(`${path}: no blocos`);
  for (const block of blocks) {
    if (!isObject(block) || typeof block.id !== 'string') {
      faults.push(`${path}: a block without an id`);
      continue;
    }
    if (order.has(block.id)) faults.push(`${path}: block "${block.id}" appears twice`);
    else order.set(block.id, order.size);
    const svg = isObject(block.figura) ? block.figura.svg : undefined;
    if (typeof svg === 'string') {
      for (const what of svgFaults(svg)) faults.push(`${path}: block "${block.id}": the figure's svg has ${what}`);
    }
  }
  const margin = isObject(chapter.margem) ? chapter.margem : {};
  for (const [owner, entry] of Object.entries(margin)) {
    if (!order.has(owner)) faults.push(`${path}: the margin names block "${owner}", which is not in the chapter`);
    if (targets !== undefined && isObject(entry)) faults.push(...marginLinkFaults(`${path}: block "${owner}"`, entry, targets));
    const range = isObject(entry) ? entry.tenta : undefined;
    if (range === undefined) continue;
    const { de, ate } = isObject(range) ? range : {};
    const from = typeof de === 'string' ? order.get(de) : undefined;
    const to = typeof ate === 'string' ? order.get(ate) : undefined;
    if (from === undefined || to === undefined) {
      const unknown = from === undefined ? de : ate;
      faults.push(`${path}: block "${owner}": tenta names "${String(unknown)}", which is not in the chapter`);
    } else if (from > to) {
      faults.push(`${path}: block "${owner}": tenta runs from "${de}" back to "${ate}"`);
    }
  }
  return faults;
}

async function voiceFaults(path: string, voice: Json, book: string, chapter: Json | undefined, order: Map<string, number> | undefined, clips: LibraryFiles['clips']): Promise<string[]> {
  if (chapter === undefined || order === undefined) return [`${path}: a voice file without its chapter`];
  // The length of each block's text, which the sentence spans index.
  const texts = new Map<string, number>();
  for (const block of Array.isArray(chapter.blocos) ? chapter.blocos : []) {
    if (isObject(block) && typeof block.id === 'string' && typeof block.texto === 'string') texts.set(block.id, block.texto.length);
  }
  const faults: string[] = [];
  const parts = isObject(voice.partes) ? voice.partes : {};
  for (const [id, spans] of Object.entries(parts)) {
    const length = texts.get(id);
    if (length === undefined) faults.push(`${path}: partes names block "${id}", which is not in the chapter`);
    else if (!Array.isArray(spans) || !spans.every((span) => Array.isArray(span) && span[0] >= 0 && span[0] < span[1] && span[1] <= length)) {
      faults.push(`${path}: block "${id}": a sentence span lies outside its text of ${length} characters`);
    }
  }
  const voices = isObject(voice.vozes) ? voice.vozes : {};
  for (const [name, byBlock] of Object.entries(voices)) {
    for (const [id, clip] of Object.entries(isObject(byBlock) ? byBlock : {})) {
      const where = `${path}: block "${id}" (${name})`;
      if (!order.has(id)) faults.push(`${where}: not in the chapter`);
      if (isClip(clip) && clip.ficheiro !== `${name}/${book}/${id}.mp3`) faults.push(`${where}: the clip is ${clip.ficheiro}, not ${name}/${book}/${id}.mp3`);
      const spans = Array.isArray(parts[id]) ? (parts[id] as unknown[]).length : null;
      faults.push(...(await clipFaults(where, clip, clips, spans)));
    }
  }
  return faults;
}

export async function checkLibraryContent({ texts, clips, targets }: LibraryFiles): Promise<string[]> {
  const faults: string[] = [];
  const orders = new Map<string, Map<string, number>>();
  const chapters = new Map<string, Json>();
  for (const [path, text] of Object.entries(texts)) {
    const chapterPath = CHAPTER_PATH.exec(path);
    if (VOICE_PATH.test(path) || !chapterPath) continue;
    const chapter = parse(text);
    if (!isObject(chapter)) {
      faults.push(`${path}: not a chapter record`);
      continue;
    }
    const order = new Map<string, number>();
    faults.push(...chapterFaults(path, chapter, order, targets?.[chapterPath[1] as Edition]));
    orders.set(path, order);
    chapters.set(path, chapter);
  }
  // The figures' own voices, which live in the chapter.
  for (const [path, chapter] of chapters) {
    for (const block of Array.isArray(chapter.blocos) ? chapter.blocos : []) {
      const voices = isObject(block) && isObject(block.figura) && isObject(block.figura.voices) ? block.figura.voices : {};
      for (const [name, clip] of Object.entries(voices)) {
        faults.push(...(await clipFaults(`${path}: block "${String(block.id)}" (${name}, how to read)`, clip, clips, null)));
      }
    }
  }
  for (const [path, text] of Object.entries(texts)) {
    const match = VOICE_PATH.exec(path);
    if (!match) continue;
    const voice = parse(text);
    if (!isObject(voice)) faults.push(`${path}: not a voice file`);
    else {
      const chapterPath = path.replace(/\.voz\.json$/, '.json');
      faults.push(...(await voiceFaults(path, voice, match[2], chapters.get(chapterPath), orders.get(chapterPath), clips)));
    }
  }
  return faults;
}
