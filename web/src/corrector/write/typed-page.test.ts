import { describe, expect, it } from 'vitest';
import { MARK_DELAY_MS, PAGE_LINE_LIMIT, TypedPage, type Marking, type Timer } from './typed-page';
import { readMarking } from '../marking/record';
import { commandStandIn } from '../../bridge/testing/command-stand-in';
import { keepProblemText } from './words';
import { actionOfFace } from './keyboard';

// A timer moved by hand.
function manualTimer() {
  let now = 0;
  let next = 0;
  const pending = new Map<number, { at: number; run: () => void }>();
  const timer: Timer = {
    set: (run, ms) => (pending.set(++next, { at: now + ms, run }), next),
    clear: (handle) => void pending.delete(handle as number),
  };
  const advance = (ms: number) => {
    now += ms;
    for (const [id, entry] of [...pending]) {
      if (entry.at <= now) {
        pending.delete(id);
        entry.run();
      }
    }
  };
  return { timer, advance };
}

type Call = { name: string; args: any };

function fakeInvoke(answers: Record<string, (args: any) => unknown>) {
  const calls: Call[] = [];
  const invoke = async (name: string, args: object) => {
    calls.push({ name, args });
    const answer = answers[name];
    if (!answer) throw { code: 'unknown_command' };
    return answer(args);
  };
  return { calls, invoke };
}

// A marking as the back end answers it, read the way the page reads it.
const markingFrom = (fields: object): Marking => readMarking({ verdict: {}, exercises: [], ...fields })!;
const markingOf = (texts: string[]): Marking => markingFrom({ id: 'm', rows: texts.map((text) => ({ text })) });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function makePage(answers: Record<string, (args: any) => unknown>, texts: string[] = [], notebookId: string | null = 'nb') {
  const fake = fakeInvoke(answers);
  const { timer, advance } = manualTimer();
  let ids = 0;
  let listings = 0;
  const page = new TypedPage({
    invoke: commandStandIn(fake.invoke),
    notation: 'pt',
    notebookId,
    marking: texts.length ? markingOf(texts) : null,
    revisionOf: async () => 7,
    newId: () => `id-${++ids}`,
    now: () => new Date('2026-12-19T10:00:00Z'),
    timer,
    pagesChanged: () => void (listings += 1),
  });
  const type = (text: string) => [...text].forEach((chunk) => page.press({ kind: 'chunk', chunk }));
  return { page, calls: fake.calls, advance, type, listings: () => listings };
}

describe('live check', () => {
  it('sends one mark_lines for a burst of keys, 300 ms after the last', async () => {
    const { page, calls, advance, type } = makePage({ mark_lines: (a) => ({ lines: a.lines.map(() => 'right') }) }, ['2x+1=5']);
    type('2x');
    advance(MARK_DELAY_MS - 1);
    type('=4');
    advance(MARK_DELAY_MS - 1);
    expect(calls).toEqual([]);
    advance(1);
    await settle();
    expect(calls).toEqual([
      {
        name: 'mark_lines',
        args: { lines: [{ text: '2x+1=5', joined: false }, { text: '2x=4', joined: true }], notation: 'pt' },
      },
    ]);
    expect(page.typedMark).toBe('right');
  });

  it('voids an answer that arrives after a newer change', async () => {
    let release: (value: unknown) => void = () => {};
    const { page, advance, type } = makePage({ mark_lines: () => new Promise((resolve) => (release = resolve)) });
    type('x');
    advance(MARK_DELAY_MS);
    type('=');
    release({ lines: ['stale'] });
    await settle();
    expect(page.typedMark).toBeNull();
  });

  it('sends the typed line in the notation of the page', async () => {
    const { page, calls, advance, type } = makePage({ mark_lines: (a) => ({ lines: a.lines.map(() => 'right') }) });
    page.marking = markingFrom({ notation: 'en', rows: [] });
    type('sen(x)=0,5');
    advance(MARK_DELAY_MS);
    await settle();
    expect(calls[0].args).toEqual({ lines: [{ text: 'sin(x)=0.5', joined: false }], notation: 'en' });
  });

  it('sends nothing for an empty line', async () => {
    const { page, calls, advance, type } = makePage({});
    type(' ');
    page.press({ kind: 'back' });
    advance(MARK_DELAY_MS);
    await settle();
    expect(calls).toEqual([]);
  });
});

describe('the typed line as mathematics', () => {
  it.each([
    ['typed with words', (page: TypedPage) => [...'x = 2 ou x = 3'].forEach((chunk) => page.press({ kind: 'chunk', chunk })), 'x = 2 \\text{ ou } x = 3'],
    [
      'with the ∨ key between the relations',
      (page: TypedPage) => ['x', '=', '2', '∨', 'x', '=', '3'].forEach((face) => page.press(actionOfFace(face))),
      'x = 2 \\lor x = 3',
    ],
  ])('shows an answer %s', (_, typeIt, latex) => {
    const { page } = makePage({});
    typeIt(page);
    expect(page.latex).toBe(latex);
  });
});

