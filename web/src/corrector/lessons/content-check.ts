// The path lessons as the build reads them: every path file of both editions
// and the lesson clips present in the media folder. A fault (a lesson listed
// twice or in no chapter, a block of no known kind or without its fields, a
// figure drawing that could run or fetch anything, a slip, scene or variant
// family that does not exist, a clip that differs from its file) stops the
// build, named by its file and lesson. Nothing here touches the file system.
import { SLIP_CODES } from '../../texts/slips';
import { checkDataFigure } from '../figures/lesson/content-check';
import { clipFaults, svgFaults } from '../library/content-check';
import { SCENES } from '../scenes/catalogue';
import { lessonSentences } from './sentence-ids.mjs';
import { VARIANT_FAMILY_IDS } from './variant-ids';
import type { Lesson } from './model';

export interface LessonFiles {
  // By path in the lessons folder ("pt/algebra-pelos-problemas.json").
  texts: Record<string, string>;
  // By path in the media folder ("eve/licoes/algebra.desde-o-principio.01-….01.s1.1.mp3").
  clips: Record<string, Uint8Array>;
}

// The folder of the lessons' clips under each voice.
export const LESSON_CLIP_FOLDER = 'licoes';
export const PATHS_OF_EDITION: Record<string, readonly string[]> = {
  pt: ['na-pratica', 'pelos-problemas', 'desde-o-principio'],
  en: ['na-pratica', 'pelos-problemas', 'desde-o-principio', 'in-pictures'],
};

const PATH_FILE = /^(pt|en)\/([a-z0-9-]+)\.json$/;
// The entries beside the paths are the map's to check.
const ENTRIES_FILE = /^(pt|en)\/verbetes\.json$/;
const LESSON_ID = /^\d{2}(-[a-z0-9]+)*$/;
const VOICE_FILE = /\.voz\.json$/;

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === 'string';
const isList = (value: unknown): value is unknown[] => Array.isArray(value);
const isParts = (value: unknown) =>
  isList(value) && value.every((part) => isObject(part) && (isText(part.t) || isText(part.m)));

export const lessonClipFile = (voice: string, course: string, path: string, lesson: string, sentence: string) =>
  `${voice}/${LESSON_CLIP_FOLDER}/${course}.${path}.${lesson}.${sentence}.mp3`;

// What each block kind must hold, as a sentence of what is missing; null when it holds.
function blockFault(block: Json, inItem: boolean): string | null {
  switch (block.tipo) {
    case 'titulo':
    case 'secao':
      return isText(block.texto) ? null : 'a text';
    case 'paragrafo':
      return isParts(block.partes) ? null : 'its parts';
    case 'formula':
      return isText(block.latex) ? null : 'its latex';
    case 'lista':
      return isList(block.itens) && block.itens.every(isParts) && typeof block.numerada === 'boolean' ? null : 'numerada and items of parts';
    case 'figura': {
      if (!isText(block.numero) || !isParts(block.legenda) || !isText(block.svg)) return 'a number, a caption and its svg';
      const faults = svgFaults(block.svg);
      return faults.length === 0 ? null : `an svg with ${faults.join(', ')}`;
    }
    case 'figura-de-dados': {
      const faults = checkDataFigure(block);
      return faults.length === 0 ? null : faults.join('; ');
    }
    case 'scene':
      return isText(block.id) && SCENES.some((scene) => scene.id === block.id) ? null : `a scene of the catalogue (not "${String(block.id)}")`;
    case 'doubter':
      return isText(block.slip) && (SLIP_CODES as readonly string[]).includes(block.slip) && isParts(block.diz) && isList(block.resposta)
        ? null
        : `a slip of the catalogue (not "${String(block.slip)}"), what it says and an answer`;
    case 'problema':
    case 'exercicio':
      return inItem ? 'to stand outside another item' : null;
    default:
      return `a known kind (not "${String(block.tipo)}")`;
  }
}

function itemFaults(where: string, item: Json): string[] {
  const faults: string[] = [];
  if (!isText(item.numero) || item.numero === '') faults.push(`${where}: an item without a number`);
  if (!isList(item.enunciado)) faults.push(`${where}: no statement`);
  if (!isList(item.resolucao) || !item.resolucao.every((line) => isObject(line) && isText(line.latex) && isParts(line.porque) && (line.supondo === undefined || (isList(line.supondo) && line.supondo.every(isText))))) {
    faults.push(`${where}: a worked solution is lines of {latex, porque, supondo}`);
  }
  if (item.resposta !== undefined && !isText(item.resposta)) faults.push(`${where}: the answer is a text`);
  if (item.pistas !== undefined && !(isList(item.pistas) && item.pistas.every(isParts))) faults.push(`${where}: hints are parts`);
  if (item.perguntas !== undefined && !(isList(item.perguntas) && item.perguntas.every((one) => isObject(one) && isParts(one.pergunta) && isParts(one.resposta)))) {
    faults.push(`${where}: prepared questions are {pergunta, resposta} parts`);
  }
  if (item.figura !== undefined) faults.push(...checkDataFigure(item.figura).map((fault) => `${where}: ${fault}`));
  if (item.constroi !== undefined && !(isObject(item.constroi) && isText(item.constroi.variaveis) && isText(item.constroi.condicao))) faults.push(`${where}: constroi is {variaveis, condicao}`);
  if (item.parecido !== undefined && !(VARIANT_FAMILY_IDS as readonly unknown[]).includes(item.parecido)) faults.push(`${where}: no variant family "${String(item.parecido)}"`);
  if (item.aposta !== undefined && typeof item.aposta !== 'boolean') faults.push(`${where}: aposta is true or false`);
  for (const [field, blocks] of [['enunciado', item.enunciado], ['discussao', item.discussao]] as const) {
    for (const inner of isList(blocks) ? blocks : []) {
      const fault = isObject(inner) ? blockFault(inner, true) : 'to be a block';
      if (fault !== null) faults.push(`${where}: a block of its ${field} needs ${fault}`);
    }
  }
  return faults;
}

