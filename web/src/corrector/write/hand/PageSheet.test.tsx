import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { act, useState } from 'react';
import { PageSheet, writtenByHand } from './PageSheet';
import { readMarking, type Marking } from '../../marking/record';
import { mountWithShell, shellForTests, settle, type Mounted } from '../../testing/shell-for-tests';
import { buttonNamed, click } from '../../testing/mount-screen';
import { READ_DELAY_MS } from './reading-pass';
import { ROW_HEIGHT } from './sheet';
import { TabReporter } from '../../live/tab-reports';
import type { TabMessageType } from '../../live/desk-messages';

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

const ink = (y: number) => ({ width: 40, height: 20, strokes: ['2 2 30 10'], x: 10, y });
const rows = [
  { text: '2x+1=5', ink: ink(30), confidence: 1, corrected: false },
  { text: '2x=6', ink: ink(ROW_HEIGHT + 30), confidence: 0.9, corrected: false },
];
const page = (verdict: object = { code: 'fault_last', exercise: 0, line: 1 }, shown = rows) =>
  readMarking({
    id: 'm',
    notation: 'en',
    rows: shown,
    verdict,
    exercises: [
      {
        lines: shown.map((row, i) => ({ text: row.text, source: 'hand', row: i, mark: { verdict: i === 0 ? 'given' : 'wrong' } })),
      },
    ],
  })!;

function pointer(type: string, x: number, y: number): Event {
  const event = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, button: 0, buttons: 1 });
  Object.defineProperty(event, 'pointerId', { value: 1 });
  Object.defineProperty(event, 'pointerType', { value: 'mouse' });
  return event;
}

