// Table blocks hold one row each; consecutive ones are gathered into a
// table. A table of contents links its rows to the chapters and articles
// they name.
import type { Block, ChapterEntry } from '../library/model';
import { plainText } from './neighbours';

export interface GatheredTable {
  blocks: Block[];
  head: string[][];
  body: string[][];
}

// "| a | b |" → ["a", "b"].
export function tableCells(texto: string): string[] {
  let row = texto.trim();
  if (row.startsWith('|')) row = row.slice(1);
  if (row.endsWith('|')) row = row.slice(0, -1);
  return row.split('|').map((cell) => cell.trim());
}

const SEPARATOR_CELL = /^:?-{3,}:?$/;

export const isSeparatorRow = (cells: string[]): boolean =>
  cells.length > 0 && cells.every((cell) => SEPARATOR_CELL.test(cell));

// Digits with blanks, points, commas, braces, backslashes, a sign and a
// percent sign: such a first cell is a value, not a row header.
const NUMBER_LIKE = /^[+\-−]?[\d\s.,{}\\]*\d[\d\s.,{}\\]*%?$/;

export const looksLikeNumber = (cell: string): boolean => NUMBER_LIKE.test(plainText(cell));

export function gatherTable(blocks: Block[]): GatheredTable {
  const rows = blocks.map((block) => tableCells(block.texto));
  const split = rows.findIndex(isSeparatorRow);
  if (split < 0) return { blocks, head: [], body: rows };
  return { blocks, head: rows.slice(0, split), body: rows.slice(split + 1).filter((row) => !isSeparatorRow(row)) };
}

// The form texts are compared in.
export function normalise(text: string): string {
  return text
    .normalize('NFC')
    .toLowerCase()
    .replace(/["'“”‘’«»„.,;:!?()]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

const longWords = (text: string) => normalise(text).split(' ').filter((word) => [...word].length >= 4);

// The share of the first text's words of four or more letters found in the
// second, a word counting when it occurs there or shares its first five
// letters with one of its words.
export function overlap(text: string, other: string): number {
  const words = longWords(text);
  if (words.length === 0) return 0;
  const theirs = normalise(other).split(' ');
  const starts = new Set(theirs.filter((word) => [...word].length >= 5).map((word) => [...word].slice(0, 5).join('')));
  const found = words.filter((word) => theirs.includes(word) || ([...word].length >= 5 && starts.has([...word].slice(0, 5).join(''))));
  return found.length / words.length;
}

export const OVERLAP_NEEDED = 0.5;
// A contents row is looked for this many article titles past the last match.
export const TITLES_LOOKED_AHEAD = 4;

export interface ContentsLink {
  capitulo: string;
  // The article's block, or none for a chapter's start.
  bloco?: string;
}

// Links for the row headers of a table under the heading `heading`: a row
// naming a chapter opens it; else it is matched with the best of the next
// few titles of the chapter the heading names (the one whose title is most
// found in the heading), and last by equality with any article's first
// sentence in the book.
export function contentsLinks(rows: string[], heading: string, chapters: ChapterEntry[]): (ContentsLink | null)[] {
  const byChapterTitle = new Map(chapters.map((entry) => [normalise(entry.titulo), entry]));
  const bySentence = new Map<string, ContentsLink>();
  for (const entry of chapters) {
    for (const [bloco, , sentence] of entry.titulos) {
      const key = normalise(sentence);
      if (!bySentence.has(key)) bySentence.set(key, { capitulo: entry.ficheiro, bloco });
    }
  }
  const bestChapter = (text: string): ChapterEntry | null => {
    let best: ChapterEntry | null = null;
    let score = OVERLAP_NEEDED;
    for (const entry of chapters) {
      const found = overlap(entry.titulo, text);
      if (found >= score && (best === null || found > score)) {
        best = entry;
        score = found;
      }
    }
    return best;
  };

  let chapter = bestChapter(heading);
  let last = -1;
  return rows.map((row) => {
    const key = normalise(row);
    if (key === '') return null;
    const named = byChapterTitle.get(key);
    if (named) {
      chapter = named;
      last = -1;
      return { capitulo: named.ficheiro };
    }
    if (chapter) {
      const titles = chapter.titulos;
      let best = -1;
      let score = OVERLAP_NEEDED;
      for (let at = last + 1; at < Math.min(titles.length, last + 1 + TITLES_LOOKED_AHEAD); at += 1) {
        const found = overlap(row, titles[at][2]);
        if (found >= score && (best < 0 || found > score)) {
          best = at;
          score = found;
        }
      }
      if (best >= 0) {
        last = best;
        return { capitulo: chapter.ficheiro, bloco: titles[best][0] };
      }
    }
    return bySentence.get(key) ?? null;
  });
}