describe('keeping a line', () => {
  it('creates the notebook for the first line and re-sends the page with the typed text last', async () => {
    const { page, calls, type, listings } = makePage(
      {
        create_notebook: () => ({ notebook: { id: 'new' } }),
        write_page: (a) => markingOf(a.payload.lines),
      },
      [],
      null,
    );
    type('2x+1=5');
    const result = await page.press({ kind: 'next' });
    expect(result).toMatchObject({ kept: true });
    expect(calls.map((c) => c.name)).toEqual(['create_notebook', 'write_page']);
    expect(calls[0].args).toEqual({ commandId: 'id-1', title: 'Teclado 2026-12-19T10:00:00.000Z', notation: 'pt' });
    expect(calls[1].args).toEqual({ commandId: 'id-2', notebookId: 'new', expectedRevision: 7, payload: { lines: ['2x+1=5'] } });
    expect([page.notebookId, page.text, page.lines, listings()]).toEqual(['new', '', ['2x+1=5'], 1]);
  });

  it('keeps a line once while a keep is under way', async () => {
    const { page, calls, type } = makePage({ write_page: (a) => markingOf(a.payload.lines) }, ['a=1']);
    type('a=2');
    const [first, second] = [page.keep(), page.keep()];
    expect(await second).toEqual({ kept: false, problem: null });
    expect(await first).toMatchObject({ kept: true });
    expect(calls.filter((c) => c.name === 'write_page')).toHaveLength(1);
  });

  it('starts the next line with the keys pressed while the line was being kept', async () => {
    let answer: (marking: Marking) => void = () => {};
    const { page, calls, advance, type } = makePage({
      write_page: (a) => new Promise((resolve) => (answer = () => resolve(markingOf(a.payload.lines)))),
      mark_lines: (a) => ({ lines: a.lines.map(() => 'right') }),
    });
    type('a=1');
    const keeping = page.keep();
    await settle();
    type('b');
    answer(markingOf([]));
    expect(await keeping).toMatchObject({ kept: true });
    expect([page.lines, page.text]).toEqual([['a=1'], 'b']);
    advance(MARK_DELAY_MS);
    await settle();
    expect(calls.at(-1)).toEqual({ name: 'mark_lines', args: { lines: [{ text: 'a=1', joined: false }, { text: 'b', joined: true }], notation: 'pt' } });
  });

  it('re-sends handwritten and drawn lines as they are', async () => {
    const ink = { width: 4, height: 4, strokes: ['0 0 2 2'] };
    const drawing = { referencial: { x: [-5, 5] as [number, number], y: [-5, 5] as [number, number], step: 1 }, ink };
    const { page, calls, type } = makePage({ write_page: () => markingOf([]) });
    page.marking = markingFrom({ rows: [{ text: 'x=1', ink, confidence: 0.5 }, { text: '', drawing }] });
    page.lines = [{ read: 'x=1', ink, confidence: 0.5, corrected: false }, { drawing }];
    type('y=2');
    await page.keep();
    expect(calls[0].args.payload.lines).toEqual([{ read: 'x=1', ink, confidence: 0.5, corrected: false }, { drawing }, 'y=2']);
  });

  it('retries a revision conflict once, then keeps the typed line with the not-kept text', async () => {
    const { page, calls, type } = makePage({ write_page: () => Promise.reject({ code: 'revision_conflict' }) }, ['a=1']);
    type('a=2');
    expect(await page.keep()).toEqual({ kept: false, problem: 'not_kept' });
    expect(calls.filter((c) => c.name === 'write_page').map((c) => c.args.commandId)).toEqual(['id-1', 'id-2']);
    expect(page.text).toBe('a=2');
    expect(keepProblemText(page.problem!, 'en')).toBe("I couldn't save the line. Try again.");
  });

  it('keeps nothing at 100 lines, and checks no 101st', async () => {
    const full = Array.from({ length: PAGE_LINE_LIMIT }, (_, i) => `x=${i}`);
    const { page, calls, type, advance } = makePage({ write_page: () => markingOf([]) }, full);
    type('y=1');
    advance(MARK_DELAY_MS);
    await settle();
    expect(await page.press({ kind: 'next' })).toEqual({ kept: false, problem: 'full' });
    expect(calls).toEqual([]);
    expect(page.text).toBe('y=1');
    expect(keepProblemText(page.problem!, 'en')).toBe('A page holds at most 100 lines.');
  });
});

