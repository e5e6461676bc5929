// What the reader takes from the library, the figures and the voice. Until
// those modules arrive this file stands in for them with the smallest
// working forms; at merge it becomes re-exports of the real ones.
import { useEffect, useState, type ReactNode } from 'react';
import type { Invoke } from '../shell';
import type { Block, BookRecord, ChapterEntry, ChapterRecord } from '../library/model';
import words from '../../texts/corrector-words';

// ---- library/catalogue.ts ------------------------------------------------

let catalogue: BookRecord[] | undefined;
const chapters = new Map<string, ChapterRecord>();

// Tests hand the reader its books and chapters.
export function set_library_for_tests(books: BookRecord[], loaded: ChapterRecord[]): void {
  catalogue = books;
  chapters.clear();
  for (const chapter of loaded) chapters.set(`${chapter.livro}/${chapter.ficheiro}`, chapter);
}

export function use_books(): BookRecord[] | undefined {
  return catalogue;
}

export function use_chapter(bookId: string, file: string | undefined): ChapterRecord | undefined {
  return file === undefined ? undefined : chapters.get(`${bookId}/${file}`);
}

export function book_title(_bookId: string, book: BookRecord): string {
  return book.titulo;
}

export function book_look(_bookId: string): { signature: string } | undefined {
  return undefined;
}

export function book_authors_entries(_bookId: string): { id: string; titulo: string }[] {
  return [];
}

export const sample_line = (): string => (words.libraryWords as { sample?: string }).sample ?? '';

// ---- library/markup.ts ---------------------------------------------------

export function plain_text(text: string): string {
  return text
    .replace(/\\([!-/:-@[-`{-~])/g, '\u0000$1')
    .replace(/[*$]/g, '')
    .replace(/\u0000/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

export function Markup({ text, highlight }: { text: string; highlight?: [number, number] }): ReactNode {
  if (!highlight) return <>{text}</>;
  const [start, end] = highlight;
  return (
    <>
      {text.slice(0, start)}
      <mark className="rd-spoken">{text.slice(start, end)}</mark>
      {text.slice(end)}
    </>
  );
}

// ---- library/formula.ts --------------------------------------------------

export function formula_parts(latex: string): { parts: string[]; axiomLabelRemoved: boolean } {
  return { parts: [latex], axiomLabelRemoved: false };
}

// ---- figures/FigureBlock.tsx ---------------------------------------------

export function FigureBlock({ block }: { block: Block; bookId: string; onAsk?: () => void; onListen?: () => void }) {
  return <figure className="rd-figure-stub">{block.texto}</figure>;
}

// ---- reader/voice --------------------------------------------------------

export interface VoiceState {
  livro: string | null;
  ficheiro: string | null;
  bloco: string | null;
  parte: number;
  tocando: boolean;
  parouEm: string | null;
  velocidade: number;
  dobrado: boolean;
  falta: number;
  semVoz: boolean;
}

const quiet: VoiceState = {
  livro: null,
  ficheiro: null,
  bloco: null,
  parte: 0,
  tocando: false,
  parouEm: null,
  velocidade: 1,
  dobrado: false,
  falta: 0,
  semVoz: false,
};

export function useVoiceState(): VoiceState {
  const [state] = useState(quiet);
  useEffect(() => undefined, []);
  return state;
}

export function setVoiceInvoke(_invoke: Invoke): void {}
export function play_chapter(_chapter: ChapterRecord, _bookId: string, _fromBlock?: string): void {}
export function play_fragment(_chapter: ChapterRecord, _bookId: string, _blocks: string[]): void {}

export function VoicePanel(_props: { chapter: ChapterRecord; entry?: ChapterEntry }) {
  return null;
}

export function VoiceStoppedBox(_props: { chapter: ChapterRecord; blockId: string; onOpenSheet(way: string): void }) {
  return null;
}
