// The words of a composed sentence held to the scene: a thing of another
// scene that this one does not have is refused, and in Portuguese each
// article and contraction before a thing agrees with that thing's gender and
// number. Both checks look only at whole words beside a known thing, so a
// sentence they cannot judge passes.
import type { SceneLanguage, SceneTexts } from './model';

// The words of a text, lower case, in order.
const WORD = /[\p{L}\p{M}]+(?:['’-][\p{L}\p{M}]+)*/gu;
export const wordsOf = (text: string, language: SceneLanguage): string[] =>
  [...text.toLocaleLowerCase(language).matchAll(WORD)].map((match) => match[0]);

const PT_VOWEL = /[aeiouáéíóúâêôã]$/u;

// The plural a Portuguese noun or adjective most likely takes; a word it
// cannot say keeps its singular (its forms stay the singular alone).
function pt_plurals(word: string): string[] {
  if (word.endsWith('ão')) return ['ões', 'ãos', 'ães'].map((end) => word.slice(0, -2) + end);
  if (PT_VOWEL.test(word)) return [`${word}s`];
  if (/[rz]$/u.test(word)) return [`${word}es`];
  if (word.endsWith('m')) return [`${word.slice(0, -1)}ns`];
  if (word.endsWith('el')) return [`${word.slice(0, -2)}eis`, `${word.slice(0, -2)}éis`];
  if (word.endsWith('ol')) return [`${word.slice(0, -2)}óis`];
  if (word.endsWith('l')) return [`${word.slice(0, -1)}is`];
  return [];
}

function en_plurals(word: string): string[] {
  if (/(s|x|z|ch|sh)$/u.test(word)) return [`${word}es`];
  if (/[^aeiou]y$/u.test(word)) return [`${word.slice(0, -1)}ies`];
  return [`${word}s`];
}

// A phrase as words, in the singular and its plurals: in Portuguese every
// word agrees ("pratos esquerdos") or only the first is counted ("pratos");
// in English the last word takes the plural ("left pans").
export function phraseForms(phrase: string, language: SceneLanguage): string[][] {
  const words = wordsOf(phrase, language);
  if (words.length === 0) return [];
  const forms: string[][] = [words];
  if (language === 'pt') {
    const heads = pt_plurals(words[0]);
    for (const head of heads) forms.push([head, ...words.slice(1)]);
    if (words.length > 1 && heads.length > 0) forms.push(words.map((word) => pt_plurals(word)[0] ?? word));
  } else {
    for (const last of en_plurals(words[words.length - 1])) forms.push([...words.slice(0, -1), last]);
  }
  return forms;
}

const holds_at = (words: readonly string[], part: readonly string[], at: number) => part.every((word, n) => words[at + n] === word);
const holds = (words: readonly string[], part: readonly string[]) => {
  for (let at = 0; at + part.length <= words.length; at += 1) if (holds_at(words, part, at)) return true;
  return false;
};

// Everything the scene names: its things, counts, measures (with units) and
// its movable point.
function scene_phrases(texts: SceneTexts): string[] {
  const world = texts.world;
  if (!world) return [];
  return [
    ...Object.values(world.things).map((thing) => thing.word),
    ...Object.values(world.counts).map((count) => count.word),
    ...Object.values(world.measures).flatMap((measure) => [measure.word, measure.unit]),
    ...(world.point ? [world.point.word] : []),
  ];
}

// The things of other scenes that the sentence names and this scene lacks.
// A word of another scene that is part of one of this scene's own phrases
// ("prato" of "prato esquerdo") belongs to this scene too.
export function foreignThings(sentence: string, language: SceneLanguage, texts: SceneTexts, others: readonly string[]): string[] {
  const words = wordsOf(sentence, language);
  const own = scene_phrases(texts).flatMap((phrase) => phraseForms(phrase, language));
  const found: string[] = [];
  for (const other of others) {
    const forms = phraseForms(other, language);
    if (forms.some((form) => own.some((phrase) => holds(phrase, form)))) continue;
    if (forms.some((form) => holds(words, form)) && !found.includes(other)) found.push(other);
  }
  return found;
}

type Gender = 'o' | 'a';
interface Agreement {
  gender: Gender;
  plural: boolean;
}

// Words that agree with the noun right after them: the articles, their
// contractions with "de", "em", "a" and "por", and the demonstratives.
const AGREEING = new Map<string, Agreement>();
const agree = (masculine: string, feminine: string) => {
  AGREEING.set(masculine, { gender: 'o', plural: false });
  AGREEING.set(feminine, { gender: 'a', plural: false });
  AGREEING.set(`${masculine}s`, { gender: 'o', plural: true });
  AGREEING.set(`${feminine}s`, { gender: 'a', plural: true });
};
for (const [masculine, feminine] of [
  ['o', 'a'],
  ['do', 'da'],
  ['no', 'na'],
  ['ao', 'à'],
  ['pelo', 'pela'],
  ['este', 'esta'],
  ['esse', 'essa'],
  ['aquele', 'aquela'],
  ['deste', 'desta'],
  ['desse', 'dessa'],
  ['daquele', 'daquela'],
  ['neste', 'nesta'],
  ['nesse', 'nessa'],
  ['naquele', 'naquela'],
]) {
  agree(masculine, feminine);
}
for (const [word, gender, plural] of [
  ['um', 'o', false],
  ['uma', 'a', false],
  ['uns', 'o', true],
  ['umas', 'a', true],
  ['dum', 'o', false],
  ['duma', 'a', false],
  ['num', 'o', false],
  ['numa', 'a', false],
] as const) {
  AGREEING.set(word, { gender, plural });
}

// Portuguese joins a preposition to the article that follows it.
const UNCONTRACTED = /(^|[^\p{L}])(de|em|por|a) (o|a|os|as)(?=[^\p{L}]|$)/iu;

// The noun of each thing (the first word of its word in Portuguese), in the
// singular and the plural, with the gender of the thing's article. A noun two
// things give different genders is left out.
function thing_nouns(texts: SceneTexts): Map<string, Agreement> {
  const nouns = new Map<string, Agreement>();
  const doubtful = new Set<string>();
  for (const thing of Object.values(texts.world?.things ?? {})) {
    const noun = wordsOf(thing.word, 'pt')[0];
    const gender = thing.article.toLocaleLowerCase('pt');
    if (noun === undefined || (gender !== 'o' && gender !== 'a')) continue;
    for (const [form, plural] of [[noun, false] as const, ...pt_plurals(noun).map((form) => [form, true] as const)]) {
      const was = nouns.get(form);
      if (was && (was.gender !== gender || was.plural !== plural)) doubtful.add(form);
      nouns.set(form, { gender, plural });
    }
  }
  for (const form of doubtful) nouns.delete(form);
  return nouns;
}

export function grammarFailures(sentence: string, language: SceneLanguage, texts: SceneTexts): string[] {
  if (language !== 'pt') return [];
  const found: string[] = [];
  if (UNCONTRACTED.test(sentence)) found.push('a preposition is not joined to its article ("do", "na", "ao"...)');
  const nouns = thing_nouns(texts);
  const words = wordsOf(sentence, 'pt');
  words.forEach((word, at) => {
    const noun = nouns.get(word);
    const before = at > 0 ? AGREEING.get(words[at - 1]) : undefined;
    if (!noun || !before) return;
    // "prato a prato": the preposition, not the article.
    if (words[at - 1] === 'a' && words[at - 2] === word) return;
    if (before.gender === noun.gender && before.plural === noun.plural) return;
    const takes = `${noun.gender}${noun.plural ? 's' : ''}`;
    found.push(`"${words[at - 1]} ${word}" does not agree: ${word} takes "${takes}"`);
  });
  return found;
}
