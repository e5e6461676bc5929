// The chapter loaders of an edition: one lazily loaded module per chapter
// file, merged with the chapter's recorded voice when it has a voice file.
import type { BookRecord, ChapterEntry, ChapterRecord } from '../../corrector/library/model';

type Loaders = Record<string, () => Promise<unknown>>;

// What a chapter's voice file holds: the sentences and the clips.
export type ChapterVoice = Pick<ChapterRecord, 'partes' | 'vozes'>;

// `files` and `voices` are the edition folder's chapter and voice modules by
// path ("./b28/08.json", "./b28/08.voz.json"); a listed chapter without a
// file has no loader.
export function chapterLoaders(livros: readonly BookRecord[], files: Loaders, voices: Loaders): Record<string, () => Promise<ChapterRecord>> {
  const loaders: Record<string, () => Promise<ChapterRecord>> = {};
  for (const book of livros) {
    for (const entry of book.capitulos) {
      const path = `./${book.id}/${entry.ficheiro}`;
      const file = files[`${path}.json`];
      if (file === undefined) continue;
      const voice = voices[`${path}.voz.json`];
      loaders[`${book.id}/${entry.ficheiro}`] = async () => {
        const [chapter, recorded] = await Promise.all([file(), voice?.()]);
        return { ...(chapter as ChapterRecord), ...((recorded ?? {}) as ChapterVoice) };
      };
    }
  }
  return loaders;
}

// A catalogue's chapter entry: what is not given is absent or false.
export const chapterEntry = (ficheiro: string, id: string, numero: string | null, titulo: string, more: Partial<ChapterEntry> = {}): ChapterEntry => ({
  ficheiro,
  id,
  numero,
  titulo,
  artigos: null,
  titulos: [],
  vivo: false,
  voz: false,
  margem: false,
  ...more,
});