describe('removing lines', () => {
  it('deletes the page when its only line goes', async () => {
    const { page, calls, listings } = makePage({ delete_page: () => null }, ['x=1']);
    expect(await page.removeLine(0)).toBe(true);
    expect(calls).toEqual([{ name: 'delete_page', args: { notebookId: 'nb' } }]);
    expect([page.notebookId, page.lines, listings()]).toEqual([null, [], 1]);
  });

  it('re-sends the other lines otherwise', async () => {
    const { page, calls } = makePage({ write_page: (a) => markingOf(a.payload.lines) }, ['a', 'b', 'c']);
    expect(await page.removeLine(1)).toBe(true);
    expect(calls[0].args.payload.lines).toEqual(['a', 'c']);
    expect(page.lines).toEqual(['a', 'c']);
  });
});

describe('undoing a removal', () => {
  it('writes the page back as it was, the removed line in its place', async () => {
    const { page, calls } = makePage({ write_page: (a) => markingOf(a.payload.lines) }, ['a', 'b', 'c']);
    await page.removeLine(1);
    expect(page.removed?.line).toBe(2);
    expect(await page.undoRemoval()).toBe(true);
    expect(calls.map((c) => c.args.payload.lines)).toEqual([['a', 'c'], ['a', 'b', 'c']]);
    expect([page.lines, page.removed]).toEqual([['a', 'b', 'c'], null]);
    // nothing is left to undo a second time
    expect(await page.undoRemoval()).toBe(false);
    expect(calls).toHaveLength(2);
  });

  it('brings a page deleted with its only line back on a new notebook, with its exercise', async () => {
    const practice = { slip: 'trig-swapped', exercise: 'e1' };
    const fake = fakeInvoke({
      delete_page: () => null,
      create_notebook: () => ({ notebook: { id: 'nb2' } }),
      write_page: (a) => markingOf(a.payload.lines),
    });
    const page = new TypedPage({
      invoke: commandStandIn(fake.invoke),
      notation: 'pt',
      notebookId: 'nb',
      marking: markingFrom({ id: 'm', rows: [{ text: 'x=1' }], practice }),
      revisionOf: async () => 3,
      newId: () => 'id',
      timer: manualTimer().timer,
    });
    await page.removeLine(0);
    expect(page.notebookId).toBeNull();
    expect(await page.undoRemoval()).toBe(true);
    const write = fake.calls.find((c) => c.name === 'write_page')!;
    expect(write.args).toMatchObject({ notebookId: 'nb2', payload: { lines: ['x=1'], practice } });
    expect([page.notebookId, page.lines]).toEqual(['nb2', ['x=1']]);
  });

  it('is no longer offered once another line is kept, and stays offered when putting it back fails', async () => {
    let fail = false;
    const { page, type } = makePage(
      {
        write_page: (a) => {
          if (fail) throw { code: 'internal' };
          return markingOf(a.payload.lines);
        },
      },
      ['a', 'b'],
    );
    await page.removeLine(0);
    fail = true;
    expect(await page.undoRemoval()).toBe(false);
    expect(page.removed?.line).toBe(1);
    fail = false;
    type('c');
    await page.press({ kind: 'next' });
    expect([page.lines, page.removed]).toEqual([['b', 'c'], null]);
  });
});

describe('a page for an exercise Kelvra set', () => {
  function exercisePage(options: { practice?: object; marking?: Marking | null }) {
    const fake = fakeInvoke({
      mark_lines: (a) => ({ lines: a.lines.map(() => ({ verdict: 'wrong' })) }),
      write_page: (a) => markingFrom({ id: 'm', rows: a.payload.lines.map((text: string) => ({ text })), practice: a.payload.practice }),
    });
    const { timer, advance } = manualTimer();
    const page = new TypedPage({ invoke: commandStandIn(fake.invoke), notation: 'en', notebookId: 'nb', revisionOf: async () => 7, newId: () => 'id', timer, ...options });
    const type = (text: string) => [...text].forEach((chunk) => page.press({ kind: 'chunk', chunk }));
    return { page, calls: fake.calls, advance, type };
  }

  it("sends the exercise's statement, in the page's notation, with the live check and the kept line", async () => {
    const practice = { slip: 'trig-value-swapped', exercise: 'e1', given: 'sen x = 0,5' };
    const { page, calls, advance, type } = exercisePage({ practice });
    type('x=30');
    advance(MARK_DELAY_MS);
    await settle();
    expect(calls[0]).toEqual({ name: 'mark_lines', args: { lines: [{ text: 'x=30', joined: false }], notation: 'en', given: 'sin x = 0.5' } });
    await page.keep();
    const written = calls.find((call) => call.name === 'write_page')!;
    expect(written.args.payload.practice).toEqual({ ...practice, given: 'sin x = 0.5' });
  });

  it('sends the statement a kept page was marked with as it was stored', async () => {
    const marking = markingFrom({ id: 'm', rows: [{ text: 'x=30' }], practice: { slip: 's', exercise: 'e1', given: 'sin x = 0.5' } });
    const { calls, advance, type } = exercisePage({ marking });
    type('x=3');
    advance(MARK_DELAY_MS);
    await settle();
    expect(calls[0].args.given).toBe('sin x = 0.5');
  });
});
