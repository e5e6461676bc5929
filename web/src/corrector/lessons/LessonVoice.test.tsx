import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands } from '../testing/scripted-commands';
import { LessonScreen } from './LessonScreen';
import { setLessonLibraryForTests } from './library';
import type { VoiceRecord } from '../reader/voice/voice-reader';

const played = vi.hoisted(() => [] as Array<{ record: VoiceRecord; book: string; stops?: string[] }>);
vi.mock('../reader/voice/voice-reader', async (importOriginal) => {
  const real = await importOriginal<typeof import('../reader/voice/voice-reader')>();
  return { ...real, playChapter: (record: VoiceRecord, book: string, _from?: string, stops?: string[]) => void played.push({ record, book, stops }) };
});

let mounted: MountedScreen | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

describe('the voiced sample lesson', () => {
  it('reads its pseudo chapter with the stops after each item’s statement', async () => {
    const pt = (await import('../../content/lessons/pt/index')).default;
    setLessonLibraryForTests(pt);
    const key = 'algebra/desde-o-principio/01-letras-em-vez-de-numeros';
    mounted = await mountScreen(LessonScreen, { screen: 'licao', depth: 1, licao: key }, scriptedCommands());
    await settle();
    await click(buttonNamed(mounted.container, 'Listen to the lesson'));
    const [{ record, book, stops }] = played;
    expect(book).toBe(key);
    expect(record.ficheiro).toBe(`licao:${key}`);
    expect(record.blocos.map((block) => block.id)).toEqual(['01.titulo', '01.s1', '01.s1.1', '01.s1.2', '01.s1.3', '01.pr-1.e1', '01.ex-1.e1']);
    expect(stops).toEqual(['01.pr-1.e1', '01.ex-1.e1']);
    for (const id of record.blocos.map((block) => block.id)) {
      expect(record.vozes?.eve?.[id]?.ficheiro).toBe(`eve/licoes/algebra.desde-o-principio.01-letras-em-vez-de-numeros.${id}.mp3`);
    }
  });
});
