// What a question in the student's own words is sent with: where it was
// asked, the lesson or page it is about, the student's work there, the help
// already given and the last few questions and answers. The service answers
// from this alone, so it is bounded here before it leaves.
import type { MarkKind } from '../home/summaries';

// The longest question the service takes.
export const QUESTION_MAX_CHARACTERS = 600;
// The longest lesson text sent; a longer lesson goes as its first section and
// the section of the exercise asked about.
export const LESSON_TEXT_MAX_CHARACTERS = 50_000;
// Questions and answers of the conversation sent with a new question.
export const CONVERSATION_SENT = 4;
// Between the first section and the exercise's, where the lesson was cut.
export const LESSON_CUT = '[…]';

export interface QuestionPath {
  curso: string;
  caminho: string;
  livro: string;
  antes: string[];
}

export interface QuestionLesson {
  id: string;
  titulo: string;
  texto: string;
}

export interface QuestionAbout {
  tipo: string;
  numero: string | null;
  linha: number | null;
  feito: string | null;
}

// A line of the student's work: its number, its mark and what was said of it.
export interface WorkLine {
  linha: number;
  marca: string;
  diz: string;
}

export interface QuestionHelps {
  pistas: number;
  de: number;
  passos_dados: number;
  resolucao_aberta: boolean;
  resolvido: boolean;
}

export interface Exchange {
  pergunta: string;
  resposta: string;
}

export interface QuestionContext {
  caminho: QuestionPath;
  licao: QuestionLesson;
  sobre: QuestionAbout;
  trabalho: WorkLine[];
  ajudas: QuestionHelps;
  conversa: Exchange[];
  pergunta: string;
}

export const NO_PATH: QuestionPath = { curso: '', caminho: '', livro: '', antes: [] };
export const NO_HELPS: QuestionHelps = { pistas: 0, de: 0, passos_dados: 0, resolucao_aberta: false, resolvido: false };

// The question as sent: trimmed, and cut to what the service takes. Cut by
// characters as a person counts them, so no surrogate pair is split.
export function sentQuestion(text: string): string {
  return [...text.trim()].slice(0, QUESTION_MAX_CHARACTERS).join('');
}

const SECTION_START = /^#{1,3} /;

// The lesson text split where a heading starts a section; text before the
// first heading belongs to the first section.
function sectionsOf(text: string): string[] {
  const sections: string[][] = [[]];
  for (const line of text.split('\n')) {
    if (SECTION_START.test(line) && sections[sections.length - 1].some((kept) => kept.trim() !== '')) sections.push([]);
    sections[sections.length - 1].push(line);
  }
  return sections.map((lines) => lines.join('\n').trim());
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The lesson text as sent. A lesson within the bound goes whole; a longer
// one as its first section, the cut mark, and the section that names the
// exercise asked about (as "Exercício 1.2", "Problema 3", …).
export function sentLessonText(text: string, exercise: string | null): string {
  if (text.length <= LESSON_TEXT_MAX_CHARACTERS) return text;
  const sections = sectionsOf(text);
  const names = exercise === null ? null : new RegExp(`^(?:#+ *)?(?:Exerc[ií]cio|Problema|Exercise|Problem) +${escaped(exercise)}(?![\\w.])`, 'm');
  const held = names === null ? undefined : sections.slice(1).find((section) => names.test(section));
  const parts = held === undefined ? [sections[0], LESSON_CUT] : [sections[0], LESSON_CUT, held];
  return parts.join('\n\n').slice(0, LESSON_TEXT_MAX_CHARACTERS);
}

export interface ContextParts {
  caminho?: QuestionPath;
  licao: QuestionLesson;
  sobre: QuestionAbout;
  trabalho?: WorkLine[];
  ajudas?: Partial<QuestionHelps>;
  conversa?: readonly Exchange[];
}

export function questionContext(parts: ContextParts, question: string): QuestionContext {
  return {
    caminho: parts.caminho ?? NO_PATH,
    licao: { ...parts.licao, texto: sentLessonText(parts.licao.texto, parts.sobre.numero) },
    sobre: parts.sobre,
    trabalho: parts.trabalho ?? [],
    ajudas: { ...NO_HELPS, ...parts.ajudas },
    conversa: (parts.conversa ?? []).slice(-CONVERSATION_SENT).map(({ pergunta, resposta }) => ({ pergunta, resposta })),
    pergunta: sentQuestion(question),
  };
}

// The marks of the work as the service names them.
export const WORK_MARKS: Record<MarkKind, string> = {
  given: 'dada',
  right: 'certa',
  wrong: 'errada',
  carried: 'vem',
  open: 'nao-lida',
};

// A question about a page or one of its lines: pages are not lessons, so the
// path is empty and the lesson is "page" without text.
export function pageContext(line: number | null, trabalho: WorkLine[], conversa: readonly Exchange[]): ContextParts {
  return {
    licao: { id: 'page', titulo: '', texto: '' },
    sobre: { tipo: 'pagina', numero: null, linha: line, feito: null },
    trabalho,
    conversa,
  };
}

export const pagePlace = (notebookId: string) => `pagina:${notebookId}`;
