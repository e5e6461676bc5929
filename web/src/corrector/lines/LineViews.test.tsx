import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { PageIndex } from '../page-index';
import type { Place } from '../place';
import { ShellProvider } from '../shell';
import { PageHost } from '../pages/PageHost';
import { scriptedCommands } from '../testing/scripted-commands';
import { baseShell } from '../testing/shell-for-tests';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ink = { width: 40, height: 20, strokes: ['1 1 30 18'] };
const steps = { way: 'expanded', rule: 'distribute', links: [{ does: 'distribute', values: {}, parts: [{ from: '2(x+1)', to: '2x+2' }], line: '2x+2=6' }] };
const WRITTEN = {
  id: 'm1',
  verdict: { code: 'fault', exercise: 0, line: 2 },
  rows: [{ text: '2(x+1)=6', ink }, { text: '2x+2=6', ink }, { text: '2x=8', ink, confidence: 0.8 }],
  exercises: [
    {
      label: '',
      verdict: { code: 'fault' },
      lines: [
        { text: '2(x+1)=6', source: 'hand', row: 0, mark: { verdict: 'given' } },
        { text: '2x+2=6', source: 'hand', row: 1, mark: { verdict: 'ok', against: 0, thread: 0, steps } },
        { text: '2x=8', source: 'hand', row: 2, confidence: 0.8, mark: { verdict: 'wrong', against: 1, thread: 0 } },
      ],
    },
  ],
};

let root: Root | null = null;

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
});