describe('the ruled sheet of a written page', () => {
  it('says the root its working lost, as the marked page does', async () => {
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    const note = () => mounted!.container.querySelector('.cx-exercise-note')?.textContent ?? null;
    const losing = readMarking({
      id: 'm',
      notation: 'en',
      rows,
      verdict: { code: 'root_lost', exercise: 0, line: null },
      exercises: [
        {
          lines: rows.map((row, i) => ({ text: row.text, source: 'hand', row: i, mark: { verdict: i === 0 ? 'given' : 'ok' } })),
          verdict: { code: 'root_lost', lost },
        },
      ],
    })!;
    mounted = await mountWithShell(shellForTests([], { wide: true }), <PageSheet notebookId="nb" marking={losing} onMarking={() => {}} />);
    expect(note()).toBe('x = 3 was lost.');
    mounted.unmount();
    mounted = await mountWithShell(shellForTests([], { wide: true }), <PageSheet notebookId="nb" marking={page({ code: 'clean', exercise: 0, line: null })} onMarking={() => {}} />);
    expect(note()).toBeNull();
  });

  it('clears the wrong verdict line for rewriting and sends the page once it is read again', async () => {
    const shell = shellForTests([], { wide: true });
    shell.commands.answer('read_hand', { finished: true, text: '2x=4', latex: '2x=4', confidence: 1, lines: ['2x=4'] });
    shell.commands.answer('open_notebook', { notebook: { id: 'nb', revision: 4 } });
    shell.commands.answer('write_page', page({ code: 'clean', exercise: 0, line: null }, [rows[0], { ...rows[1], text: '2x=4' }]));
    const markings: Marking[] = [];
    mounted = await mountWithShell(shell, <PageSheet notebookId="nb" marking={page()} onMarking={(m) => markings.push(m)} />);
    const paths = () => mounted!.container.querySelectorAll('.cx-ink-kept path').length;
    expect(paths()).toBe(2);
    await click(buttonNamed(mounted.container, 'Write line 2 again'));
    expect(paths()).toBe(1);
    await settle(READ_DELAY_MS + 50);
    expect(shell.commands.callsOf('write_page')).toEqual([]);

    const surface = mounted.container.querySelector('svg.cx-hand-surface')!;
    await act(async () => {
      surface.dispatchEvent(pointer('pointerdown', 10, ROW_HEIGHT + 20));
      surface.dispatchEvent(pointer('pointermove', 50, ROW_HEIGHT + 40));
      surface.dispatchEvent(pointer('pointerup', 50, ROW_HEIGHT + 40));
    });
    await settle(READ_DELAY_MS + 80);
    expect(shell.commands.callsOf('read_hand')).toEqual([{ strokes: [{ x: [10, 50], y: [20 + ROW_HEIGHT, 40 + ROW_HEIGHT] }], above: '2x+1=5' }]);
    const [write] = shell.commands.callsOf('write_page');
    expect(write).toMatchObject({ notebookId: 'nb', expectedRevision: 4 });
    const lines = (write.payload as { lines: Array<{ read: string }> }).lines;
    expect(lines.map((line) => line.read)).toEqual(['2x+1=5', '2x=4']);
    expect(lines[0]).toEqual({ read: '2x+1=5', ink: ink(30), confidence: 1, corrected: false });
    expect(markings.map((m) => m.verdict.code)).toEqual(['clean']);
  });

  it('draws a page read again elsewhere from its lines, and sends those', async () => {
    const shell = shellForTests([], { wide: true });
    shell.commands.answer('read_hand', { finished: true, text: 'x=2', latex: 'x=2', confidence: 1, lines: ['x=2'] });
    shell.commands.answer('open_notebook', { notebook: { id: 'nb', revision: 5 } });
    shell.commands.answer('write_page', page());
    let replace: (marking: Marking) => void = () => {};
    function Host() {
      const [shown, setShown] = useState(page());
      replace = setShown;
      return <PageSheet notebookId="nb" marking={shown} onMarking={() => {}} />;
    }
    mounted = await mountWithShell(shell, <Host />);
    const corrected = { ...rows[1], text: '2x=4', corrected: true };
    await act(async () => replace(page({ code: 'clean', exercise: 0, line: null }, [rows[0], corrected])));
    const surface = mounted.container.querySelector('svg.cx-hand-surface')!;
    await act(async () => {
      surface.dispatchEvent(pointer('pointerdown', 10, 2 * ROW_HEIGHT + 20));
      surface.dispatchEvent(pointer('pointerup', 10, 2 * ROW_HEIGHT + 20));
    });
    await settle(READ_DELAY_MS + 80);
    expect(shell.commands.callsOf('read_hand')[0].above).toBe('2x=4');
    const lines = (shell.commands.callsOf('write_page')[0].payload as { lines: Array<{ read: string; corrected: boolean }> }).lines;
    expect(lines.map((line) => [line.read, line.corrected])).toEqual([
      ['2x+1=5', false],
      ['2x=4', true],
      ['x=2', false],
    ]);
  });

  it('marks in the margin the rows whose reading the student corrected', async () => {
    const corrected = { ...rows[1], text: '2x=4', corrected: true };
    const marking = page({ code: 'clean', exercise: 0, line: null }, [rows[0], corrected]);
    mounted = await mountWithShell(shellForTests([], { wide: true }), <PageSheet notebookId="nb" marking={marking} onMarking={() => {}} />);
    const notes = [...mounted.container.querySelectorAll('.cx-ruled-note')];
    expect(notes.map((note) => note.textContent?.includes('corrected by you'))).toEqual([false, true]);
  });

  // A given row, a right row reached through small steps, a wrong row read
  // with doubt, and a row not checked.
  const steps = { rule: 'distribute', links: [{ does: 'distribute', values: {}, parts: [{ from: '2(x+1)', to: '2x+2' }], line: '2x+2=6' }] };
  const flagged = readMarking({
    id: 'm',
    notation: 'en',
    rows: [
      { text: '2(x+1)=6', ink: ink(30), confidence: 1 },
      { text: '2x+2=6', ink: ink(ROW_HEIGHT + 30), confidence: 1 },
      { text: '2x=8', ink: ink(2 * ROW_HEIGHT + 30), confidence: 0.8 },
      { text: 'y=4', ink: ink(3 * ROW_HEIGHT + 30), confidence: 1 },
    ],
    verdict: { code: 'fault_last', exercise: 0, line: 2 },
    exercises: [
      {
        lines: [
          { text: '2(x+1)=6', source: 'hand', row: 0, mark: { verdict: 'given' } },
          { text: '2x+2=6', source: 'hand', row: 1, mark: { verdict: 'ok', against: 0, thread: 0, steps } },
          { text: '2x=8', source: 'hand', row: 2, confidence: 0.8, mark: { verdict: 'wrong', against: 1, thread: 0 } },
          { text: 'y=4', source: 'hand', row: 3, mark: { verdict: 'unjudged', code: 'letter_changed' } },
        ],
      },
    ],
  })!;

  it.each([
    [
      'with learning help',
      true,
      // The mark itself opens the steps of a right line, the explanation of a
      // wrong one and why an open one was not checked, and names its line.
      [
        [],
        ['Line 2: right. Why?', 'How to reach line 2'],
        ['Line 3: wrong. Why?', 'See why', 'See how I read it'],
        ['Line 4: not checked. Why?', 'See how I read it'],
      ],
    ],
    ['without learning help', false, [[], [], ['See how I read it'], ['Line 4: not checked. Why?', 'See how I read it']]],
  ])('offers in the margin the row actions of the marked page, %s', async (_, learningHelp, offered) => {
    const shell = shellForTests([], { wide: true, learningHelp });
    mounted = await mountWithShell(shell, <PageSheet notebookId="nb" marking={flagged} onMarking={() => {}} />);
    const notes = [...mounted.container.querySelectorAll('.cx-ruled-note')];
    const actions = notes.map((note) => [...note.querySelectorAll('button')].map((b) => b.getAttribute('aria-label') ?? b.textContent));
    expect(actions).toEqual(offered);
    for (const button of notes.flatMap((note) => [...note.querySelectorAll('button')])) await click(button);
    const at = (line: number) => ({ notebookId: 'nb', exercise: 0, line });
    expect(shell.moves.map((move) => move.to)).toEqual(
      learningHelp
        ? [
            { screen: 'step', ...at(1) },
            { screen: 'step', ...at(1) },
            { screen: 'explanation', ...at(2), fromPage: true },
            { screen: 'explanation', ...at(2), fromPage: true },
            { screen: 'line', ...at(2) },
            { screen: 'explanation', ...at(3), fromPage: true },
            { screen: 'line', ...at(3) },
          ]
        : [{ screen: 'line', ...at(2) }, { screen: 'explanation', ...at(3), fromPage: true }, { screen: 'line', ...at(3) }],
    );
  });

  it('gives each kept row its mark and the notes of the marked page in the margin', async () => {
    mounted = await mountWithShell(shellForTests([], { wide: true }), <PageSheet notebookId="nb" marking={flagged} onMarking={() => {}} />);
    const notes = [...mounted.container.querySelectorAll('.cx-ruled-note')];
    expect(notes.map((note) => note.querySelector('.cx-mark')?.textContent)).toEqual(['Start of a calculation', 'Right', 'Wrong', 'Not checked']);
    expect(notes[2].textContent).toContain("I'm not sure of what I read.");
    expect(notes[3].textContent).toContain("The letter changed from the line above. I don't compare lines written in different letters.");
  });

  it.each([
    ['a wrong line read from ink', page(), 'Write line 2 again'],
    ['a wrong typed line', page(undefined, [rows[0], { text: '2x=6' } as (typeof rows)[0]]), null],
    ['no verdict line', page({ code: 'clean', exercise: 0, line: null }), null],
  ])('offers the rewriting of %s only when it was handwritten', async (_, marking, offered) => {
    mounted = await mountWithShell(shellForTests([], { wide: true }), <PageSheet notebookId="nb" marking={marking} onMarking={() => {}} />);
    const labels = [...mounted.container.querySelectorAll('button')].map((b) => b.textContent);
    expect(labels.filter((label) => label?.startsWith('Write line'))).toEqual(offered === null ? [] : [offered]);
    expect(writtenByHand(marking)).toBe(true);
  });

  it('reports its marked lines, lights the row of the line the desk lights, brings it into view, and puts it out when the student dismisses it', async () => {
    const told: TabMessageType[] = [];
    const reported: unknown[] = [];
    const reports = new TabReporter({
      tell: (type, data) => (type === 'rows' ? void reported.push(data) : void told.push(type)),
      hear: () => () => {},
    });
    const scrolled: Element[] = [];
    const scrollIntoView = vi.fn(function (this: Element) {
      scrolled.push(this);
    });
    Element.prototype.scrollIntoView = scrollIntoView;
    onTestFinished(() => void delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView);
    const shell = shellForTests([], { wide: true, tabReports: reports });
    mounted = await mountWithShell(shell, <PageSheet notebookId="nb" marking={flagged} onMarking={() => {}} />);
    const container = mounted.container;
    const litNotes = () => [...container.querySelectorAll('.cx-ruled-note')].flatMap((note, i) => (note.classList.contains('lv-lit') ? [i] : []));
    const band = () => container.querySelector<HTMLElement>('.cx-ruled-lit');
    const hear = (line: number | null) => act(async () => reports.hear('lit', { line }));
    const lines = (reported.at(-1) as { rows: Array<{ state: string; text: string; mark: string }> }).rows;
    expect(lines.map(({ state, text, mark }) => [state, text, mark])).toEqual([
      ['read', '2(x+1)=6', 'given'],
      ['read', '2x+2=6', 'right'],
      ['read', '2x=8', 'wrong'],
      ['read', 'y=4', expect.any(String)],
    ]);

    await hear(2);
    expect(litNotes()).toEqual([2]);
    expect(band()?.style.top).toBe(`${2 * ROW_HEIGHT}px`);
    expect(scrolled).toEqual([container.querySelectorAll('.cx-ruled-note')[2]]);
    await hear(null);
    expect([litNotes(), band()]).toEqual([[], null]);

    // The close button, then Escape on the lit row: each tells the desk once.
    await hear(1);
    await click(buttonNamed(container, 'Stop lighting this line'));
    expect([litNotes(), band(), told]).toEqual([[], null, ['unlit']]);
    await hear(3);
    const note = container.querySelectorAll('.cx-ruled-note')[3];
    await act(async () => {
      note.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      note.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect([litNotes(), told]).toEqual([[], ['unlit', 'unlit']]);
  });
});
