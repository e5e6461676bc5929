import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DrawnStroke } from './ink-record';
import { READ_DELAY_MS, ReadingPass, afterReading, readHandArgs, readHandAnswer, type PassProblem, type ReadRow } from './reading-pass';

const drawn = (): DrawnStroke => ({ points: [{ x: 1, y: 1 }] });
const row = (strokes: DrawnStroke[], over: Partial<ReadRow> = {}): ReadRow => ({ strokes, lastRead: null, failed: null, lastLine: null, ...over });

const finished = (latex: string) => ({ finished: true, text: latex, latex, confidence: 0.99, lines: [latex] });
const unfinished = (text: string) => ({ finished: false, text, latex: text, confidence: null, lines: null });

// A sheet whose answers come from `answer`, a row at a time.
function sheet(rows: ReadRow[], answer: (row: number) => Promise<unknown>, lineBefore: string | null = null) {
  const sent: Array<{ row: number; strokes: number; above: string | null }> = [];
  const ends: Array<PassProblem | null> = [];
  const reading: boolean[] = [];
  const state = { rows };
  const pass = new ReadingPass({
    timer: { set: (run, ms) => setTimeout(run, ms), clear: (handle) => clearTimeout(handle as number) },
    rows: () => state.rows,
    lineBefore: () => lineBefore,
    read: (index, strokes, above) => {
      sent.push({ row: index, strokes: strokes.length, above });
      return answer(index);
    },
    onOutcome: (index, strokes, outcome) => {
      state.rows = state.rows.map((r, i) => (i === index ? afterReading(r, strokes, outcome) : r));
    },
    onPassEnd: (problem) => ends.push(problem),
    onReading: (on) => reading.push(on),
  });
  // The pen adds a stroke to row `index` and rests.
  const draw = (index: number) => {
    pass.strokeStarted();
    state.rows = state.rows.map((r, i) => (i === index ? { ...r, strokes: [...r.strokes, drawn()] } : r));
    pass.strokesChanged();
  };
  return { pass, state, sent, ends, reading, draw };
}

