import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { WriteScreen } from '../WriteScreen';
import { scriptedCommands, CommandFailure, type ScriptedCommands } from '../../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, textOf, type MountedScreen } from '../../testing/mount-screen';
import { READ_DELAY_MS } from './reading-pass';
import { SLIDE_DELAY_MS } from './strip-slide';
import { ROW_HEIGHT } from './sheet';
import { INK_MOVE } from './HandSurface';
import type { WrittenLine } from '../typed-page';

let mounted: MountedScreen | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  localStorage.clear();
  performance.clearMeasures();
});

function pointer(type: string, x: number, y: number, pointerType = 'mouse'): Event {
  const event = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, cancelable: true, button: 0, buttons: 1 });
  Object.defineProperty(event, 'pointerId', { value: 1 });
  Object.defineProperty(event, 'pointerType', { value: pointerType });
  return event;
}

// One stroke through the points, on the surface whose corner is the page's.
async function draw(points: Array<[number, number]>, pointerType = 'mouse'): Promise<void> {
  const surface = mounted!.container.querySelector('svg.cx-hand-surface')!;
  await act(async () => {
    const [[x0, y0], ...rest] = points;
    surface.dispatchEvent(pointer('pointerdown', x0, y0, pointerType));
    for (const [x, y] of rest) surface.dispatchEvent(pointer('pointermove', x, y, pointerType));
    const [xn, yn] = points[points.length - 1];
    surface.dispatchEvent(pointer('pointerup', xn, yn, pointerType));
  });
}

const keptPaths = () => mounted!.container.querySelectorAll('.cx-ink-kept path').length;

// A marking as write_page answers it: every row a line of one exercise.
function markingOf(lines: WrittenLine[], verdicts: string[] = lines.map((_, i) => (i === 0 ? 'given' : 'ok'))) {
  return {
    id: 'm',
    notation: 'en',
    rows: lines.map((line) =>
      typeof line === 'string'
        ? { text: line }
        : 'read' in line
          ? { text: line.read, ink: line.ink, confidence: line.confidence, corrected: line.corrected }
          : { text: '', drawing: line.drawing },
    ),
    verdict: { code: 'none_checked', exercise: 0, line: null },
    exercises: [
      {
        lines: lines.map((line, row) => ({
          text: typeof line === 'string' ? line : 'read' in line ? line.read : '',
          source: 'hand',
          row,
          mark: { verdict: verdicts[row] },
        })),
      },
    ],
  };
}

const writeAnswer = (args: Record<string, unknown>) => markingOf((args.payload as { lines: WrittenLine[] }).lines);

function pageCommands(script: Record<string, unknown> = {}): ScriptedCommands {
  return scriptedCommands({
    create_notebook: { notebook: { id: 'nb' } },
    open_notebook: { notebook: { id: 'nb', revision: 2 } },
    write_page: writeAnswer,
    list_page_markings: [[]],
    ...script,
  });
}

const reading = (latex: string, finished = true) => ({ finished, text: latex, latex, confidence: 0.95, lines: [latex] });

