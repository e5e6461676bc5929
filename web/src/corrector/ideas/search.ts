// Searching the ideas: the index filtered by course, topic and the query
// (found in the name or in what the idea says, in any case), grouped by
// course, each result with its name cut around the match and a snippet.
import type { SearchRow } from './model';

export const SNIPPET_CHARACTERS = 80;
export const SNIPPET_BEFORE = 30;
export const SNIPPET_AFTER = 50;
// The own-link sheet offers at most this many ideas.
export const LINK_CHOICES = 8;

export interface SearchFilter {
  query: string;
  course?: string | null;
  topic?: string | null;
}

export interface SearchResult {
  row: SearchRow;
  // The name split around the first match of the query.
  name: [string, string, string];
  snippet: string;
}

export interface SearchGroup {
  curso: string;
  results: SearchResult[];
}

const folded = (text: string) => text.toLowerCase();

export function matches(row: Pick<SearchRow, 'nome' | 'diz'>, query: string): boolean {
  const wanted = folded(query.trim());
  return wanted === '' || folded(row.nome).includes(wanted) || folded(row.diz).includes(wanted);
}

function nameParts(name: string, query: string): [string, string, string] {
  const at = query === '' ? -1 : folded(name).indexOf(query);
  if (at < 0) return [name, '', ''];
  return [name.slice(0, at), name.slice(at, at + query.length), name.slice(at + query.length)];
}

// The snippet of what an idea says: its beginning when the name matches or
// there is no query, else the text around the first match with its "$"
// signs taken out; "…" marks a cut. A beginning that would leave a formula
// open is cut at its last "$".
export function snippetOf(row: Pick<SearchRow, 'nome' | 'diz'>, query: string): string {
  const wanted = folded(query.trim());
  const { diz } = row;
  const at = wanted === '' ? -1 : folded(diz).indexOf(wanted);
  if (wanted === '' || folded(row.nome).includes(wanted) || at < 0) {
    let text = diz.slice(0, SNIPPET_CHARACTERS);
    let cut = diz.length > SNIPPET_CHARACTERS;
    if ((text.match(/\$/g) ?? []).length % 2 === 1) {
      text = text.slice(0, text.lastIndexOf('$')).trimEnd();
      cut = true;
    }
    return cut ? `${text}…` : text;
  }
  const start = Math.max(0, at - SNIPPET_BEFORE);
  const end = Math.min(diz.length, at + wanted.length + SNIPPET_AFTER);
  const text = diz.slice(start, end).replace(/\$/g, '');
  return `${start > 0 ? '…' : ''}${text}${end < diz.length ? '…' : ''}`;
}

export function searchIdeas(index: readonly SearchRow[], filter: SearchFilter): { groups: SearchGroup[]; count: number } {
  const query = folded(filter.query.trim());
  const groups: SearchGroup[] = [];
  let count = 0;
  for (const row of index) {
    if (filter.course && row.curso !== filter.course) continue;
    if (filter.topic && row.tema !== filter.topic) continue;
    if (!matches(row, query)) continue;
    let group = groups.find((one) => one.curso === row.curso);
    if (!group) {
      group = { curso: row.curso, results: [] };
      groups.push(group);
    }
    group.results.push({ row, name: nameParts(row.nome, query), snippet: snippetOf(row, query) });
    count += 1;
  }
  return { groups, count };
}

// The ideas offered for a link from `from`: every other idea whose name or
// text holds the query, at most eight.
export function linkChoices(index: readonly SearchRow[], from: string, query: string): SearchRow[] {
  if (query.trim() === '') return [];
  return index.filter((row) => row.id !== from && matches(row, query)).slice(0, LINK_CHOICES);
}
