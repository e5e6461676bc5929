// Searching the help: the text is compared without accents, case or
// repeated spaces. An article scores 3 when its title holds the query, 2 when
// one of its other words or a sentence of its answer does, 1 when any other
// sentence does; results come by score, then in the order of the subjects,
// each with a snippet around the match.
import type { HelpArticle } from './article';
import type { HelpContent } from './content-check';

// Fewer characters than this search nothing.
export const SEARCH_MIN_CHARACTERS = 2;
// Characters of a snippet on either side of the match.
export const SNIPPET_REACH = 46;
const ELLIPSIS = '…';

// Folds a text for comparing, keeping one folded character per character of
// the original where it can, so a match found in the folded text can be cut
// from the original: accents go, case goes, runs of spaces become one.
export function foldText(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/\s+/g, ' ')
    .trim();
}

// The folded text with, for each of its characters, where it starts in the
// original: the snippet is cut from the original text.
function folded(text: string): { text: string; at: number[] } {
  let out = '';
  const at: number[] = [];
  let lastSpace = true;
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i];
    if (/\s/.test(char)) {
      if (!lastSpace) {
        out += ' ';
        at.push(i);
      }
      lastSpace = true;
      continue;
    }
    lastSpace = false;
    const plain = char.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
    for (const piece of plain) {
      out += piece;
      at.push(i);
    }
  }
  return { text: out, at };
}

export interface SearchHit {
  article: HelpArticle;
  score: number;
  // The text around the match, cut at words, with "…" where it was cut.
  snippet: string;
}

function sentencesOf(text: string): string[] {
  return text.split(/(?<=[.!?…:])\s+/).filter((sentence) => sentence.trim() !== '');
}

// Every text of the article that is neither its title, its other words nor
// its answer.
function otherTexts(article: HelpArticle): string[] {
  const texts: string[] = [];
  for (const block of article.blocks) {
    switch (block.kind) {
      case 'paragraph':
        texts.push(block.text);
        break;
      case 'steps':
        texts.push(...block.steps.map((step) => step.text));
        break;
      case 'exemplo':
      case 'nota':
        texts.push(block.title, ...block.paragraphs);
        break;
      case 'par':
        texts.push(block.title);
        break;
      case 'medida':
        texts.push(block.title);
        for (const row of block.rows) {
          if (row.kind === 'barra') texts.push(row.label, row.under);
          else if (row.kind === 'conta') texts.push(`${row.label} ${row.value}`);
          else if (row.kind === 'fichas') texts.push(...row.chips.map((chip) => chip.label));
          else texts.push(row.text);
        }
        break;
    }
  }
  return texts.flatMap(sentencesOf);
}

// Up to SNIPPET_REACH characters either side of the match, cut where a word
// ends, with an ellipsis on each cut side.
export function snippetAround(text: string, query: string): string | null {
  const { text: plain, at } = folded(text);
  const found = plain.indexOf(query);
  if (found < 0) return null;
  const matchStart = at[found];
  const matchEnd = found + query.length < at.length ? at[found + query.length] : text.length;
  let start = Math.max(0, matchStart - SNIPPET_REACH);
  let end = Math.min(text.length, matchEnd + SNIPPET_REACH);
  // A cut inside a word moves to the word's edge nearer the match.
  if (start > 0 && /\S/.test(text[start - 1])) {
    const space = text.slice(start, matchStart).search(/\s/);
    start = space < 0 ? matchStart : start + space + 1;
  }
  if (end < text.length && /\S/.test(text[end])) {
    const before = text.slice(matchEnd, end);
    const space = before.search(/\s\S*$/);
    end = space < 0 ? matchEnd : matchEnd + space;
  }
  const middle = text.slice(start, end).trim();
  return `${start > 0 ? ELLIPSIS : ''}${middle}${end < text.length ? ELLIPSIS : ''}`;
}

// The start of the answer, for an article found by its title or its name:
// as long as a snippet, cut where a word ends.
function leadOf(answer: string): string {
  const most = SNIPPET_REACH * 2;
  return answer.length <= most ? answer : `${answer.slice(0, most + 1).replace(/\s+\S*$/, '')}${ELLIPSIS}`;
}

function scoreOf(article: HelpArticle, query: string): { score: number; snippet: string } | null {
  if (foldText(article.title).includes(query)) return { score: 3, snippet: snippetAround(article.answer, query) ?? leadOf(article.answer) };
  for (const word of article.also) {
    if (foldText(word).includes(query)) return { score: 2, snippet: word };
  }
  for (const sentence of sentencesOf(article.answer)) {
    const snippet = snippetAround(sentence, query);
    if (snippet !== null) return { score: 2, snippet };
  }
  for (const sentence of otherTexts(article)) {
    const snippet = snippetAround(sentence, query);
    if (snippet !== null) return { score: 1, snippet };
  }
  return null;
}

// Null when the query is too short to search.
export function searchHelp(content: HelpContent, query: string): SearchHit[] | null {
  const wanted = foldText(query);
  if ([...wanted].length < SEARCH_MIN_CHARACTERS) return null;
  // A word users call an article by finds that article by its title too.
  const named = Object.entries(content.words)
    .filter(([, words]) => words.some((word) => foldText(word) === wanted))
    .map(([id]) => id);
  const hits: SearchHit[] = [];
  content.articles.forEach((article) => {
    let best = scoreOf(article, wanted);
    if (named.includes(article.id) && (best === null || best.score < 3)) best = { score: 3, snippet: leadOf(article.answer) };
    if (best) hits.push({ article, ...best });
  });
  // A stable sort keeps the subjects' order among equal scores.
  return hits.sort((a, b) => b.score - a.score);
}