describe('writing by hand on the strip', () => {
  it('reads after the pen rests, reads again after more strokes, and keeps the finished line', async () => {
    const commands = pageCommands({ read_hand: [reading('2x+', false), reading('2x+1=5')] });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands);
    const { container } = mounted;
    expect(textOf(container)).toContain('I check each line when you finish it');
    expect(textOf(container)).toContain('I read when you stop writing.');

    await draw([[10, 20], [30, 40], [30, 40], [300, 50]]);
    expect(keptPaths()).toBe(1);
    // the pointer moves were measured for the timing runs
    expect(performance.getEntriesByName(INK_MOVE).length).toBe(3);
    await settle(SLIDE_DELAY_MS + 20);
    // the writing ran past 62 % of the view: it is slid to 30 % from the edge
    expect((container.querySelector('.cx-hand-strip-inner') as HTMLElement).style.transform).toBe('translateX(-192px)');
    await settle(READ_DELAY_MS - SLIDE_DELAY_MS + 50);
    expect(commands.callsOf('read_hand')).toEqual([{ strokes: [{ x: [10, 30, 30, 300], y: [20, 40, 40, 50] }] }]);
    expect(textOf(container)).toContain('Carry on with the line.');

    await draw([[320, 30], [340, 30]], 'pen');
    expect(textOf(container)).toContain('I read when you lift the pen.');
    await settle(READ_DELAY_MS / 2);
    expect(commands.callsOf('read_hand')).toHaveLength(1);
    await settle(READ_DELAY_MS / 2 + 80);
    expect(commands.callsOf('read_hand')[1].strokes).toHaveLength(2);

    const [write] = commands.callsOf('write_page');
    const [line] = (write.payload as { lines: Array<Record<string, unknown>> }).lines;
    expect(line).toMatchObject({ read: '2x+1=5', confidence: 0.95, corrected: false, ink: { width: 334, height: 34 } });
    expect(line.ink).not.toHaveProperty('styles');
    expect(mounted.place()).toMatchObject({ screen: 'write', way: 'hand', notebookId: 'nb' });
    expect(keptPaths()).toBe(0);
    expect(textOf(container)).toContain('Line 1 stays as the starting point.');
    await click(buttonNamed(container, "That's not it"));
    expect(mounted.moves.at(-1)?.to).toEqual({ screen: 'line', notebookId: 'nb', exercise: 0, line: 0 });
  });

  it('leads from a wrong last line to its explanation, under the line read before it', async () => {
    const first = { read: '2x+1=5', ink: { width: 40, height: 20, strokes: ['2 2 30 10'] }, confidence: 1, corrected: false };
    const commands = pageCommands({
      read_page_marking: markingOf([first]),
      read_hand: reading('2x=5+1'),
      write_page: (args: Record<string, unknown>) => markingOf((args.payload as { lines: WrittenLine[] }).lines, ['given', 'wrong']),
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', notebookId: 'nb' }, commands);
    await settle();
    await draw([[10, 20], [40, 30]]);
    await settle(READ_DELAY_MS + 50);
    expect(commands.callsOf('read_hand')[0].above).toBe('2x+1=5');
    expect((commands.callsOf('write_page')[0].payload as { lines: unknown[] }).lines[0]).toEqual(first);
    await click(buttonNamed(mounted.container, 'Line 2 is wrong.'));
    expect(mounted.moves.at(-1)?.to).toEqual({ screen: 'explanation', notebookId: 'nb', exercise: 0, line: 1, fromPage: false });
  });

  // The strip says which root the kept working lost, as the marked page does
  // (the ruled sheet of a written page says it too: PageSheet's tests).
  it('says the root the kept working lost', async () => {
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    const kept = (lines: WrittenLine[]) => {
      const marking = markingOf(lines);
      const last = lines.at(-1);
      const endsOnTwo = typeof last === 'object' && 'read' in last && last.read === 'x=2';
      return endsOnTwo ? { ...marking, exercises: [{ ...marking.exercises[0], verdict: { code: 'root_lost', lost } }] } : marking;
    };
    const commands = pageCommands({
      read_hand: [reading('(x-2)(x-3)=0'), reading('x=2')],
      write_page: (args: Record<string, unknown>) => kept((args.payload as { lines: WrittenLine[] }).lines),
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands);
    const note = () => mounted!.container.querySelector('.cx-exercise-note')?.textContent ?? null;
    await draw([[10, 30], [60, 50]]);
    await settle(READ_DELAY_MS + 50);
    expect(note()).toBeNull();
    await draw([[10, 30], [60, 50]]);
    await settle(READ_DELAY_MS + 80);
    expect(note()).toBe('x = 3 was lost.');
  });

  it('shows the practice exercise and sends its record with the line', async () => {
    const practice = { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3' };
    const commands = pageCommands({ read_hand: reading('x+7=19') });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', practice }, commands);
    expect(textOf(mounted.container)).toContain('I think of a number, add 7 to it and get 19.');
    await draw([[10, 20], [40, 30]]);
    await settle(READ_DELAY_MS + 50);
    const [write] = commands.callsOf('write_page');
    expect((write.payload as { practice: unknown }).practice).toEqual({ ...practice, equation: 'x + 7 = 19', given: 'x + 7 = 19' });
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1, way: 'hand', notebookId: 'nb', practice });
  });

  it.each([
    ['a reader not reached', null, "I couldn't reach the reader."],
    ['an unreadable line', new CommandFailure('hand_unreadable'), "I couldn't read this line. Write it again, or use the keyboard."],
    ['a reader not set up', new CommandFailure('hand_reader_unavailable'), 'The handwriting reader is not connected on this'],
    ['a paused service', new CommandFailure('reading_paused', 'paused', '2026-12-20T00:00:00Z'), 'Reading handwritten lines is stopped for now.'],
  ])('tells %s in place and keeps the strokes', async (_, failure, text) => {
    const commands = pageCommands(failure === null ? {} : { read_hand: failure });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands);
    await draw([[10, 20], [40, 30]]);
    await settle(READ_DELAY_MS + 50);
    expect(mounted.container.querySelector('[role="alert"]')?.textContent).toContain(text);
    expect(keptPaths()).toBe(1);
    expect(commands.callsOf('write_page')).toEqual([]);
  });

  it('undoes strokes, then takes the only handwritten line off the page and back onto the strip', async () => {
    const ink = { width: 40, height: 20, strokes: ['2 2 30 10', '5 5'] };
    const commands = pageCommands({
      read_page_marking: markingOf([{ read: 'x=2', ink, confidence: 1, corrected: false }]),
      delete_page: null,
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', notebookId: 'nb' }, commands);
    await settle();
    await draw([[10, 20], [40, 30]]);
    await click(buttonNamed(mounted.container, 'Undo'));
    expect(keptPaths()).toBe(0);
    expect(commands.callsOf('delete_page')).toEqual([]);

    await click(buttonNamed(mounted.container, 'Undo'));
    await settle();
    expect(commands.callsOf('delete_page')).toEqual([{ notebookId: 'nb' }]);
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1, way: 'hand' });
    expect(keptPaths()).toBe(2);
    // strokes put back as they were read are not sent to the reader again
    await settle(READ_DELAY_MS + 50);
    expect(commands.callsOf('read_hand')).toEqual([]);
  });
});

