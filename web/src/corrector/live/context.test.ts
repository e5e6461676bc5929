import { describe, expect, it } from 'vitest';
import { readPageSummary, type PageSummary } from '../home/summaries';
import type { Topic } from '../learn/model';
import type { LessonLibrary } from '../lessons/model';
import type { BookRecord } from '../library/model';
import { EMPTY_DESK } from './desk';
import { NO_OFFERABLE, OFFERED_PER_KIND, offeredCards, turnContext, type Offerable } from './context';

const NOW = new Date('2026-12-20T12:00:00.000Z');

function page(notebookId: string, updatedAt: string, fields: Record<string, unknown> = {}): PageSummary {
  const read = readPageSummary({ notebookId, updatedAt, firstLine: `${notebookId} first line`, ...fields });
  if (read === null) throw new Error('fixture names no notebook');
  return read;
}

// One path: its second lesson's doubter speaks of the slip the pages show,
// and it holds a scene; the first lesson speaks of nothing seen.
const library = {
  caminhos: [
    {
      curso: 'algebra',
      caminho: 'from-the-start',
      livro: 'b28',
      obra: 'Elements',
      capitulos: [{ titulo: 'One', licoes: ['01-first', '02-same-to-both'] }],
      licoes: {
        '01-first': { id: '01-first', titulo: 'First steps', blocos: [{ tipo: 'doubter', slip: 'term-not-multiplied' }] },
        '02-same-to-both': {
          id: '02-same-to-both',
          titulo: 'The same to both sides',
          blocos: [
            { tipo: 'problema', numero: '1', enunciado: [{ tipo: 'doubter', slip: 'moved-keeps-sign' }], resolucao: [] },
            { tipo: 'scene', id: 'a-balanca' },
          ],
        },
      },
    },
  ],
  verbetes: [
    { id: 'balance', titulo: 'Balance', tipo: 'ideia', onde: [{ curso: 'algebra', caminho: 'from-the-start', licao: '02-same-to-both', titulo: '' }] },
    { id: 'elsewhere', titulo: 'Elsewhere', tipo: 'ideia', onde: [{ curso: 'algebra', caminho: 'from-the-start', licao: '01-first', titulo: '' }] },
  ],
} as unknown as LessonLibrary;

const books = [
  { id: 'b28', titulo: 'Elements of Algebra', capitulos: [{ ficheiro: '08', id: 'viii', titulo: 'Equations' }] },
  { id: 'b59', titulo: 'Counting', capitulos: [] },
] as unknown as BookRecord[];

// A topic whose rule is on the slip seen, with its scene, and one rule done
// on two clean pages.
const topics = [
  {
    id: 'moving-terms',
    lessons: [
      { id: 'move', slip: 'moved-keeps-sign', exercises: ['m-1', 'm-2'], steps: { title: 'A term crosses with its sign changed', scene: 'walking-the-number-line' } },
      { id: 'multiply', slip: 'term-not-multiplied', exercises: ['t-1'], steps: { title: 'Every term is multiplied' } },
    ],
  },
] as unknown as Topic[];

const clean = { verdict: { code: 'clean', exercise: 0, line: null, wrong: 0, unchecked: 0 } };
const pages = [
  page('wrong', '2026-12-18T09:00:00.000Z', { slips: ['moved-keeps-sign'] }),
  page('m1', '2026-12-10T09:00:00.000Z', { ...clean, practice: { slip: 'moved-keeps-sign', exercise: 'm-1' } }),
  page('m2', '2026-12-12T09:00:00.000Z', { ...clean, practice: { slip: 'moved-keeps-sign', exercise: 'm-2' } }),
  page('m2-again', '2026-12-11T09:00:00.000Z', { ...clean, practice: { slip: 'moved-keeps-sign', exercise: 'm-2' } }),
];

const offerable: Offerable = {
  pages,
  lessons: library,
  books,
  bookPlaces: { b59: { capitulo: '01', bloco: 'cont.1.1', em: 1 }, b28: { capitulo: '08', bloco: 'viii.12.1', em: 2 } },
  topics,
  links: { practice: {}, lesson: {} },
  language: 'en',
};

describe('what Kelvra is offered', () => {
  it('offers the lessons of the slips seen with their scenes and ideas, the passages being read, and the latest pages', () => {
    expect(offeredCards(offerable, NOW)).toEqual([
      { ref: 'lesson:algebra/from-the-start/02-same-to-both', title: 'The same to both sides' },
      { ref: 'book:b28/08#viii.12.1', title: 'Elements of Algebra · Equations' },
      { ref: 'book:b59/01#cont.1.1', title: 'Counting' },
      { ref: 'scene:a-balanca', title: 'The balance' },
      { ref: 'scene:walking-the-number-line', title: 'Walking the number line' },
      { ref: 'idea:balance', title: 'Balance' },
      { ref: 'page:wrong', title: 'wrong first line' },
      { ref: 'page:m2', title: 'm2 first line' },
      { ref: 'page:m2-again', title: 'm2-again first line' },
      { ref: 'page:m1', title: 'm1 first line' },
    ]);
  });

  it('offers only pages until the libraries are loaded, at most six of a kind, and nothing of slips older than the remembered days', () => {
    const many = Array.from({ length: OFFERED_PER_KIND + 2 }, (_, i) => page(`p${i}`, `2026-12-0${i + 1}T09:00:00.000Z`));
    const refs = offeredCards({ ...NO_OFFERABLE, pages: many }, NOW).map((card) => card.ref);
    expect(refs).toEqual(['page:p7', 'page:p6', 'page:p5', 'page:p4', 'page:p3', 'page:p2']);

    const old = [page('old', '2026-10-01T09:00:00.000Z', { slips: ['moved-keeps-sign'] })];
    expect(offeredCards({ ...offerable, pages: old, bookPlaces: {} }, NOW).map((card) => card.ref)).toEqual(['page:old']);
  });
});

describe('what Kelvra knows', () => {
  it('tells the lessons done with the day of the latest clean page, and nothing while she may not remember', () => {
    const turn = turnContext('hello', EMPTY_DESK, offerable, NOW);
    expect(turn.known).toEqual({
      slips: [{ slip: 'moved-keeps-sign', pages: 1, latest: '2026-12-18' }],
      lessons: [{ lesson: 'moving-terms/move', title: 'A term crosses with its sign changed', done: '2026-12-12' }],
    });
    const forgetting = turnContext('hello', { ...EMPTY_DESK, remembers: false }, offerable, NOW);
    expect([forgetting.known, forgetting.remembers]).toEqual([undefined, false]);
  });
});
