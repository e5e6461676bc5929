import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { correctorWordsFor } from '../../texts/corrector-words';
import { ShellProvider, type CorrectorShell } from '../shell';
import { scriptedCommands, type ScriptedCommands } from '../testing/scripted-commands';
import { ln, marking } from './fixtures';
import { MarkedPage, paneEyebrow } from './MarkedPage';
import type { Marking } from './record';
import { baseShell } from '../testing/shell-for-tests';
import { TabReporter } from '../live/tab-reports';
import type { TabMessageType } from '../live/desk-messages';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const en = correctorWordsFor('en').markingWords;
let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function shellWith(commands: ScriptedCommands, more: Partial<CorrectorShell> = {}): CorrectorShell {
  return baseShell(commands, {
    place: { screen: 'page', depth: 1, notebookId: 'nb-1' },
    go_to: vi.fn(),
    go_back: vi.fn(),
    go_home: vi.fn(),
    setLearningHelp: vi.fn(),
    pageIndex: { invalidate: vi.fn() } as never,
    clearKeeping: vi.fn(),
    takePage: vi.fn(),
    setFocus: vi.fn(),
    ...more,
  });
}

function show(page: Marking, shell: CorrectorShell, revealed: number | null = null) {
  act(() =>
    root.render(
      <ShellProvider value={shell}>
        <MarkedPage notebookId="nb-1" marking={page} revealed={revealed} photo={<div className="photo-slot" />} />
      </ShellProvider>,
    ),
  );
}

const texts = (selector: string) => [...container.querySelectorAll(selector)].map((n) => n.textContent);

const working = marking(
  [
    {
      code: 'fault_carried',
      lines: [
        ln('x² - 1 = 0', 'given', { thread: 0 }),
        ln('(x - 1)(x + 1) = 0', 'ok', { thread: 0, against: 0, rule: 'factorised' }),
        ln('x = 2', 'wrong', { thread: 0 }),
        ln('x = 2 ∨ x = -1', 'ok', { thread: 0, carried: true }),
      ],
    },
  ],
  { code: 'fault_carried', line: 2, checked: 3 },
);