describe('the lines kept above the strip', () => {
  it('each show the gravest mark of what its row made, numbered as the page numbers it', async () => {
    const ink = { width: 40, height: 20, strokes: ['2 2 30 10'] };
    const lines = [
      { text: '2x+1=5', source: 'hand', row: 0, mark: { verdict: 'given' } },
      // one row read as two lines joined by "="
      { text: '2x=4', source: 'hand', row: 1, mark: { verdict: 'ok', against: 0, thread: 0 } },
      { text: 'x=3', source: 'hand', row: 1, mark: { verdict: 'wrong', against: 1, thread: 0 } },
      { text: 'x-3=0', source: 'typed', row: 2, mark: { verdict: 'ok', carried: true, against: 2, thread: 0 } },
    ];
    const marking = {
      id: 'm',
      notation: 'en',
      rows: [{ text: '2x+1=5', ink, confidence: 1 }, { text: '2x=4=x=3', ink, confidence: 1 }, { text: 'x-3=0' }],
      verdict: { code: 'fault_carried', exercise: 0, line: 2 },
      exercises: [{ lines }],
    };
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', notebookId: 'nb' }, pageCommands({ read_page_marking: marking }));
    await settle();
    const kept = [...mounted.container.querySelectorAll('.cx-kept-line')];
    expect(kept.map((line) => [line.querySelector('.cx-line-number')?.textContent, line.querySelector('.cx-mark')?.textContent])).toEqual([
      ['1', 'Start of a calculation'],
      ['2', 'Wrong'],
      ['4', 'Right, but from the mistake'],
    ]);
  });
});

