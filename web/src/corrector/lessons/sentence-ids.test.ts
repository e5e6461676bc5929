import { describe, expect, it } from 'vitest';
import type { Lesson } from './model';
import { lessonSentences } from './sentence-ids.mjs';
import { lessonVoice } from './voice';

const para = (text: string) => ({ tipo: 'paragrafo', partes: [{ t: text }] });
const lesson: Lesson = {
  id: '03-as-letras',
  titulo: 'As letras',
  blocos: [
    { tipo: 'titulo', texto: 'As letras' },
    para('Antes da primeira secção.'),
    { tipo: 'secao', texto: 'Primeira' },
    para('Um.'),
    { tipo: 'figura-de-dados', kind: 'reta', campos: {} },
    { tipo: 'formula', latex: 'x = 1' },
    {
      tipo: 'problema',
      numero: '1.2A',
      enunciado: [para('Enunciado.'), { tipo: 'formula', latex: 'y = 2' }],
      resolucao: [{ latex: 'y = 2', porque: [{ t: 'Dado.' }] }],
      pistas: [[{ t: 'Pista.' }]],
      discussao: [para('Discussão.')],
      perguntas: [{ pergunta: [{ t: 'P?' }], resposta: [{ t: 'R.' }] }],
    },
    { tipo: 'secao', texto: 'Segunda' },
    { tipo: 'lista', numerada: false, itens: [[{ t: 'a' }], [{ m: 'b' }]] },
    { tipo: 'exercicio', numero: '4', enunciado: [para('Faz.')], resolucao: [] },
  ],
};

describe('the sentence ids of a lesson', () => {
  it('numbers the title, the sections, the readable blocks within each section and every part of an item', () => {
    expect(lessonSentences(lesson).map((one) => [one.id, one.kind])).toEqual([
      ['03.titulo', 'read'],
      ['03.s0.1', 'read'],
      ['03.s1', 'read'],
      ['03.s1.1', 'read'],
      ['03.s1.2', 'read'],
      ['03.pr-1.2a.e1', 'read'],
      ['03.pr-1.2a.e2', 'read'],
      ['03.pr-1.2a.r1', 'solution'],
      ['03.pr-1.2a.d1', 'discussion'],
      ['03.pr-1.2a.p1', 'hint'],
      ['03.pr-1.2a.q1', 'answer'],
      ['03.s2', 'read'],
      ['03.s2.1', 'read'],
      ['03.ex-4.e1', 'read'],
    ]);
  });

  it('reads the voiced run in order and stops after each item’s last statement', () => {
    const ids = lessonSentences(lesson).map((one) => one.id);
    const clip = { ficheiro: 'x', ms: 1, hash: '0', marcas: [] as [number, number][] };
    const voiced: Lesson = { ...lesson, vozes: { eve: Object.fromEntries(ids.filter((id) => id !== '03.s2.1').map((id) => [id, clip])) } };
    const voice = lessonVoice('algebra/desde-o-principio/03-as-letras', voiced);
    expect(voice.reading.ficheiro).toBe('licao:algebra/desde-o-principio/03-as-letras');
    expect(voice.reading.blocos.map((block) => block.id)).toEqual(['03.titulo', '03.s0.1', '03.s1', '03.s1.1', '03.s1.2', '03.pr-1.2a.e1', '03.pr-1.2a.e2', '03.s2', '03.ex-4.e1']);
    expect(voice.stops).toEqual(['03.pr-1.2a.e2', '03.ex-4.e1']);
    expect(voice.all.blocos.map((block) => block.id)).toContain('03.pr-1.2a.p1');
  });
});