async function lessonFaults(where: string, path: Json, lesson: Json, clips: LessonFiles['clips']): Promise<string[]> {
  const faults: string[] = [];
  if (!isText(lesson.titulo) || !isList(lesson.blocos)) return [`${where}: a lesson is {id, titulo, blocos}`];
  const numbers = new Set<string>();
  for (const block of lesson.blocos) {
    if (!isObject(block)) {
      faults.push(`${where}: a block is an object`);
      continue;
    }
    const fault = blockFault(block, false);
    if (fault !== null) faults.push(`${where}: a "${String(block.tipo)}" block needs ${fault}`);
    if (block.tipo === 'problema' || block.tipo === 'exercicio') {
      const named = `${block.tipo} ${String(block.numero)}`;
      if (numbers.has(named)) faults.push(`${where}: ${named} appears twice`);
      numbers.add(named);
      faults.push(...itemFaults(`${where}: ${named}`, block));
    }
  }
  if (faults.length > 0) return faults;
  // The voice: every clip names a sentence of the lesson that is read, its file and spans where they belong.
  const sentences = new Map(lessonSentences(lesson as unknown as Lesson).map((one) => [one.id, one.text]));
  const partes = isObject(lesson.partes) ? lesson.partes : {};
  for (const [id, spans] of Object.entries(partes)) {
    const text = sentences.get(id);
    if (text === undefined || text === '') faults.push(`${where}: partes names "${id}", which is no sentence of the lesson`);
    else if (!isList(spans) || !spans.every((span) => isList(span) && (span[0] as number) >= 0 && (span[0] as number) < (span[1] as number) && (span[1] as number) <= text.length)) {
      faults.push(`${where}: "${id}": a sentence span lies outside its text of ${text.length} characters`);
    }
  }
  for (const [voice, byId] of Object.entries(isObject(lesson.vozes) ? lesson.vozes : {})) {
    for (const [id, clip] of Object.entries(isObject(byId) ? byId : {})) {
      const at = `${where}: "${id}" (${voice})`;
      if (!sentences.get(id)) faults.push(`${at}: no sentence of the lesson is read there`);
      const file = lessonClipFile(voice, String(path.curso), String(path.caminho), String(lesson.id), id);
      if (isObject(clip) && clip.ficheiro !== file) faults.push(`${at}: the clip is ${String(clip.ficheiro)}, not ${file}`);
      faults.push(...(await clipFaults(at, clip, clips, isList(partes[id]) ? (partes[id] as unknown[]).length : null)));
    }
  }
  return faults;
}

export async function checkLessonContent({ texts, clips }: LessonFiles): Promise<string[]> {
  const faults: string[] = [];
  for (const [file, text] of Object.entries(texts)) {
    if (VOICE_FILE.test(file) || ENTRIES_FILE.test(file)) continue;
    const match = PATH_FILE.exec(file);
    if (match === null) {
      faults.push(`${file}: not a path file (pt/ or en/ and course-path.json)`);
      continue;
    }
    let path: unknown;
    try {
      path = JSON.parse(text);
    } catch {
      faults.push(`${file}: not JSON`);
      continue;
    }
    if (!isObject(path) || !isText(path.curso) || !isText(path.caminho) || !isText(path.livro) || !isText(path.obra) || !isList(path.capitulos) || !isObject(path.licoes)) {
      faults.push(`${file}: a path is {curso, caminho, livro, obra, capitulos, licoes}`);
      continue;
    }
    if (`${path.curso}-${path.caminho}` !== match[2]) faults.push(`${file}: holds ${path.curso}/${path.caminho}, not what its name says`);
    if (!PATHS_OF_EDITION[match[1]].includes(path.caminho)) faults.push(`${file}: "${path.caminho}" is no path of the ${match[1]} edition`);
    const listed = new Map<string, number>();
    for (const chapter of path.capitulos) {
      if (!isObject(chapter) || !isText(chapter.titulo) || !isList(chapter.licoes) || !chapter.licoes.every(isText)) {
        faults.push(`${file}: a chapter is {titulo, licoes}`);
        continue;
      }
      for (const id of chapter.licoes as string[]) listed.set(id, (listed.get(id) ?? 0) + 1);
    }
    for (const [id, count] of listed) {
      if (count > 1) faults.push(`${file}: lesson "${id}" is listed ${count} times`);
      if (!Object.hasOwn(path.licoes, id)) faults.push(`${file}: lesson "${id}" is listed but not written`);
    }
    for (const [id, lesson] of Object.entries(path.licoes)) {
      const where = `${file}: lesson "${id}"`;
      if (!listed.has(id)) faults.push(`${where}: in no chapter`);
      if (!LESSON_ID.test(id)) faults.push(`${where}: an id starts with two digits`);
      if (!isObject(lesson) || lesson.id !== id) {
        faults.push(`${where}: its id is not its key`);
        continue;
      }
      faults.push(...(await lessonFaults(where, path, lesson, clips)));
    }
  }
  return faults;
}