describe('the pen', () => {
  it('draws with the chosen width and colour, remembered on the device and kept with the ink', async () => {
    const commands = pageCommands({ read_hand: reading('x=1') });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands);
    // the pen is the tool already: pressing it again opens its options
    await click(buttonNamed(mounted.container, 'Pen'));
    await click(buttonNamed(mounted.container, 'Bold'));
    await click(buttonNamed(mounted.container, 'Blue'));
    expect(localStorage.getItem('kelvra-pen')).toBe('bu');
    await draw([[10, 20], [40, 30]]);
    expect(mounted.container.querySelector('.cx-ink-kept path')?.getAttribute('stroke-width')).toBe('4.2');
    await settle(READ_DELAY_MS + 50);
    const [write] = commands.callsOf('write_page');
    expect((write.payload as { lines: Array<{ ink: { styles?: string[] } }> }).lines[0].ink.styles).toEqual(['bu']);
  });
});

describe('touch after a pen', () => {
  it('draws with a finger until a pen has touched the surface, then pans', async () => {
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, pageCommands());
    await draw([[10, 20], [40, 30]], 'touch');
    await draw([[50, 20], [80, 30]], 'pen');
    await draw([[90, 20], [120, 30]], 'touch');
    expect(keptPaths()).toBe(2);
  });
});

describe('the pen held down', () => {
  it('opens its options after 450 ms', async () => {
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, pageCommands());
    const pen = buttonNamed(mounted.container, 'Pen');
    // The press is timed on a clock of the test's own, so a busy machine
    // cannot stretch the wait past the hold.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      await act(async () => void pen.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true })));
      await act(async () => void vi.advanceTimersByTime(449));
      expect(textOf(mounted.container)).not.toContain('Violet');
      await act(async () => void vi.advanceTimersByTime(1));
      expect(textOf(mounted.container)).toContain('Violet');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('drawing on the axes instead of the strip', () => {
  it('keeps the drawing as one line of this visit, replaced as it changes and gone when cleared', async () => {
    const commands = pageCommands({ delete_page: null });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands);
    await click(buttonNamed(mounted.container, 'Axes'));
    await draw([[140, 140], [168, 112]]);
    await settle(READ_DELAY_MS + 50);
    await draw([[10, 10]]);
    await settle(READ_DELAY_MS + 50);
    const sent = commands.callsOf('write_page').map((call) => (call.payload as { lines: unknown[] }).lines);
    expect(sent).toEqual([
      [{ drawing: { referencial: { x: [-5, 5], y: [-5, 5], step: 1 }, ink: { width: 280, height: 280, strokes: ['140 140 168 112'] } } }],
      [{ drawing: { referencial: { x: [-5, 5], y: [-5, 5], step: 1 }, ink: { width: 280, height: 280, strokes: ['140 140 168 112', '10 10'] } } }],
    ]);
    await click(buttonNamed(mounted.container, 'Clear'));
    await settle(READ_DELAY_MS + 50);
    expect(commands.callsOf('delete_page')).toEqual([{ notebookId: 'nb' }]);
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1, way: 'hand' });
  });
});

describe('an exercise that asks to draw', () => {
  it.each([false, true])('starts on its axes (wide: %s)', async (wide) => {
    const practice = { slip: 'coordinates-swapped', exercise: 'sample-coordinates-swapped-1' };
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', practice }, pageCommands(), { wide });
    expect(mounted.container.querySelectorAll('.cx-axes-grid line').length).toBeGreaterThan(0);
  });
});