function deferred() {
  let resolve!: (value: unknown) => void;
  const promise = new Promise<unknown>((done) => (resolve = done));
  return { promise, resolve };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

describe('ReadingPass', () => {
  it('reads 1,200 ms after the last stroke, with the line above', async () => {
    const { sent, draw } = sheet([row([])], async () => finished('x=2'), '2x=4');
    draw(0);
    await vi.advanceTimersByTimeAsync(1_000);
    draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS - 1);
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toEqual([{ row: 0, strokes: 2, above: '2x=4' }]);
  });

  it('drops the answer of a read overtaken by a new stroke', async () => {
    const first = deferred();
    const answers = [first.promise, Promise.resolve(finished('2x+1=5'))];
    const run = sheet([row([])], async () => answers.shift());
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    run.pass.strokeStarted();
    first.resolve(finished('2x'));
    await vi.advanceTimersByTimeAsync(0);
    expect(run.state.rows[0].lastRead).toBeNull();
    expect(run.ends).toEqual([]);
    expect(run.reading).toEqual([true, false]);
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    expect(run.sent.map((s) => s.strokes)).toEqual([1, 2]);
    expect(run.state.rows[0].lastLine).toBe('2x+1=5');
  });

  it('reads an unfinished line again only after more strokes', async () => {
    const answers = [unfinished('2x+'), finished('2x+1=5')];
    const run = sheet([row([])], async () => answers.shift());
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    run.pass.strokesChanged();
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS * 2);
    expect(run.sent).toHaveLength(1);
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    expect(run.sent.map((s) => s.strokes)).toEqual([1, 2]);
    expect(run.state.rows[0].lastLine).toBe('2x+1=5');
  });

  it('does not send strokes that already failed, even when an undo brings them back', async () => {
    const answers: Array<() => unknown> = [
      () => Promise.reject({ code: 'hand_unreadable' }),
      () => unfinished('2x'),
    ];
    const run = sheet([row([])], async () => answers.shift()!());
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    expect(run.ends).toEqual([{ row: 0, failure: { kind: 'unreadable' } }]);
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    run.state.rows = [{ ...run.state.rows[0], strokes: run.state.rows[0].failed! }];
    run.pass.strokesChanged();
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    expect(run.sent.map((s) => s.strokes)).toEqual([1, 2]);
  });

  it('reads changed rows top to bottom, each under the line kept above it', async () => {
    const kept = [drawn()];
    const rows = [row(kept, { lastRead: kept, lastLine: '2x+1=5' }), row([drawn()]), row([]), row([drawn()])];
    const run = sheet(rows, async (index) => finished(index === 1 ? '2x=4' : 'x=2'));
    run.pass.strokesChanged();
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    // Row 3 goes under the line row 1 has just kept.
    expect(run.sent).toEqual([
      { row: 1, strokes: 1, above: '2x+1=5' },
      { row: 3, strokes: 1, above: '2x=4' },
    ]);
    expect(run.ends).toEqual([null]);
  });

  it.each([
    [{ code: 'hand_unreadable' }, [0, 1, 2], 'unreadable'],
    [{ code: 'reading_paused', until: null }, [0], 'refused'],
    [{ code: 'timeout' }, [0], 'offline'],
    [{ code: 'hand_reader_unavailable' }, [0], 'noReader'],
  ])('after %o reads rows %o', async (failure, read, kind) => {
    const rows = [row([drawn()]), row([drawn()]), row([drawn()])];
    const run = sheet(rows, async (index) => (index === 0 ? Promise.reject(failure) : finished('x=2')));
    run.pass.strokesChanged();
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    expect(run.sent.map((s) => s.row)).toEqual(read);
    expect(run.ends).toEqual([{ row: 0, failure: expect.objectContaining({ kind }) }]);
  });

  it('does not send a row past what the reader takes, and goes on to the next', async () => {
    const long = { points: Array.from({ length: 20_001 }, (_, i) => ({ x: i % 500, y: 10 })) };
    const rows = [row(Array.from({ length: 401 }, drawn)), row([long]), row([drawn()])];
    const run = sheet(rows, async () => finished('x=2'));
    run.pass.strokesChanged();
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS);
    expect(run.sent.map((s) => s.row)).toEqual([2]);
    expect(run.ends).toEqual([{ row: 0, failure: { kind: 'unreadable' } }]);
    expect(run.state.rows.map((r) => r.failed !== null)).toEqual([true, true, false]);
  });

  it('reads nothing while a line is being kept, and reads after a rest once it is kept', async () => {
    const run = sheet([row([])], async () => finished('x=2'));
    run.pass.setKeeping(true);
    run.draw(0);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS * 2);
    expect(run.sent).toEqual([]);
    run.pass.setKeeping(false);
    await vi.advanceTimersByTimeAsync(READ_DELAY_MS - 1);
    expect(run.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(run.sent).toHaveLength(1);
  });
});

describe('readHandAnswer', () => {
  it.each([
    ['a finished line', { finished: true, text: '2x=4', latex: '2 x=4', confidence: 0.87, lines: ['2 x=4'], request: 7 }, { finished: true, text: '2x=4', latex: '2 x=4', confidence: 0.87, lines: ['2 x=4'] }],
    ['an unfinished line', { finished: false, text: '2x+', latex: '', confidence: null, lines: null }, { finished: false, text: '2x+', latex: '', confidence: null, lines: null }],
    ['odd keys', { finished: true, latex: 'x=2', confidence: '1', lines: ['x=2', 3] }, { finished: true, text: 'x=2', latex: 'x=2', confidence: null, lines: ['x=2'] }],
    ['a finished line with no latex', { finished: true, text: 'x', latex: '' }, null],
    ['no finished flag', { text: 'x', latex: 'x' }, null],
    ['no record', 'x=2', null],
  ])('reads %s', (_, answer, reading) => {
    expect(readHandAnswer(answer)).toEqual(reading);
  });
});

describe('readHandArgs', () => {
  it('sends the line above only when there is one', () => {
    const strokes = [{ x: [1, 2], y: [3, 4] }];
    expect(readHandArgs(strokes, '2x=4')).toEqual({ strokes, above: '2x=4' });
    expect(readHandArgs(strokes, null)).toEqual({ strokes });
    expect(readHandArgs(strokes, '  ')).toEqual({ strokes });
  });
});
