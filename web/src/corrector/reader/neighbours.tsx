// What the reader takes from the library, the figures and the voice. Until
// those modules arrive this file stands in for them with the smallest
// working forms; at merge it becomes re-exports of the real ones.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { KEYS, readBookStopsBeforeExample, writeLocal } from '../../storage/disk';
import type { Invoke } from '../shell';
import type { Block, BookRecord, CatalogueModule, ChapterEntry, ChapterRecord } from '../library/model';
import words from '../../texts/corrector-words';

// ---- library/catalogue.ts ------------------------------------------------

let catalogue: CatalogueModule | null = null;

// Tests hand the reader a catalogue of their own.
export function set_library_for_tests(_edition: 'pt' | 'en', module?: CatalogueModule): void {
  catalogue = module ?? null;
}

export function use_books(): BookRecord[] | undefined {
  return catalogue?.livros;
}

export function use_chapter(bookId: string, file: string | null | undefined): ChapterRecord | undefined {
  const [chapter, setChapter] = useState<ChapterRecord | undefined>(undefined);
  useEffect(() => {
    const load = file ? catalogue?.capitulos[`${bookId}/${file}`] : undefined;
    if (!load) return undefined;
    let alive = true;
    void load().then((record) => alive && setChapter(record));
    return () => {
      alive = false;
    };
  }, [bookId, file]);
  return chapter;
}

// ---- library/places.ts ---------------------------------------------------

export function article_of_block(blockId: string): string | null {
  const part = blockId.split('.')[1];
  return part !== undefined && /^\d+[a-z]?$/.test(part) ? part : null;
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
  return (
    <figure className="rd-figure-stub" data-block={block.id}>
      {block.texto}
    </figure>
  );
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
  return quiet;
}

export function setVoiceInvoke(_invoke: Invoke): void {}
export function play_chapter(_chapter: ChapterRecord, _bookId: string, _fromBlock?: string): void {}
export function play_fragment(_chapter: ChapterRecord, _bookId: string, _blocks: string[]): void {}

export function VoicePanel(_props: { chapter: ChapterRecord; entry?: ChapterEntry }) {
  return null;
}

export function VoiceStoppedBox(_props: { chapter?: Pick<ChapterRecord, 'ficheiro'>; blockId: string; onOpenSheet?: (way: string) => void }) {
  return null;
}

const stopListeners = new Set<() => void>();

export function set_stops_before_example(on: boolean): void {
  writeLocal(KEYS.bookStop, on ? 'sim' : 'nao');
  for (const listener of [...stopListeners]) listener();
}

export function useStopsBeforeExample(): boolean {
  return useSyncExternalStore((listener) => {
    stopListeners.add(listener);
    return () => stopListeners.delete(listener);
  }, readBookStopsBeforeExample);
}