describe('writing by hand on the ruled sheet', () => {
  it('reads every changed row with the line above, and sends the kept rows once', async () => {
    const commands = pageCommands({ read_hand: [reading('2x+1=5'), reading('2x=4')] });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands, { wide: true });
    await draw([[10, 30], [60, 50]]);
    await draw([[10, ROW_HEIGHT + 30], [60, ROW_HEIGHT + 40]]);
    await settle(READ_DELAY_MS + 80);
    const reads = commands.callsOf('read_hand');
    // each row measured from its own top, moved down one row
    expect(reads).toEqual([
      { strokes: [{ x: [10, 60], y: [30 + ROW_HEIGHT, 50 + ROW_HEIGHT] }] },
      { strokes: [{ x: [10, 60], y: [30 + ROW_HEIGHT, 40 + ROW_HEIGHT] }], above: '2x+1=5' },
    ]);
    const writes = commands.callsOf('write_page');
    expect(writes).toHaveLength(1);
    const lines = (writes[0].payload as { lines: Array<{ read: string; ink: Record<string, number> }> }).lines;
    expect(lines.map((line) => [line.read, line.ink.x, line.ink.y])).toEqual([
      ['2x+1=5', 8, 28],
      ['2x=4', 8, ROW_HEIGHT + 28],
    ]);
    // the first kept line makes the page, and the place names it without leaving the sheet
    expect(mounted.place()).toMatchObject({ screen: 'write', way: 'hand', notebookId: 'nb' });
  });

  it('stays where the pen was when a row is kept: same screen, same sheet, the exercise still shown', async () => {
    const practice = { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3' };
    const commands = pageCommands({ read_hand: [reading('x+7=19'), reading('x=12')] });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', practice }, commands, { wide: true });
    const { container } = mounted;
    const sheet = container.querySelector('section.cx-write-sheet.cx-hand');
    const surface = container.querySelector('svg.cx-hand-surface');
    expect(surface?.getAttribute('width')).toBe('720');
    // the first row makes the page, the second is kept on it
    await draw([[10, 30], [60, 50]]);
    await settle(READ_DELAY_MS + 80);
    await draw([[10, ROW_HEIGHT + 30], [60, ROW_HEIGHT + 40]]);
    await settle(READ_DELAY_MS + 80);
    expect(commands.callsOf('write_page')).toHaveLength(2);
    expect(mounted.moves.map(({ to }) => (typeof to === 'string' ? to : to.screen))).toEqual(['write']);
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1, way: 'hand', notebookId: 'nb', practice });
    // the very elements stay: nothing was drawn anew elsewhere
    expect(container.querySelector('section.cx-write-sheet.cx-hand')).toBe(sheet);
    expect(container.querySelector('svg.cx-hand-surface')).toBe(surface);
    expect(surface?.getAttribute('width')).toBe('720');
    expect(textOf(container)).toContain('I think of a number, add 7 to it and get 19.');
    expect(keptPaths()).toBe(2);
  });

  it('moves nothing above the sheet as rows are read: the first-line sentence keeps its space, a lost root is said under it', async () => {
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    const kept = (args: Record<string, unknown>) => {
      const marking = writeAnswer(args);
      const lines = (args.payload as { lines: WrittenLine[] }).lines;
      return lines.length < 2 ? marking : { ...marking, exercises: [{ ...marking.exercises[0], verdict: { code: 'root_lost', lost } }] };
    };
    const commands = pageCommands({ read_hand: [reading('(x-2)(x-3)=0'), reading('x=2')], write_page: kept });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands, { wide: true });
    const { container } = mounted;
    const body = container.querySelector('.cx-ruled-body')!;
    // Every element drawn before the sheet, in the order of the page.
    const above = () => [...container.querySelectorAll('*')].filter((node) => node.compareDocumentPosition(body) & Node.DOCUMENT_POSITION_FOLLOWING && !node.contains(body));
    const before = above();
    const hint = [...container.querySelectorAll('.cx-write-hint')].find((node) => node.textContent?.startsWith('The first line is the problem'));
    expect(hint?.classList.contains('cx-hand-gone')).toBe(false);
    await draw([[10, 30], [60, 50]]);
    await settle(READ_DELAY_MS + 80);
    await draw([[10, ROW_HEIGHT + 30], [60, ROW_HEIGHT + 40]]);
    await settle(READ_DELAY_MS + 80);
    expect(commands.callsOf('write_page')).toHaveLength(2);
    expect(container.querySelector('.cx-exercise-note')?.textContent).toBe('x = 3 was lost.');
    const after = above();
    expect(after.length).toBe(before.length);
    expect(after.every((node, i) => node === before[i])).toBe(true);
    // The sentence is gone from sight and from a screen reader, its space kept.
    expect(hint?.isConnected).toBe(true);
    expect(hint?.classList.contains('cx-hand-gone')).toBe(true);
    expect(hint?.getAttribute('aria-hidden')).toBe('true');
  });

  it('shows a page opened by hand as the page, which holds the sheet', async () => {
    const ink = { width: 40, height: 20, strokes: ['2 2 30 10'] };
    const commands = pageCommands({ read_page_marking: markingOf([{ read: 'x=2', ink, confidence: 1, corrected: false }]) });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand', notebookId: 'nb' }, commands, { wide: true });
    await settle(20);
    expect(mounted.place()).toMatchObject({ screen: 'page', notebookId: 'nb' });
  });

  it('keeps what is drawn over a set of axes as one drawing on their frame, unread', async () => {
    const commands = pageCommands();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands, { wide: true });
    await click(buttonNamed(mounted.container, 'Axes'));
    // from -5 to 5 on a 720 pixel sheet: five rows give a unit of 44 pixels
    expect(mounted.container.querySelectorAll('.cx-axes-grid line')).toHaveLength(24);
    await draw([[100, 200], [150, 250]]);
    await draw([[220, 380]]);
    await settle(READ_DELAY_MS + 50);
    expect(commands.callsOf('read_hand')).toEqual([]);
    expect(commands.callsOf('write_page').map((call) => (call.payload as { lines: unknown[] }).lines)).toEqual([
      [{ drawing: { referencial: { x: [-5, 5], y: [-5, 5], step: 1 }, ink: { width: 440, height: 440, strokes: ['100 200 150 250', '220 380'] } } }],
    ]);
  });

  it('keeps a row typed with the keys', async () => {
    const commands = pageCommands();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands, { wide: true });
    await click(buttonNamed(mounted.container, 'Type on the sheet: Enter keeps the line'));
    const input = mounted.container.querySelector<HTMLInputElement>('input.cx-ruled-input')!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, ' x+1=3 ');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => void input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    await settle(READ_DELAY_MS + 50);
    expect(commands.callsOf('write_page').map((call) => (call.payload as { lines: unknown[] }).lines)).toEqual([['x+1=3']]);
    expect(commands.callsOf('read_hand')).toEqual([]);
  });

  it('reads what waits at once when the sheet is left, and still keeps it', async () => {
    let answer: (value: unknown) => void = () => {};
    const commands = pageCommands({ read_hand: () => new Promise((resolve) => (answer = resolve)) });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands, { wide: true });
    await draw([[10, 30], [60, 50]]);
    mounted.unmount();
    mounted = null;
    expect(commands.callsOf('read_hand')).toHaveLength(1);
    answer(reading('x=1'));
    await settle(50);
    expect(commands.callsOf('write_page')).toHaveLength(1);
  });

  it('brings back the rows of a sheet left unread, and reads them when it shows again', async () => {
    const commands = pageCommands({ read_hand: [() => new Promise(() => {}), reading('x=1')] });
    const start = { screen: 'write', depth: 1, way: 'hand' } as const;
    mounted = await mountScreen(WriteScreen, start, commands, { wide: true });
    await draw([[10, 30], [60, 50]]);
    mounted.unmount();
    mounted = await mountScreen(WriteScreen, start, commands, { wide: true });
    expect(keptPaths()).toBe(1);
    await settle(READ_DELAY_MS + 80);
    expect(commands.callsOf('read_hand')).toHaveLength(2);
    expect(commands.callsOf('write_page')).toHaveLength(1);
  });

  it.each([
    ['an unreadable row lets the next be read', [new CommandFailure('hand_unreadable'), new CommandFailure('response_limit')], 2, "I couldn't read this line."],
    ['a reader out of reach stops the pass', [new CommandFailure('network_failed'), reading('x=2')], 1, "I couldn't reach the reader."],
  ])('%s', async (_, replies, readCount, text) => {
    const commands = pageCommands({ read_hand: replies });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, commands, { wide: true });
    await draw([[10, 30], [60, 50]]);
    await draw([[10, ROW_HEIGHT + 30], [60, ROW_HEIGHT + 40]]);
    await settle(READ_DELAY_MS + 80);
    expect(commands.callsOf('read_hand')).toHaveLength(readCount);
    expect(mounted.container.querySelector('[role="alert"]')?.textContent).toContain(text);
  });
});
