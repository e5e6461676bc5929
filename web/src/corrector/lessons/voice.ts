// A lesson as the voice reader reads it: a pseudo chapter "licao:" and the
// key, whose blocks are the lesson's sentence ids with a clip. The reading
// runs through the title, sections, readable blocks and statements, and
// stops after each item's last statement; an item's other parts are read
// only when asked, as fragments.
import type { VoiceRecord } from '../reader/voice/voice-reader';
import type { Lesson } from './model';
import { lessonSentences, type LessonSentence } from './sentence-ids.mjs';

export const LESSON_FILE_PREFIX = 'licao:';
export const lessonFile = (key: string) => `${LESSON_FILE_PREFIX}${key}`;

export interface LessonVoice {
  // The lesson's run, read by "Listen to the lesson".
  reading: VoiceRecord;
  // Every voiced sentence, for the parts read on their own.
  all: VoiceRecord;
  stops: string[];
  sentences: LessonSentence[];
}

const voiced = (lesson: Lesson) => {
  const clips = lesson.vozes ?? {};
  return (id: string) => Object.values(clips).some((byId) => byId !== undefined && Object.hasOwn(byId, id));
};

export function lessonVoice(key: string, lesson: Lesson): LessonVoice {
  const sentences = lessonSentences(lesson);
  const has = voiced(lesson);
  const record = (chosen: LessonSentence[]): VoiceRecord => ({
    ficheiro: lessonFile(key),
    blocos: chosen.map((one) => ({ id: one.id, tipo: 'para', texto: one.text })) as VoiceRecord['blocos'],
    partes: lesson.partes ?? {},
    vozes: lesson.vozes ?? {},
  });
  const read = sentences.filter((one) => one.kind === 'read' && has(one.id));
  return {
    reading: record(read),
    all: record(sentences.filter((one) => has(one.id))),
    stops: read.filter((one) => one.stop === true).map((one) => one.id),
    sentences,
  };
}

