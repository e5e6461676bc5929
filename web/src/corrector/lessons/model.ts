// The path lessons as the content holds them: an edition is its paths and
// the entries its lessons point at.
import type { Entry } from '../ideas/model';
import type { VoiceClip, VoiceName } from '../library/model';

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

// A line of a worked solution: the formula, why it follows and what it
// assumes.
export interface SolutionLine {
  latex: string;
  porque: Part[];
  supondo?: string[];
}

export interface PreparedQuestion {
  pergunta: Part[];
  resposta: Part[];
}

export interface DataFigureRecord {
  kind: string;
  campos: Record<string, string>;
}

// The numbers the student chooses for letters, and the relation they must
// satisfy ("a + b = 10").
export interface Build {
  variaveis: string;
  condicao: string;
}

export type ItemKind = 'problema' | 'exercicio';

// A problem or an exercise, as its block holds it.
export interface ItemBlock extends LessonBlock {
  tipo: ItemKind;
  numero: string;
  enunciado: LessonBlock[];
  resposta?: string;
  resolucao: SolutionLine[];
  pistas?: Part[][];
  discussao?: LessonBlock[];
  figura?: DataFigureRecord;
  constroi?: Build;
  perguntas?: PreparedQuestion[];
  parecido?: string;
  aposta?: boolean;
}

export const isItemBlock = (block: LessonBlock): block is ItemBlock => block.tipo === 'problema' || block.tipo === 'exercicio';

export interface Lesson {
  id: string;
  titulo: string;
  blocos: LessonBlock[];
  // Sentence spans of each voiced text, by sentence id.
  partes?: Record<string, [number, number][]>;
  vozes?: Partial<Record<VoiceName, Record<string, VoiceClip>>>;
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
