// The scenes' content as the build reads it: each scene's language files and
// voice file, and the clips present in the media folder. A fault stops the
// build (see vite.config.ts), named by its file and line. Nothing here
// touches the file system: the build hands the files in.
import { clipHash, mp3PlayableMs } from '../library/content-check';
import type { SceneEntry } from './catalogue';

export interface SceneFiles {
  // By path in the scenes folder ("balanca/pt.json", "balanca/voz.json").
  texts: Record<string, string>;
  // By path in the media folder ("eve/cenas/balanca-inicio.mp3").
  clips: Record<string, Uint8Array>;
}

const COLOURS = new Set(['gold', 'blue', 'rose']);
const LANGUAGES = ['pt', 'en'] as const;
// The clips' folders per language, under each voice.
export const SCENE_CLIP_FOLDERS: Record<string, string> = { pt: 'cenas', en: 'scenes' };
// What the voice_clip command takes: three segments, each of parts of
// letters, digits, "_" and "-" joined by single dots.
const CLIP_SEGMENT = /^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*$/;
// A clip's length in the voice file is in seconds; the file's in whole ms.
const MS_TOLERANCE = 1;

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

function parse(path: string, text: string, faults: string[]): Json | null {
  try {
    const value: unknown = JSON.parse(text);
    if (isObject(value)) return value;
  } catch {
    // Reported below.
  }
  faults.push(`${path}: not a JSON object`);
  return null;
}

function lineFaults(path: string, id: string, line: unknown): string[] {
  if (!isObject(line) || typeof line.speak !== 'string' || line.speak.trim() === '' || !Array.isArray(line.say)) return [`${path}: line "${id}" is {speak, say}`];
  const faults: string[] = [];
  for (const part of line.say) {
    if (typeof part === 'string') continue;
    if (isObject(part) && typeof part.m === 'string') continue;
    if (isObject(part) && typeof part.t === 'string' && COLOURS.has(part.c as string)) continue;
    faults.push(`${path}: line "${id}" has a caption part that is not a text, {t, c} in gold, blue or rose, or {m}`);
  }
  return faults;
}

async function clipFaults(where: string, clip: unknown, expected: string, clips: SceneFiles['clips']): Promise<string[]> {
  if (!isObject(clip) || typeof clip.ficheiro !== 'string' || typeof clip.hash !== 'string' || typeof clip.dur !== 'number' || !Array.isArray(clip.words)) {
    return [`${where}: a clip is {ficheiro, hash, dur, words}`];
  }
  const faults: string[] = [];
  const segments = clip.ficheiro.split('/');
  if (clip.ficheiro !== expected || segments.length !== 3 || !segments.every((segment) => CLIP_SEGMENT.test(segment))) faults.push(`${where}: the clip's file must be ${expected}`);
  let last = 0;
  for (const word of clip.words) {
    if (!Array.isArray(word) || typeof word[0] !== 'string' || typeof word[1] !== 'number' || typeof word[2] !== 'number') {
      faults.push(`${where}: a word is [word, start, end]`);
      continue;
    }
    const [, start, end] = word as [string, number, number];
    if (start < last - 1e-9 || end < start) faults.push(`${where}: the word "${word[0]}" is out of order`);
    if (end > clip.dur + 1e-9) faults.push(`${where}: the word "${word[0]}" ends past the clip`);
    last = end;
  }
  const bytes = Object.hasOwn(clips, clip.ficheiro) ? clips[clip.ficheiro] : undefined;
  // A clip not in the media folder leaves its moment silent.
  if (bytes === undefined) return faults;
  const hash = await clipHash(bytes);
  if (hash !== clip.hash) faults.push(`${where}: the hash is ${clip.hash}, the file's ${hash}`);
  const ms = mp3PlayableMs(bytes);
  if (ms === null) faults.push(`${where}: ${clip.ficheiro} has no Xing or Info frame to measure`);
  else if (Math.abs(ms - clip.dur * 1000) > MS_TOLERANCE) faults.push(`${where}: dur is ${clip.dur} s, the file plays ${ms} ms`);
  return faults;
}

export async function checkSceneContent({ texts, clips }: SceneFiles, catalogue: readonly SceneEntry[]): Promise<string[]> {
  const faults: string[] = [];
  for (const entry of catalogue) {
    const wanted = [...(entry.only === undefined ? ['pt'] : []), ...(entry.en !== '' ? ['en'] : [])];
    for (const language of wanted) {
      if (!Object.hasOwn(texts, `${entry.key}/${language}.json`)) faults.push(`${entry.key}/${language}.json: the scene "${entry.id}" has no ${language} texts`);
    }
  }
  for (const [path, text] of Object.entries(texts)) {
    const match = /^([a-z]+)\/(pt|en)\.json$/.exec(path);
    if (!match) continue;
    const record = parse(path, text, faults);
    if (!record) continue;
    for (const [id, line] of Object.entries(isObject(record.lines) ? record.lines : {})) faults.push(...lineFaults(path, id, line));
    if (!isObject(record.words) || ['of', 'moment', 'go', 'stop', 'again'].some((key) => typeof (record.words as Json)[key] !== 'string')) {
      faults.push(`${path}: words needs of, moment, go, stop and again`);
    }
  }
  for (const [path, text] of Object.entries(texts)) {
    const match = /^([a-z]+)\/voz\.json$/.exec(path);
    if (!match) continue;
    const key = match[1];
    const record = parse(path, text, faults);
    if (!record) continue;
    for (const [language, voices] of Object.entries(record)) {
      if (!(LANGUAGES as readonly string[]).includes(language) || !isObject(voices)) {
        faults.push(`${path}: "${language}" is not a language of the scenes`);
        continue;
      }
      const linesText = texts[`${key}/${language}.json`];
      const lines = linesText ? (JSON.parse(linesText) as Json).lines : undefined;
      for (const [voice, set] of Object.entries(voices)) {
        if (!isObject(set)) {
          faults.push(`${path}: ${language} ${voice} is not a set of clips`);
          continue;
        }
        for (const [clipKey, clip] of Object.entries(set)) {
          const where = `${path}: ${language} ${voice} "${clipKey}"`;
          const line = clipKey.startsWith(`${key}-`) ? clipKey.slice(key.length + 1) : '';
          if (!isObject(lines) || !Object.hasOwn(lines, line)) faults.push(`${where}: no line "${line}" in ${key}/${language}.json`);
          faults.push(...(await clipFaults(where, clip, `${voice}/${SCENE_CLIP_FOLDERS[language]}/${clipKey}.mp3`, clips)));
        }
      }
    }
  }
  return faults;
}
