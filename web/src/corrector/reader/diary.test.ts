import { describe, expect, it } from 'vitest';
import { defaultBookState, type BookAnswer, type ReadingRequest } from './book-state';
import { diaryDays } from './diary';

const request = (id: string, em: Date): ReadingRequest => ({
  id,
  em: em.getTime(),
  capitulo: '08',
  bloco: 'viii.1.2',
  ci: 1,
  bi: 2,
  modo: 'mais-curta',
  ligado: true,
  alcance: 'aqui',
});

const answer = (id: string, em: Date): BookAnswer => ({
  id,
  em: em.getTime(),
  aberta: true,
  capitulo: '08',
  bloco: 'viii.2',
  tipo: 'e-se',
  pergunta: 'What if…?',
  resumo: '',
  dados: {},
});

describe('diary days', () => {
  it('lists requests and answers newest first by local day, today marked', () => {
    const now = new Date(2026, 11, 30, 15, 0);
    const state = {
      ...defaultBookState(),
      pedidos: [request('r1', new Date(2026, 11, 29, 23, 59)), request('r2', new Date(2026, 11, 30, 0, 1))],
      respostas: [answer('a1', new Date(2026, 11, 30, 9, 0)), answer('a2', new Date(2026, 10, 2, 12, 0))],
    };
    const days = diaryDays(state, now);
    expect(days.map((day) => [day.month, day.day, day.today, day.entries.map((entry) => (entry.kind === 'request' ? entry.request.id : entry.answer.id))])).toEqual([
      [11, 30, true, ['a1', 'r2']],
      [11, 29, false, ['r1']],
      [10, 2, false, ['a2']],
    ]);
    expect(diaryDays(defaultBookState(), now)).toEqual([]);
  });
});
