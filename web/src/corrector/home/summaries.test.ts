import { describe, expect, it } from 'vitest';
import {
  filterSummaries,
  readPageSummaries,
  readPageSummary,
  rowState,
  rowWords,
  slipsToPractise,
  splitByWeek,
  startOfWeek,
  stripSegments,
  type MarkKind,
  type PageFilter,
  type PageSummary,
} from './summaries';

function summary(fields: Record<string, unknown>): PageSummary {
  const read = readPageSummary({ notebookId: 'n', updatedAt: '2026-12-01T10:00:00.000Z', ...fields });
  if (read === null) throw new Error('fixture names no notebook');
  return read;
}

describe('reading the list', () => {
  it('drops entries without a notebook, sorts newest first and keeps unknown strip kinds in place', () => {
    const list = readPageSummaries([
      { notebookId: 'old', updatedAt: '2026-11-01T00:00:00.000Z' },
      { updatedAt: '2026-12-01T00:00:00.000Z' },
      { notebookId: 'new', updatedAt: '2026-12-02T00:00:00.000Z', strip: ['right', 'odd', 'wrong'], number: 0 },
    ]);
    expect(list.map((s) => s.notebookId)).toEqual(['new', 'old']);
    expect(list[0].strip).toEqual(['right', 'open', 'wrong']);
    expect(list[0].number).toBeNull();
    expect(list[1].verdict).toBeNull();
    expect(readPageSummaries('not a list')).toEqual([]);
  });
});

describe('row state', () => {
  const verdict = (code: string, extra: Record<string, unknown> = {}) => ({
    verdict: { code, exercise: 0, line: 1, wrong: 1, unchecked: 0, ...extra },
  });
  it.each([
    [{}, 'open', 'Not read yet', null, 'Ainda não lida'],
    [{ ...verdict('clean'), statements: true }, 'given', 'Only statements', null, 'Só enunciados'],
    [verdict('fault_last'), 'wrong', 'Mistake on line 2', null, 'Erro na linha 2'],
    [{ ...verdict('fault_carried'), number: 7 }, 'wrong', 'Mistake on line 7', null, 'Erro na linha 7'],
    [verdict('fault_returned', { line: null }), 'wrong', 'Mistake on line 1', null, 'Erro na linha 1'],
    [verdict('faults', { wrong: 3, line: 4 }), 'wrong', '3 mistakes · the first on line 5', null, '3 erros · o primeiro na linha 5'],
    [verdict('clean'), 'right', 'No mistakes', null, 'Sem erros'],
    [verdict('answer_holds', { unchecked: 2 }), 'right', 'No mistakes', '2 lines not checked', '2 linhas por conferir'],
    [verdict('clean_in_part', { unchecked: 1 }), 'right', 'No mistakes', '1 line not checked', '1 linha por conferir'],
    [verdict('result_holds'), 'right', 'No mistakes', null, 'Sem erros'],
    [verdict('empty'), 'open', 'No lines of mathematics', null, 'Sem linhas de matemática'],
    [verdict('none_checked'), 'open', 'Not checked', null, 'Por conferir'],
    [verdict('root_lost', { lost: { line: 1, symbol: 'x', right: 'x=2 ∨ x=3', values: { kept: '2', lost: '3' } } }), 'wrong', 'x = 3 was lost', null, 'Perdeu-se x = 3'],
    // A lost root the record does not name gives nothing to say about it.
    [verdict('root_lost', { lost: { line: 1, symbol: 'x', values: {} } }), 'open', 'Not checked', null, 'Por conferir'],
  ])('%o → %s %s', (fields, tone, text, detail, portuguese) => {
    const page = summary(fields);
    expect(rowState(page, rowWords.en)).toEqual({ tone, text, detail });
    const pt = rowState(page, rowWords.pt);
    expect(pt.detail ?? pt.text).toBe(portuguese);
  });
});

describe('filters', () => {
  const pages = [
    summary({ notebookId: 'unread' }),
    ...['fault_carried', 'fault_last', 'fault_returned', 'faults', 'root_lost', 'clean', 'answer_holds', 'result_holds', 'clean_in_part', 'empty', 'none_checked'].map(
      (code) => summary({ notebookId: code, verdict: { code, line: 0, wrong: 1, unchecked: 0 } }),
    ),
  ];
  it.each<[PageFilter, string[]]>([
    ['faults', ['fault_carried', 'fault_last', 'fault_returned', 'faults', 'root_lost']],
    ['clean', ['clean', 'answer_holds', 'result_holds', 'clean_in_part']],
    ['unread', ['unread']],
    ['all', pages.map((p) => p.notebookId)],
  ])('%s', (filter, kept) => {
    expect(filterSummaries(pages, filter).map((p) => p.notebookId)).toEqual(kept);
  });
});

