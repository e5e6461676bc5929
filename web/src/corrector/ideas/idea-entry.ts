// An idea shown in the entry panel: an entry of kind "ideia" made from the
// idea record, with its places (book blocks, scenes, lessons and the idea's
// own screen), each title shown once.
import { IDEA_ENTRY_PREFIX } from './entry-panel';
import type { Entry, EntryPlace, Idea } from './model';

export interface IdeaEntryContext {
  courseTitle(course: string): string;
  // Null for a scene the program does not offer.
  sceneTitle(scene: string): string | null;
  bookLabel(book: string, block: string): string;
  w: { keeps: string; seeItMove: string; learnStepByStep: string; acrossCourses: string };
}

export function entryOfIdea(idea: Idea, context: IdeaEntryContext): Entry {
  const { w } = context;
  const course = context.courseTitle(idea.curso);
  const places: EntryPlace[] = [];
  for (const home of idea.vive) {
    if ('livro' in home) places.push({ titulo: context.bookLabel(home.livro, home.bloco), livro: home.livro, bloco: home.bloco });
    else if ('cena' in home) {
      const title = context.sceneTitle(home.cena);
      if (title !== null) places.push({ titulo: `${w.seeItMove}${title.toLowerCase()}`, cena: home.cena });
    } else {
      const topic = idea.temaNome ? `: ${idea.temaNome}` : '';
      places.push({ titulo: `${course} · ${w.learnStepByStep}${topic}`, licao: home.licao });
    }
  }
  places.push({ titulo: w.acrossCourses, ideia: idea.id });
  const titles = new Set<string>();
  const lugares = places.filter((place) => !titles.has(place.titulo) && titles.add(place.titulo));
  const linked = [...new Set(idea.ligacoes.map((link) => `${IDEA_ENTRY_PREFIX}${link.outra.id}`))];
  return {
    id: `${IDEA_ENTRY_PREFIX}${idea.id}`,
    titulo: idea.nome,
    tipo: 'ideia',
    datas: course,
    resumo: idea.mantem ? [{ n: 1, partes: [{ t: `${w.keeps}${idea.mantem}.` }] }] : [],
    texto: idea.texto,
    ver_tambem: linked,
    ligacoes: idea.ligacoes,
    lugares,
    ideia: idea.id,
  };
}
