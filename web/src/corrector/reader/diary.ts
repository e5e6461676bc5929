// The reading diary's list: every request and answer of a book, newest
// first, grouped by the local day it was made.
import type { BookAnswer, BookState, ReadingRequest } from './book-state';

export type DiaryEntry = { kind: 'request'; request: ReadingRequest } | { kind: 'answer'; answer: BookAnswer };

export interface DiaryDay {
  // The local day as year, month (0 to 11) and day.
  year: number;
  month: number;
  day: number;
  today: boolean;
  entries: DiaryEntry[];
}

const whenOf = (entry: DiaryEntry) => (entry.kind === 'request' ? entry.request.em : entry.answer.em);
const dayKey = (date: Date) => `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;

export function diaryDays(state: BookState, now: Date): DiaryDay[] {
  const entries: DiaryEntry[] = [
    ...state.pedidos.map((request) => ({ kind: 'request' as const, request })),
    ...state.respostas.map((answer) => ({ kind: 'answer' as const, answer })),
  ].sort((a, b) => whenOf(b) - whenOf(a));
  const days: DiaryDay[] = [];
  const today = dayKey(now);
  let last: string | null = null;
  for (const entry of entries) {
    const date = new Date(whenOf(entry));
    const key = dayKey(date);
    if (key !== last) {
      days.push({ year: date.getFullYear(), month: date.getMonth(), day: date.getDate(), today: key === today, entries: [] });
      last = key;
    }
    days[days.length - 1].entries.push(entry);
  }
  return days;
}
