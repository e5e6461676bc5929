// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import { english, portuguese } from '../../texts/corrector/lessons';
import {
  addLessonQuestion,
  forgetLessonProgressForTests,
  hintSeen,
  lessonItemProgress,
  lessonProgress,
  updateLessonItemProgress,
} from './progress';

const KEY = 'algebra/pelos-problemas/01-a-balanca-equilibrada';

beforeEach(() => {
  localStorage.clear();
  forgetLessonProgressForTests();
});

describe('lesson progress', () => {
  it('reads defaults, stores every lesson under the one key, and a stored field of the wrong shape reads as its default', () => {
    expect(lessonItemProgress(KEY, 'problemas', '1')).toEqual({ estado: 'aberto', pistas: 0, passos_dados: 0, viu_a_cena: false, deslizes: [] });
    updateLessonItemProgress(KEY, 'problemas', '1', (item) => ({ ...item, estado: 'tentado', respostas: ['5'] }));
    addLessonQuestion(KEY, null, { linha: null, pergunta: 'Porquê?', resposta: 'Porque sim.', quando: 1, pedido: 7 });
    const stored = JSON.parse(localStorage.getItem(KEYS.progress)!);
    expect(stored[KEY].problemas['1']).toMatchObject({ estado: 'tentado', respostas: ['5'] });
    expect(stored[KEY].perguntas).toHaveLength(1);

    localStorage.setItem(KEYS.progress, JSON.stringify({ [KEY]: { problemas: [], perguntas: 'no' } }));
    forgetLessonProgressForTests();
    expect(lessonProgress(KEY)).toEqual({ problemas: {}, exercicios: {}, perguntas: [] });
  });

  it('never counts a hint past the last one', () => {
    let seen = 0;
    for (let asked = 0; asked < 5; asked += 1) seen = hintSeen(seen, 2);
    expect(seen).toBe(2);
    expect(hintSeen(0, 0)).toBe(0);
  });

  it.each([
    [english, { linhas: 1, deslizes: 0, pistas: 0, passos: 0 }, 'In your record: 1 line of yours.'],
    [english, { linhas: 3, deslizes: 1, pistas: 2, passos: 1 }, 'In your record: 3 lines of yours, 1 slip, 2 hints, 1 step given.'],
    [english, { linhas: 0, deslizes: 2, pistas: 1, passos: 2 }, 'In your record: 2 slips, 1 hint, 2 steps given.'],
    [portuguese, { linhas: 1, deslizes: 2, pistas: 1, passos: 3 }, 'No teu registo: 1 linha tua, 2 deslizes, 1 pista, 3 passos dados.'],
    [portuguese, { linhas: 2, deslizes: 1, pistas: 0, passos: 1 }, 'No teu registo: 2 linhas tuas, 1 deslize, 1 passo dado.'],
    [english, { linhas: 0, deslizes: 0, pistas: 0, passos: 0 }, ''],
  ])('writes the record line %#', (w, counts, line) => {
    expect(w.record(counts)).toBe(line);
  });
});