async function show(place: Place, page: object = WRITTEN) {
  const commands = scriptedCommands({
    open_notebook: { notebook: { id: 'n1', revision: 3, updatedAt: '' }, pages: { entries: [] } },
    read_page_marking: page,
    mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }, { verdict: 'ok' }] },
    write_page: { ...WRITTEN, id: 'm2' },
  });
  const shell = baseShell(commands, {
    place,
    go_to: vi.fn(),
    go_back: vi.fn(),
    setLearningHelp: vi.fn(),
    takePage: vi.fn(),
    pageIndex: new PageIndex(async () => []),
  });
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(
      <ShellProvider value={shell}>
        <PageHost notebookId="n1" />
      </ShellProvider>,
    ),
  );
  const button = (name: string) =>
    [...container.querySelectorAll<HTMLButtonElement>('button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent) === name);
  return { commands, shell, container, text: () => container.textContent ?? '', button };
}

const at = (screen: 'explanation' | 'step' | 'line', line: number): Place =>
  screen === 'explanation'
    ? { screen, depth: 2, notebookId: 'n1', exercise: 0, line, fromPage: true }
    : { screen, depth: 2, notebookId: 'n1', exercise: 0, line };

describe('line places over the marking', () => {
  it.each<[string, Place, string | null]>([
    ['the explanation of a wrong line', at('explanation', 2), 'What I checked'],
    ['the steps to a right line', at('step', 1), 'How to reach line 2'],
    ['the reading of a handwritten line', at('line', 2), "I'm not sure of what I read."],
    ['an explanation of a right line', at('explanation', 1), null],
    ['steps of the wrong line', at('step', 2), null],
    ['a line past the end', at('line', 9), null],
  ])('%s', async (_name, place, shown) => {
    const run = await show(place);
    if (shown === null) {
      expect(run.shell.go_to).toHaveBeenCalledWith({ screen: 'page', notebookId: 'n1' }, true);
    } else {
      expect(run.text()).toContain(shown);
      expect(run.shell.go_to).not.toHaveBeenCalled();
    }
  });

  it('a line left open shows what could not be compared and why, and goes back to the page', async () => {
    const open = {
      ...WRITTEN,
      verdict: { code: 'clean_in_part', exercise: 0, line: null },
      rows: [{ text: 'x+1=3' }, { text: 'y=2' }, { text: 'x ⊂ {2}' }],
      exercises: [
        {
          label: '',
          verdict: { code: 'clean_in_part' },
          lines: [
            { text: 'x+1=3', source: 'typed', row: 0, mark: { verdict: 'given', thread: 0 } },
            { text: 'y=2', source: 'typed', row: 1, mark: { verdict: 'unjudged', code: 'letter_changed' } },
            { text: 'x ⊂ {2}', source: 'typed', row: 2, mark: { verdict: 'unjudged', code: 'general' } },
          ],
        },
      ],
    };
    const run = await show(at('explanation', 1), open);
    expect(run.shell.go_to).not.toHaveBeenCalled();
    expect(run.container.querySelector('h1')?.textContent).toBe("Why I didn't check line 2");
    expect(run.container.querySelector('.cx-lv-eyebrow')?.textContent).toBe('line 2, compared with line 1');
    expect([...run.container.querySelectorAll('.cx-lv-compared .cx-lv-label')].map((label) => label.textContent)).toEqual(['line 1', 'line 2']);
    expect(run.text()).toContain("The letter changed from the line above. I don't compare lines written in different letters.");
    await act(async () => run.button('Back to the page')!.click());
    expect(run.shell.go_back).toHaveBeenCalled();
    act(() => root?.unmount());

    // A sign the reader cannot use stays in the line, with the general reason.
    const refused = await show(at('explanation', 2), open);
    expect(refused.container.querySelector('h1')?.textContent).toBe("Why I didn't check line 3");
    expect(refused.text()).toContain("I can't check a line written like this yet.");
    expect(refused.container.querySelector('.cx-lv-this')?.textContent).toContain('⊂');
  });

  // A typed page of one exercise, its lines and marks as the marker sends them.
  const typed = (lines: Array<[string, Record<string, unknown>]>) => ({
    ...WRITTEN,
    verdict: { code: 'fault', exercise: 0, line: lines.length - 1 },
    rows: lines.map(([text]) => ({ text })),
    exercises: [{ label: '', verdict: { code: 'fault' }, lines: lines.map(([text, mark], row) => ({ text, source: 'typed', row, mark })) }],
  });
  const r = (n: string) => ({ numerator: n, denominator: '1' });
  const formulas = (element: Element | null) => [...(element?.querySelectorAll('.katex annotation') ?? [])].map((formula) => formula.textContent);

  it('an explanation says what its badge stands for and typesets each relation of its experiment by its sign', async () => {
    const witness = {
      symbol: 'x',
      value: r('6'),
      above: { holds: true, joiner: 'and', relations: [{ holds: true, left: r('9'), operator: 'eq', right: r('9') }, { holds: true, left: r('3'), operator: 'ge', right: r('0') }] },
      here: { holds: false, left: r('6'), right: r('6'), residual: r('0'), relations: [{ holds: false, left: r('6'), operator: 'ne', right: r('6') }] },
    };
    const run = await show(
      at('explanation', 3),
      typed([
        ['√(x + 3) = x − 3', { verdict: 'given', thread: 0 }],
        ['x + 3 = x^2 + 9', { verdict: 'unjudged', code: 'root_unavailable', thread: 1, unweighed: { line: 0, what: 'root' } }],
        ['x^2 − x + 6 = 0', { verdict: 'ok', against: 1, thread: 1 }],
        ['no solution', { verdict: 'wrong', against: 0, thread: 0, witness }],
      ]),
    );
    expect(run.container.querySelector('.cx-lv-eyebrow')?.textContent).toBe('VAR My check, played back · line 4, compared with line 1');
    const members = run.container.querySelector('.cx-lv-members');
    expect(formulas(members)).toEqual(['9 = 9', '3 \\ge 0', '6 \\ne 6']);
  });

  it('an answer put into the problem is headed by what that showed, and a condition it fails is shown', async () => {
    const putIn = await show(
      at('explanation', 2),
      typed([
        ['2^x + 2^x = 16', { verdict: 'given', thread: 0 }],
        ['2^(2x) = 16', { verdict: 'unjudged', code: 'real_value', thread: 1 }],
        ['x = 3', { verdict: 'ok', against: 0, thread: 1, substituted: true, unsought: true }],
      ]),
    );
    expect(putIn.container.querySelector('h1')?.textContent).toBe("Line 3 solves the equation, but I didn't look for other solutions");
    expect([...putIn.container.querySelectorAll('.cx-lv-part-title')].map((title) => title.textContent)).toEqual(['What I checked', 'What it shows']);
    expect(putIn.text()).toContain('I checked it by putting its values into line 1. Kelvra did not look for other solutions.');
    act(() => root?.unmount());

    const slip = { kind: 'excluded-kept', values: { excluded: '3', letter: 'x', why: 'condition', condition: 'x < 0' } };
    const witness = { symbol: 'x', value: r('3'), above: { left: r('13'), right: r('13'), residual: r('0') }, here: { left: r('3'), right: r('3'), residual: r('0') } };
    const kept = await show(
      at('explanation', 1),
      typed([
        ['4x + 1 = 13, x < 0', { verdict: 'given', thread: 0 }],
        ['x = 3', { verdict: 'wrong', against: 0, thread: 0, slip, witness }],
      ]),
    );
    const experiment = kept.container.querySelector('.cx-lv-part-experiment');
    expect(experiment?.textContent).toContain('leaves it out');
    expect(formulas(experiment)).toEqual(['x = 3', 'x < 0', '3 < 0']);
  });

  it('the explanation asks a question about its line, and Escape closes the dialog before the explanation', async () => {
    const run = await show(at('explanation', 2));
    const escape = () =>
      act(async () => void (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })));
    await act(async () => run.button('Ask a question about this line')!.click());
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('A question about line 3');
    await escape();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(run.shell.go_back).not.toHaveBeenCalled();
    await escape();
    expect(run.shell.go_back).toHaveBeenCalledTimes(1);
  });

  it('the rows of the page offer the views', async () => {
    const run = await show({ screen: 'page', depth: 1, notebookId: 'n1' });
    await act(async () => run.button('See why')!.click());
    expect(run.shell.go_to).toHaveBeenLastCalledWith({ screen: 'explanation', notebookId: 'n1', exercise: 0, line: 2, fromPage: true });
    await act(async () => run.button('How to reach line 2')!.click());
    expect(run.shell.go_to).toHaveBeenLastCalledWith({ screen: 'step', notebookId: 'n1', exercise: 0, line: 1 });
    await act(async () => run.button('More options')!.click());
    await act(async () => run.button('Correct what I read')!.click());
    expect(run.text()).toContain('Click the pencil of the line I misread.');
    expect(run.button('See why')).toBeUndefined();
    await act(async () => run.button('Correct what I read on line 3')!.click());
    expect(run.shell.go_to).toHaveBeenLastCalledWith({ screen: 'line', notebookId: 'n1', exercise: 0, line: 2 });
  });

  it('a correction is typed, checked live and saved', async () => {
    vi.useFakeTimers();
    try {
      const run = await show(at('line', 2));
      await act(async () => run.button("That's not it: correct it")!.click());
      const save = () => run.button('Save')!;
      expect(save().disabled).toBe(true);
      const field = run.container.querySelector<HTMLElement>('[role="textbox"]')!;
      const press = (key: string) => act(async () => field.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
      await press('Backspace');
      await press('6');
      expect(save().disabled).toBe(false);
      await act(async () => vi.advanceTimersByTime(300));
      expect(run.commands.callsOf('mark_lines')).toEqual([
        {
          lines: [
            { text: '2(x+1)=6', joined: false },
            { text: '2x+2=6', joined: true },
            { text: '2x=6', joined: true },
          ],
          notation: '',
        },
      ]);
      expect(run.text()).toContain('Right');
      await act(async () => save().click());
      await act(async () => vi.advanceTimersByTime(0));
      const sent = run.commands.callsOf('write_page')[0].payload as { lines: unknown[] };
      expect(sent.lines[2]).toEqual({ read: '2x=6', ink, confidence: null, corrected: true });
      expect(run.shell.go_to).toHaveBeenLastCalledWith({ screen: 'page', notebookId: 'n1' }, true);
    } finally {
      vi.useRealTimers();
    }
  });

  it('draws the line being corrected typeset around its caret, the field holding its text once', async () => {
    const run = await show(at('line', 2));
    await act(async () => run.button("That's not it: correct it")!.click());
    const field = run.container.querySelector<HTMLElement>('[role="textbox"]')!;
    const formulas = () => [...field.parentElement!.querySelectorAll('[aria-hidden="true"] .katex annotation')].map((formula) => formula.textContent);
    expect([field.textContent, field.getAttribute('aria-multiline'), field.querySelector('.katex')]).toEqual(['2x=8', 'false', null]);
    expect(formulas()).toEqual(['2x = 8']);
    await act(async () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true })));
    await act(async () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true })));
    expect(formulas()).toEqual(['2', 'x = 8']);
    expect(field.textContent).toBe('2x=8');
  });

  // A page of two drawings on one set of axes: the point asked for, then a
  // line through it; each drawn wrong, the right one known to the checker.
  const referencial = { x: [-5, 5], y: [-5, 5], step: 1 };
  const DRAWN = {
    id: 'm3',
    verdict: { code: 'faults', exercise: 0, line: 0 },
    practice: { slip: 'coordinates-swapped', exercise: 'sample-coordinates-swapped-1', point: 'P(3;-2)' },
    rows: [{ text: '', drawing: { referencial, ink } }],
    exercises: [
      {
        label: '',
        verdict: { code: 'faults' },
        lines: [
          { text: 'P(-2;3)', kind: 'drawn', name: 'P', source: 'hand', row: 0, mark: { verdict: 'wrong', problem: true, slip: { kind: 'coordinates-swapped', values: {}, right: 'P(3;-2)' } } },
          { text: 'y=2x+1', kind: 'drawn', source: 'hand', row: 0, mark: { verdict: 'wrong', problem: true, slip: { kind: 'slope-sign', values: {}, right: 'y=-2x+1' } } },
          { text: 'x=4', kind: 'drawn', source: 'hand', row: 0, mark: { verdict: 'wrong', problem: true, slip: { kind: 'slope-sign', values: {}, right: 'x=-4' } } },
        ],
      },
    ],
  };

  it.each([
    ['a point', 0, 'circle'],
    ['a line', 1, 'path'],
    ['an upright line', 2, 'line.cx-graph'],
  ])('the explanation of %s drawn wrong shows it on its axes, and the right one on demand', async (_, line, drawnAs) => {
    const run = await show(at('explanation', line), DRAWN);
    const axes = () => run.container.querySelector('.cx-lv-drawn svg')!;
    expect(axes().querySelector(`.cx-drawn:not(.cx-right) ${drawnAs}`)).not.toBeNull();
    expect(axes().querySelector('.cx-right')).toBeNull();
    await act(async () => run.button('Show the right drawing')!.click());
    expect(axes().querySelector(`.cx-right ${drawnAs}`)).not.toBeNull();
    expect(run.text()).toContain('The right drawing');
    expect(run.text()).not.toContain('From there down');
    await act(async () => run.button('Hide the right drawing')!.click());
    expect(axes().querySelector('.cx-right')).toBeNull();
    expect(run.button('Show the right drawing')).toBeDefined();
  });

  it('a line compared without a drawing keeps its right line as text', async () => {
    const run = await show(at('explanation', 2), {
      ...WRITTEN,
      exercises: [{ ...WRITTEN.exercises[0], lines: WRITTEN.exercises[0].lines.map((l, i) => (i === 2 ? { ...l, mark: { ...l.mark, slip: { kind: 'one-member', values: {}, right: '2x=4' } } } : l)) }],
    });
    expect(run.container.querySelector('.cx-lv-drawn')).toBeNull();
    await act(async () => run.button('Show the right line')!.click());
    expect(run.text()).toContain('From there down, redo the working from this line.');
    expect(run.button('Show the right line')).toBeUndefined();
  });
});