describe('the marked page', () => {
  it('shows the heading, the strip and every row with its number and note', () => {
    show(working, shellWith(scriptedCommands()));
    expect(texts('.cx-mk-title')).toEqual(['The mistake is on line 3.']);
    expect(texts('.cx-mk-eyebrow')).toEqual(['Your page · 4 lines']);
    expect(container.querySelectorAll('.cx-mk-strip .cx-seg')).toHaveLength(4);
    expect(texts('.cx-mk-number')).toEqual(['1', '2', '3', '4']);
    expect(texts('.cx-mk-name')).toEqual(['You factored.']);
    expect(texts('.cx-note').at(-1)).toBe('The step is right, but it comes from the mistake on line 3.');
    expect(container.querySelector('.photo-slot')).not.toBeNull();
  });

  it('in a desk tab, lights the line the desk lights until the student dismisses it, with its button or Escape', () => {
    const told: TabMessageType[] = [];
    const reports = new TabReporter({ tell: (type) => void (type === 'rows' || told.push(type)), hear: () => () => {} });
    show(working, shellWith(scriptedCommands(), { tabReports: reports }));
    const lit = () => [...container.querySelectorAll('.cx-mk-row')].flatMap((row, i) => (row.classList.contains('lv-lit') ? [i] : []));
    const unlight = () => container.querySelectorAll<HTMLButtonElement>('button[aria-label="Stop lighting this line"]');
    act(() => reports.hear('lit', { line: 2 }));
    expect([lit(), unlight().length]).toEqual([[2], 1]);
    act(() => unlight()[0].click());
    expect([lit(), unlight().length, told]).toEqual([[], 0, ['unlit']]);
    act(() => reports.hear('lit', { line: 0 }));
    const row = container.querySelectorAll('.cx-mk-row')[0];
    act(() => {
      row.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      row.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect([lit(), told]).toEqual([[], ['unlit', 'unlit']]);
  });

  it('never shows right an answer that rests on a line left unchecked, and says which line', () => {
    const page = marking(
      [
        {
          code: 'answer_unchecked',
          lines: [
            ln('√(t + 3) ≤ 4', 'given', { thread: 0 }),
            ln('t + 3 ≤ 16', 'unjudged', { thread: 1, code: 'root_unavailable' }),
            ln('t ≤ 13', 'ok', { thread: 1, against: 1, restsOn: 1 }),
          ],
        },
      ],
      { code: 'answer_unchecked', checked: 1, unchecked: 1, firstUnchecked: { line: 1, code: 'root_unavailable' } },
    );
    show(page, shellWith(scriptedCommands()));
    expect(texts('.cx-mk-title')).toEqual(['The answer was not checked against the problem.']);
    const rows = [...container.querySelectorAll('.cx-mk-row')];
    expect(rows[2].classList.contains('cx-mk-row-open')).toBe(true);
    expect(rows[2].querySelector('.cx-note')?.textContent).toBe('It follows from line 2, which Kelvra could not check.');
    expect(container.querySelector('.cx-mk-row-right')).toBeNull();
  });

  it('never shows right an answer only put into the problem, and says no other solution was looked for', () => {
    const page = marking(
      [{ code: 'answer_unsought', lines: [ln('ln(t) + t = 1', 'given', { thread: 0 }), ln('t = 1', 'ok', { thread: 1, against: 0, substituted: true, unsought: true })] }],
      { code: 'answer_unsought', checked: 1 },
    );
    show(page, shellWith(scriptedCommands()));
    expect(texts('.cx-mk-title')).toEqual(["The answer solves the equation, but I didn't look for other solutions."]);
    const rows = [...container.querySelectorAll('.cx-mk-row')];
    expect(rows[1].classList.contains('cx-mk-row-open')).toBe(true);
    expect(rows[1].querySelector('.cx-note')?.textContent).toBe('I checked it by putting its values into line 1. Kelvra did not look for other solutions.');
  });

  // The reader's \\frac{7}{2} comes spelled with both parts in brackets.
  it('typesets a photographed fraction as the fraction the reader read', () => {
    const page = marking([
      {
        code: 'clean',
        lines: [
          ln('2x = 7', 'given', { thread: 0 }),
          ln('x = (7)/(2)', 'ok', { thread: 0, against: 0 }, { source: 'reading' }),
          ln('x = 7/2', 'ok', { thread: 0, against: 1 }),
        ],
      },
    ]);
    show(page, shellWith(scriptedCommands({})));
    const tex = [...container.querySelectorAll('.cx-mk-text annotation')].map((n) => n.textContent);
    expect(tex).toEqual(['2x = 7', 'x = \\frac{7}{2}', 'x = \\frac{7}{2}']);
  });

  it('shows no step names with learning help off', () => {
    show(working, shellWith(scriptedCommands(), { learningHelp: false }));
    expect(texts('.cx-mk-name')).toEqual([]);
    expect(container.querySelectorAll('.cx-mk-row')).toHaveLength(4);
  });

  it('shows only the lines revealed so far, and the heading once all are', () => {
    const shell = shellWith(scriptedCommands());
    show(working, shell, 2);
    expect(texts('.cx-mk-number')).toEqual(['1', '2']);
    expect(container.querySelector('.cx-mk-title')).toBeNull();
    show(working, shell, 4);
    expect(texts('.cx-mk-title')).toEqual(['The mistake is on line 3.']);
  });

  it('holds back the rows below the view until the first frame is painted', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    // The lines start 40px down; a row is 40px tall once it is laid out.
    const box = vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      const rows = [...document.querySelectorAll('.cx-mk-row')];
      const at = rows.indexOf(this);
      const top = at < 0 ? 40 : 40 + 40 * at;
      return { top, bottom: at < 0 ? top : top + 40, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => null } as DOMRect;
    });
    try {
      vi.stubGlobal('innerHeight', 300); // the seventh row reaches the bottom of the view
      const idle: { work: () => void; timeout?: number }[] = [];
      vi.stubGlobal('requestIdleCallback', (work: () => void, options?: { timeout?: number }) => idle.push({ work, timeout: options?.timeout }));
      vi.stubGlobal('cancelIdleCallback', () => {});
      const lines = Array.from({ length: 21 }, (_, i) => (i === 0 ? ln('2x = 4', 'given', { thread: 0 }) : ln('x = 2', 'ok', { thread: 0, against: i - 1 })));
      show(
        marking([
          { label: 'a)', lines: lines.slice(0, 5) },
          { label: 'b)', lines: lines.slice(5, 14) },
          { label: 'c)', lines: lines.slice(14) },
        ]),
        shellWith(scriptedCommands()),
      );
      const rows = () => [...container.querySelectorAll('.cx-mk-row')];
      const exercises = () => [...container.querySelectorAll<HTMLElement>('.cx-exercise')];
      const drawn = () => rows().map((row) => !row.closest('.cx-mk-held'));
      // Three rows, the two left in a), then three (one more than the rows so
      // far say) reach the bottom; the rest of b) waits row by row, c) whole.
      expect(drawn()).toEqual([...Array(8).fill(true), ...Array(13).fill(false)]);
      expect(rows().map((row) => row.classList.contains('cx-mk-row-shown'))).toEqual([...Array(8).fill(true), ...Array(13).fill(false)]);
      expect(exercises().map((exercise) => exercise.classList.contains('cx-mk-held'))).toEqual([false, false, true]);
      expect(exercises()[2].style.containIntrinsicBlockSize).toBe('auto 252px');
      act(() => vi.advanceTimersToNextFrame());
      expect(drawn().filter((d) => !d)).toHaveLength(13);
      // After the first frame, the release waits for the page to be idle.
      act(() => vi.runOnlyPendingTimers());
      expect(drawn().filter((d) => !d)).toHaveLength(13);
      expect(idle).toHaveLength(1);
      expect(idle[0].timeout).toBeGreaterThan(0);
      act(() => idle[0].work());
      expect(drawn()).toEqual(Array(21).fill(true));
      expect(exercises()[2].style.containIntrinsicBlockSize).toBe('');
    } finally {
      box.mockRestore();
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });

  it('scrolls to an exercise chosen in the list, with every row laid out, and focuses its heading', () => {
    // Rows still taken for their placeholder height would move the heading
    // after the jump: the lines must be laid out when the jump is made.
    const scrolled = vi.fn(function (this: Element) {
      expect(this.closest('.cx-lines')?.classList.contains('cx-mk-laid-out')).toBe(true);
    });
    Element.prototype.scrollIntoView = scrolled;
    const page = marking(
      [
        { label: 'a)', code: 'clean', lines: [ln('x = 1', 'given'), ln('1 = 1', 'ok')] },
        { label: 'b)', code: 'fault_last', lines: [ln('x = 2', 'given'), ln('x = 3', 'wrong')] },
      ],
      { code: 'fault_last', exercise: 1, line: 1, checked: 1 },
    );
    show(page, shellWith(scriptedCommands()));
    expect(texts('.cx-exercise-entry')).toEqual(['aNo mistakes', 'b1 mistake, on line 4']);
    act(() => (container.querySelectorAll('.cx-exercise-entry')[1] as HTMLButtonElement).click());
    expect(document.activeElement?.textContent).toBe('b)');
    expect(scrolled).toHaveBeenCalledTimes(1);
  });

  it('solves a statement with me on a new written page', async () => {
    const commands = scriptedCommands({
      create_notebook: { notebook: { id: 'nb-2' } },
      open_notebook: { notebook: { revision: 0 } },
      write_page: { id: 'm-2', rows: [{ text: '2x + 1 = 5' }] },
    });
    const shell = shellWith(commands);
    const page = marking(
      [
        { label: 'a)', statement: { solvable: true }, code: 'none_checked', lines: [ln('2x + 1 = 5', 'given')] },
        { label: 'b)', statement: { solvable: false }, code: 'none_checked', lines: [ln('x^x = 3', 'given')] },
      ],
      { code: 'none_checked' },
    );
    show(page, shell);
    expect(texts('.cx-statement-note')).toEqual(["I can't solve this one with you yet."]);
    const solve = [...container.querySelectorAll('button')].find((b) => b.textContent === 'Solve it with me')!;
    await act(async () => solve.click());
    expect(commands.callsOf('write_page')[0]).toMatchObject({ notebookId: 'nb-2', payload: { lines: ['2x + 1 = 5'] } });
    expect(shell.go_to).toHaveBeenCalledWith({ screen: 'write', notebookId: 'nb-2' });
  });

  it('names how the page was made in the wide pane, with the photograph beside the lines', () => {
    const cases: Array<[Record<string, unknown>, string]> = [
      [{ image: { assetId: 'a-1', width: 4, height: 3 }, pageVersionId: 'pv-1' }, 'Your page · photographed'],
      [{ rows: [{ text: 'x = 1' }] }, 'Your page · typed on the keyboard'],
      [{ rows: [{ text: 'x = 1', ink: { width: 10, height: 10, strokes: [] } }] }, 'Your page · written by hand'],
    ];
    for (const [more, eyebrow] of cases) expect(paneEyebrow(marking([], {}, more), en)).toBe(eyebrow);
    const shell = shellWith(scriptedCommands(), { wide: true });
    show(marking([{ lines: [ln('x = 1', 'given')] }], {}, cases[0][0]), shell);
    expect(texts('.cx-mk-eyebrow')).toEqual(['Your page · photographed']);
    expect(container.querySelector('.cx-marked-side .photo-slot')).not.toBeNull();
    const whole = [...container.querySelectorAll('button')].find((b) => b.textContent === 'See the whole photograph')!;
    act(() => whole.click());
    expect(shell.go_to).toHaveBeenCalledWith({ screen: 'photo', notebookId: 'nb-1' });
  });
});