describe('this week', () => {
  it.each([
    ['Monday morning', new Date(2026, 11, 21, 9, 0), new Date(2026, 11, 21)],
    ['Sunday night', new Date(2026, 11, 27, 23, 59), new Date(2026, 11, 21)],
    ['Saturday, across a month', new Date(2027, 0, 2, 12, 0), new Date(2026, 11, 28)],
  ])('starts at local midnight of Monday (%s)', (_name, now, monday) => {
    expect(startOfWeek(now).getTime()).toBe(monday.getTime());
  });

  it('splits at the start of Monday, local time', () => {
    const now = new Date(2026, 11, 23, 15, 0);
    const at = (date: Date) => summary({ notebookId: date.toString(), updatedAt: date.toISOString() });
    const monday = at(new Date(2026, 11, 21, 0, 0));
    const sunday = at(new Date(2026, 11, 20, 23, 59));
    const today = at(new Date(2026, 11, 23, 8, 0));
    const split = splitByWeek([today, monday, sunday], now);
    expect(split.thisWeek).toEqual([today, monday]);
    expect(split.earlier).toEqual([sunday]);
  });
});

describe('strip', () => {
  const repeat = (kind: MarkKind, n: number) => Array<MarkKind>(n).fill(kind);
  it('draws one segment per line up to 24 lines', () => {
    const strip = [...repeat('given', 1), ...repeat('right', 22), 'wrong'] as MarkKind[];
    const segments = stripSegments(strip);
    expect(segments).toHaveLength(24);
    expect(segments.every((s) => s.length === 1)).toBe(true);
    expect(segments[23].className).toBe('cx-seg cx-seg-wrong');
  });
  it('merges runs of one kind beyond 24 lines', () => {
    const strip = [...repeat('given', 1), ...repeat('right', 20), 'wrong', ...repeat('carried', 3)] as MarkKind[];
    expect(stripSegments(strip).map((s) => [s.kind, s.length])).toEqual([
      ['given', 1],
      ['right', 20],
      ['wrong', 1],
      ['carried', 3],
    ]);
  });
});

describe('slips to practise', () => {
  const now = new Date('2026-12-20T12:00:00.000Z');
  const daysAgo = (days: number) => new Date(now.getTime() - days * 86_400_000).toISOString();
  const exercises: Record<string, number> = { a: 3, b: 5, c: 3, few: 2 };
  const count = (slip: string) => exercises[slip] ?? 0;
  const page = (id: string, days: number, slips: string[], extra: Record<string, unknown> = {}) =>
    summary({ notebookId: id, updatedAt: daysAgo(days), slips, verdict: { code: 'fault_last', line: 1 }, ...extra });
  const clean = { verdict: { code: 'answer_holds', line: null, unchecked: 1 } };

  it('counts pages of the last 14 days, orders by count then latest change', () => {
    const list = slipsToPractise(
      [
        page('1', 1, ['a', 'a']),
        page('2', 5, ['a', 'b']),
        page('3', 2, ['b']),
        page('4', 0.5, ['c']),
        page('5', 15, ['c', 'c']),
        page('6', 20, ['c']),
        page('7', 0, ['few']),
        page('8', 0, ['unknown']),
      ],
      now,
      count,
    );
    expect(list.map((s) => [s.slip, s.pages])).toEqual([
      ['a', 2],
      ['b', 2],
      ['c', 1],
    ]);
    expect(list[0].latest).toBe(Date.parse(daysAgo(1)));
  });

  // A practice page of an exercise of slip a (3 exercises), clean unless slips are given.
  const practised = (exercise: string, days: number, slips: string[] = [], slip = 'a') =>
    page(`p-${exercise}-${days}`, days, slips, { practice: { slip, exercise }, ...(slips.length === 0 ? clean : {}) });

  it.each([
    ['one later clean exercise of three keeps the set offered', [practised('x', 1)], ['a']],
    ['every exercise practised cleanly later drops the slip', [practised('x', 1), practised('y', 1), practised('z', 0.5)], []],
    ['the same exercise done cleanly three times does not', [practised('x', 1), practised('x', 0.5), practised('x', 0.2)], ['a']],
    ['clean exercises from before the slip last went wrong do not count', [practised('x', 3), practised('y', 3), practised('z', 1)], ['a']],
    ['a later practice page with a mistake does not', [practised('x', 1), practised('y', 1), practised('z', 0.5, ['a'])], ['a']],
    ['later clean pages of another slip do not', [practised('x', 1, [], 'b'), practised('y', 1, [], 'b'), practised('z', 1, [], 'b')], ['a']],
  ])('%s', (_name, practice, kept) => {
    const list = slipsToPractise([page('w', 2, ['a']), ...practice], now, count);
    expect(list.map((s) => s.slip)).toEqual(kept);
  });
});
