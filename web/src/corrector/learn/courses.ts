// The courses the learning screens lead through, in order, and the paths
// each course may offer. A path's words come from the interface language.
import words from '../../texts/corrector-words';
import { LEARN_DOMAINS, type LearnDomain, type LearnPath, type OpensOn } from './model';

export { LEARN_DOMAINS };

// Linear algebra has its place in the order but is not shown yet.
const HIDDEN_DOMAINS: ReadonlySet<LearnDomain> = new Set(['algebra-linear']);

export const domainShown = (domain: LearnDomain) => !HIDDEN_DOMAINS.has(domain);

// The paths each course may offer, in the order they are offered.
const PATHS_OF: Record<LearnDomain, readonly string[]> = {
  'pre-algebra': ['na-pratica', 'pelos-problemas', 'desde-o-principio'],
  algebra: ['na-pratica', 'pelos-problemas', 'desde-o-principio', 'por-temas', 'in-pictures'],
  geometria: ['na-pratica', 'pelos-problemas', 'desde-o-principio'],
  trigonometria: ['na-pratica', 'pelos-problemas', 'desde-o-principio', 'por-temas'],
  'algebra-linear': [],
  logica: ['na-pratica', 'desde-o-principio'],
  'pre-calculo': ['pelos-problemas', 'desde-o-principio'],
  calculo: ['na-pratica', 'pelos-problemas', 'desde-o-principio'],
  probabilidades: ['pelos-problemas', 'na-pratica'],
  estatistica: ['na-pratica', 'desde-o-principio'],
  'matematica-discreta': ['pelos-problemas', 'na-pratica'],
};

const OPENS_ON_DISCOVER: ReadonlySet<string> = new Set(['pelos-problemas', 'por-temas']);

// Paths written by the product's team carry its name as their source.
export const PRODUCT_BOOK = 'Kelvra';

export const opensOnOf = (pathId: string): OpensOn => (OPENS_ON_DISCOVER.has(pathId) ? 'descobrir' : 'passo');

export function courseTitle(domain: string): string {
  return words.libraryWords.courseTitles[domain] ?? domain;
}

export function pathTitle(pathId: string): string {
  return words.learnWords.pathTitles[pathId] ?? pathId;
}

// Every path a course may offer, whether or not content exists for it.
export function pathsOfCourse(course: LearnDomain): LearnPath[] {
  const w = words.learnWords;
  return PATHS_OF[course].map((id) => ({
    id,
    course,
    title: pathTitle(id),
    sentence: w.pathSentences[id] ?? '',
    opensOn: opensOnOf(id),
    book: PRODUCT_BOOK,
  }));
}
