// The path lessons as the content holds them: an edition is its paths and
// the entries its lessons point at.
import type { Entry } from '../ideas/model';

export interface TextPart {
  t: string;
  em?: boolean;
}
export interface MathPart {
  m: string;
}
export type Part = TextPart | MathPart;

export interface LessonBlock {
  tipo: string;
  [field: string]: unknown;
}

export interface Lesson {
  id: string;
  titulo: string;
  blocos: LessonBlock[];
  partes?: unknown;
  vozes?: unknown;
}

export interface LessonChapter {
  titulo: string;
  licoes: string[];
}

export interface LessonPath {
  curso: string;
  caminho: string;
  livro: string;
  obra: string;
  capitulos: LessonChapter[];
  licoes: Record<string, Lesson>;
}

export interface LessonLibrary {
  caminhos: LessonPath[];
  verbetes: Entry[];
}
