import { describe, expect, it } from 'vitest';

// Every text table of this folder, found by what its module exports: the
// `english…`, `british` and `portuguese…` tables, the English base of every
// `…WordsFor`, and any record keyed by table names ("en-GB", "pt-BR", "pt").
const modules = import.meta.glob<Record<string, unknown>>(['./**/*.ts', '!./**/*.test.ts'], { eager: true });

type Language = 'English' | 'Portuguese';

const TABLE_NAME = /^(?:en|pt)(?:-[A-Z]{2})?$/;
const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

function tablesIn(path: string, exports: Record<string, unknown>): Array<[string, Language, unknown]> {
  const tables: Array<[string, Language, unknown]> = [];
  for (const [name, value] of Object.entries(exports)) {
    const where = `${path} ${name}`;
    if (/^(?:english|british)/.test(name)) tables.push([where, 'English', value]);
    else if (/^portuguese/.test(name)) tables.push([where, 'Portuguese', value]);
    else if (typeof value === 'function' && /WordsFor$/.test(name)) tables.push([`${where}('en')`, 'English', (value as (table: string) => unknown)('en')]);
    else if (isRecord(value) && Object.keys(value).length > 0 && Object.keys(value).every((key) => TABLE_NAME.test(key))) {
      for (const [key, table] of Object.entries(value)) tables.push([`${where}[${key}]`, key.startsWith('pt') ? 'Portuguese' : 'English', table]);
    }
  }
  return tables;
}

const TABLES = Object.entries(modules).flatMap(([path, exports]) => tablesIn(path, exports));

// An argument for any text function: a number or a text wherever one is read
// (2, "2"), and a record or list whose every member is itself.
const anything: unknown = new Proxy(function () {}, {
  get: (_target, key) => (key === Symbol.toPrimitive ? (hint: string) => (hint === 'number' ? 2 : '2') : anything),
  apply: () => anything,
});
// With 1 as well, for the singular forms.
const SAMPLE_ARGUMENTS: unknown[][] = [[anything, anything, anything, anything], [1, 1, 1, 1]];

// Every text a table gives: its strings, and what its functions answer for
// the sample arguments (a function that cannot take them gives nothing).
function textsOf(value: unknown, seen = new Set<unknown>()): string[] {
  if (typeof value === 'string') return [value];
  if (value === anything || seen.has(value)) return [];
  if (typeof value === 'function') {
    return SAMPLE_ARGUMENTS.flatMap((args) => {
      try {
        return textsOf((value as (...args: unknown[]) => unknown)(...args), seen);
      } catch {
        return [];
      }
    });
  }
  if (typeof value !== 'object' || value === null) return [];
  seen.add(value);
  return Object.keys(value).flatMap((key) => textsOf((value as Record<string, unknown>)[key], seen));
}

// Formulas ($…$), LaTeX commands and value slots ({right}) are no words.
const wordsOf = (text: string) =>
  text
    .replace(/\$[^$]*\$/g, ' ')
    .replace(/\\[A-Za-z]+/g, ' ')
    .replace(/\{[a-z_0-9]+\}/g, ' ')
    .match(/\p{L}+/gu) ?? [];

// Words and letters of one language that the other's tables never use.
const PORTUGUESE_ONLY = ['não', 'você', 'tu', 'apostaste', 'exercício', 'problema', 'página', 'linha', 'linhas', 'está', 'uma', 'escreve', 'teu', 'tua', 'ainda', 'também', 'então'];
const PORTUGUESE_LETTERS = /[ãõç]/iu;
const ENGLISH_ONLY = ['the', 'and', 'right', 'line', 'lines', 'you', 'your', 'is', 'of', 'with', 'this', 'what', 'again', 'write'];

// The Portuguese edition's credit line is in its own language in every table.
const OWN_LANGUAGE = new Set(['Tradução: equipa Kelvra.']);

function otherLanguageIn(table: unknown, language: Language): string[] {
  const found = textsOf(table)
    .filter((text) => !OWN_LANGUAGE.has(text))
    .flatMap((text) =>
      wordsOf(text).filter((word) =>
        language === 'English'
          ? PORTUGUESE_LETTERS.test(word) || PORTUGUESE_ONLY.includes(word.toLowerCase())
          : ENGLISH_ONLY.includes(word.toLowerCase()),
      ),
    );
  return [...new Set(found)];
}

describe('the language of the text tables', () => {
  it('finds the tables and their texts, functions included', () => {
    const texts = (language: Language) => TABLES.filter(([, of]) => of === language).flatMap(([, , table]) => textsOf(table));
    expect(texts('English')).toEqual(expect.arrayContaining(['Before calculating, place a bet: what do you think it comes to?', 'Right: it is 2.', '1 page']));
    expect(texts('Portuguese')).toEqual(expect.arrayContaining(['Antes de calcular, aposta: quanto achas que dá?', 'Certo: são 2.', '1 página']));
  });

  it.each([
    ['a text', 'English', { back: 'Voltar' }, []],
    ['a word of the other language', 'English', { youBet: (bet: string) => `You bet ${bet}. Apostaste ${bet}.` }, ['Apostaste']],
    ['a letter of Portuguese', 'English', { lesson: 'Lição ' }, ['Lição']],
    ['a word in a record', 'English', { kinds: { exercicio: 'exercício' } }, ['exercício']],
    ['English in Portuguese', 'Portuguese', { line: (n: number) => `Linha ${n}: the line` }, ['the', 'line']],
    ['a slot or a formula', 'Portuguese', { fact: 'Em vez de {right}: $\\left(x\\right)$.' }, []],
  ] as const)('reads %s', (_name, language, table, found) => {
    expect(otherLanguageIn(table, language)).toEqual(found);
  });

  it.each(TABLES)('%s is all in %s', (_where, language, table) => {
    expect(otherLanguageIn(table, language)).toEqual([]);
  });
});
