// The ideas and their map as the content holds them, and the encyclopaedic
// entries (persons, places, peoples, objects, works, words, authors and
// ideas) shown in the entry panel. The content's keys are Portuguese words.

// ---- Ideas ------------------------------------------------------------------

// The relation kinds, as the content stores them; the last is drawn apart.
export const RELATION_KINDS = ['é a mesma ideia', 'já a viste', 'vais voltar a vê-la', 'cresce para', 'parece, mas não é'] as const;
export type RelationKind = (typeof RELATION_KINDS)[number];
export const LOOKALIKE: RelationKind = 'parece, mas não é';

export interface MapPoint {
  x: number;
  y: number;
}

// Where an idea lives: a book block, a lesson ("topic/lesson") or a scene.
export type IdeaHome = { livro: string; bloco: string } | { licao: string } | { cena: string };

// A place that shows a link: a book passage, a lesson or a scene.
export type LinkShown = { livro: string; de: string; ate: string } | { licao: string } | { cena: string };

export interface IdeaLink {
  tipo: RelationKind;
  outra: { id: string; nome: string; curso: string; grau: number; lugar: MapPoint };
  frase: string;
  mostra: LinkShown[];
  porque: string;
  inverso?: boolean;
}

export interface IdeaAhead {
  tipo: RelationKind;
  nome: string;
  frase: string;
  mostra: LinkShown[];
  para?: string;
}

export interface Idea {
  id: string;
  nome: string;
  mantem: string | null;
  curso: string;
  tema: string | null;
  temaNome: string | null;
  // Inline markup.
  texto: string;
  vive: IdeaHome[];
  espera: IdeaAhead[];
  lugar: MapPoint;
  ligacoes: IdeaLink[];
}

// ---- The map ----------------------------------------------------------------

export interface MapCourse {
  id: string;
  titulo: string;
  n: number;
  // A course announced as coming.
  breve: boolean;
}

export interface MapSummary {
  cursos: MapCourse[];
  entre: { a: string; b: string; n: number }[];
  ideias: number;
  ligacoes: number;
  centros: Record<string, MapPoint>;
  temas: { id: string; nome: string; curso: string; n: number }[];
}

// The map is cut in square tiles of this many map units, loaded as needed.
export const TILE_SIZE = 600;

export interface MapTile {
  pontos: { id: string; nome: string; curso: string; x: number; y: number }[];
  fios: { de: string; para: string; tipo: RelationKind; x1: number; y1: number; x2: number; y2: number }[];
}

export interface SearchRow {
  id: string;
  nome: string;
  curso: string;
  tema: string | null;
  // What the idea says, with what it keeps first.
  diz: string;
  // A book id, a blank and a block id.
  onde: string[];
}

// What one edition's map module exports.
export interface MapModule {
  resumo: MapSummary;
  ideias: Record<string, () => Promise<Idea>>;
  mosaicos: Record<string, () => Promise<MapTile>>;
  busca: () => Promise<SearchRow[]>;
}

// Course colours on the map; any other course is grey.
export const COURSE_COLOURS: Record<string, string> = {
  'pre-algebra': '#b48a2c',
  algebra: '#506a42',
  geometria: '#2f5d8a',
  trigonometria: '#a8402c',
  logica: '#6a4f8a',
  'algebra-linear': '#7a7a7a',
};
export const OTHER_COURSE_COLOUR = '#777';
export const courseColour = (course: string) => COURSE_COLOURS[course] ?? OTHER_COURSE_COLOUR;

// ---- Entries ----------------------------------------------------------------

export const ENTRY_KINDS = ['pessoa', 'lugar', 'povo', 'objeto', 'obra', 'palavra', 'autor', 'ideia'] as const;
export type EntryKind = (typeof ENTRY_KINDS)[number];

// A sentence's parts: text (in italics when `em`) and formulas. The lesson
// library, which holds the entries, imports this model, so the parts are
// spelled here rather than taken from it.
export type SentencePart = { t: string; em?: boolean } | { m: string };

export interface Sentence {
  n: number;
  partes: SentencePart[];
}

export interface EntryPicture {
  // "fotografia" or an illustration.
  natureza: string;
  legenda: string;
  // A picture file shipped with the entries, or the drawing itself.
  url?: string;
  svg?: string;
  autor: string;
  licenca: string;
  fonte?: string;
  fonteNome?: string;
}

export interface EntryClip {
  ficheiro: string;
  ms: number;
  hash: string;
  // From `desde` milliseconds into the clip, sentence `n` is being read.
  frases: { n: number; desde: number }[];
}

// A place an entry made from an idea points at.
export type EntryPlace =
  | { titulo: string; livro: string; bloco: string }
  | { titulo: string; cena: string }
  | { titulo: string; licao: string }
  | { titulo: string; ideia: string };

export interface Entry {
  id: string;
  titulo: string;
  tipo: EntryKind;
  datas?: string;
  resumo?: Sentence[];
  // Paragraphs of sentences.
  corpo?: Sentence[][];
  imagens?: EntryPicture[];
  ver_tambem?: string[];
  ligacoes?: IdeaLink[];
  vozes?: Record<string, EntryClip[]>;
  onde?: { curso: string; caminho: string; licao: string; titulo: string }[];
  livros?: string[];
  // Entries made from an idea: its text (inline markup) and its places.
  texto?: string;
  lugares?: EntryPlace[];
  ideia?: string;
}
