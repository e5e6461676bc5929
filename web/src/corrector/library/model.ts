// The library's content model: what a catalogue module and a chapter module
// hold. The content's keys are Portuguese words, as the files store them.

export type CourseId =
  | 'pre-algebra'
  | 'algebra'
  | 'geometria'
  | 'trigonometria'
  | 'logica'
  | 'pre-calculo'
  | 'calculo'
  | 'probabilidades'
  | 'estatistica'
  | 'matematica-discreta';

export interface ChapterEntry {
  ficheiro: string;
  id: string;
  numero: string | null;
  titulo: string;
  // The numbers of the chapter's first and last numbered article.
  artigos: [string, string] | null;
  // Per numbered article: block id, article number, first sentence.
  titulos: [string, string, string][];
  vivo: boolean;
  voz: boolean;
  margem: boolean;
}

export interface BookRecord {
  id: string;
  titulo: string;
  original: string;
  autores: string[];
  traducao: string;
  licenca: string | null;
  atribuicao: string | null;
  credito: string | null;
  capitulos: ChapterEntry[];
  vivo: string | null;
}

export type AsideKind =
  | 'como-fazer'
  | 'fonte'
  | 'investiga'
  | 'analise'
  | 'pergunta-e-resposta'
  | 'ligacoes'
  | 'nota';

export type ToolPreset =
  | { tipo: 'grafico'; funcoes: string[]; janela?: { xmin: number; xmax: number }; janelas?: { xmin: number; xmax: number }[] }
  | { tipo: 'calcular'; expressao: string }
  | { tipo: 'ajustar'; x: number[]; y: number[]; modelo?: string }
  | { tipo: 'dados'; x: number[]; f?: number[]; y?: number[] }
  | { tipo: 'simular'; experiencia: string; parametros: Record<string, unknown>; vezes?: number };

export interface FigurePanel {
  kind: string;
  campos: Record<string, string>;
}

export interface VoiceClip {
  // voice "/" book "/" block id ".mp3"
  ficheiro: string;
  ms: number;
  // 16 hexadecimal digits naming the recording.
  hash: string;
  // [milliseconds, part index]: from then on that sentence is being read.
  marcas: [number, number][];
}

export type VoiceName = 'eve' | 'rex';

export interface FigureDescription {
  paineis: FigurePanel[];
  como?: string;
  name?: string;
  voices?: Partial<Record<VoiceName, VoiceClip>>;
  // A drawing of its own, checked when the content is built; shown as an image.
  svg?: string;
}

export type BlockType =
  | 'title'
  | 'heading'
  | 'subheading'
  | 'para'
  | 'example'
  | 'formula'
  | 'exercises'
  | 'exercise'
  | 'item'
  | 'table'
  | 'figure'
  | 'footnote';

export interface Block {
  id: string;
  tipo: BlockType;
  texto: string;
  aparte?: string;
  ferramenta?: 'calculadora';
  abre?: ToolPreset;
  motor?: string;
  axioma?: number;
  numero?: string;
  pagina?: number;
  figura?: FigureDescription;
}

export const READING_MODES = [
  'menos-abstrata',
  'com-um-exemplo',
  'mais-explicita',
  'mais-curta',
  'porque',
  'a-fundo',
] as const;
export type TextMode = (typeof READING_MODES)[number];

export interface MarginNote {
  palavras?: string;
  texto: string;
}

export interface MarginEntry {
  tenta?: { de: string; ate: string };
  notas?: MarginNote[];
  modos?: Partial<Record<TextMode, string>>;
  aprender?: string[];
  ideias?: string[];
  verbetes?: { palavras: string; id: string }[];
  cenas?: string[];
}

export interface WorkedLine {
  bloco: string;
  motor: string;
  dada?: boolean;
}

export interface WorkedExample {
  bloco: string;
  linhas: WorkedLine[];
  ate: string;
}

export interface Reference {
  de: string;
  texto: string;
  para: string | null;
}

export interface ChapterRecord {
  livro: string;
  ficheiro: string;
  id: string;
  titulo: string;
  blocos: Block[];
  margem: Record<string, MarginEntry>;
  exemplos: WorkedExample[];
  referencias: Reference[];
  // The sentences of each voiced block: [start, end) character spans.
  partes?: Record<string, [number, number][]>;
  vozes?: Partial<Record<VoiceName, Record<string, VoiceClip>>>;
}

export interface TaughtPassage {
  livro: string;
  capitulo: string;
  bloco: string;
  cenas?: string[];
  ideias?: string[];
}

// What one edition's catalogue module exports.
export interface CatalogueModule {
  livros: BookRecord[];
  capitulos: Record<string, () => Promise<ChapterRecord>>;
  aprendido: Record<string, TaughtPassage[]>;
}

// The place a book was left at, kept with the book's state.
export interface BookPlace {
  capitulo: string;
  bloco: string;
  em: number;
}