describe('the ways from a line to the rule that teaches it', () => {
  // The written page with its wrong line showing a slip and its right line's
  // small steps following a rule.
  const page = (slip: string, rule: string) => ({
    ...WRITTEN,
    exercises: [
      {
        ...WRITTEN.exercises[0],
        lines: [
          WRITTEN.exercises[0].lines[0],
          { ...WRITTEN.exercises[0].lines[1], mark: { verdict: 'ok', against: 0, thread: 0, steps: { ...steps, rule } } },
          { ...WRITTEN.exercises[0].lines[2], mark: { verdict: 'wrong', against: 1, thread: 0, slip: { kind: slip, values: {}, right: '2x=4' } } },
        ],
      },
    ],
  });
  const MULTIPLYING = { screen: 'theme', theme: 'equacoes-mudar-de-membro', lesson: 'desfazer-parenteses' };

  it.each<[string, Place, object, string, object | null]>([
    ['an explanation of a slip a topic teaches', at('explanation', 2), page('term-not-multiplied', 'part'), 'Learn this rule', MULTIPLYING],
    ['an explanation of a slip no topic teaches', at('explanation', 2), page('one-member', 'part'), 'Learn this rule', null],
    ['the steps of a rule whose slip a topic teaches', at('step', 1), page('one-member', 'distribute'), 'Study this more', MULTIPLYING],
    ['the steps of a rule no slip breaks', at('step', 1), page('one-member', 'part'), 'Study this more', null],
  ])('%s', async (_name, place, marking, label, opens) => {
    const run = await show(place, marking);
    const link = run.button(label);
    if (opens === null) {
      expect(link).toBeUndefined();
      return;
    }
    await act(async () => link!.click());
    expect(run.shell.go_to).toHaveBeenLastCalledWith(opens);
  });
});
