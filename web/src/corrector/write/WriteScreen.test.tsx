import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { Announcer } from '../shell/announcer';
import { WriteScreen, LINE_MARKED } from './WriteScreen';
import { MARK_DELAY_MS } from './typed-page';
import { scriptedCommands } from '../testing/scripted-commands';
import { associationsOf } from '../pages/associations';
import { buttonNamed, chooseFile, click, mountScreen, settle, textOf, type MountedScreen } from '../testing/mount-screen';
import { TabReporter } from '../live/tab-reports';

let mounted: MountedScreen | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  localStorage.clear();
  performance.clearMarks();
});

// A marking as write_page and read_page_marking answer it: one marked line per row.
const markingOf = (texts: string[], verdicts: string[] = texts.map(() => 'ok'), practice: object | null = null) => ({
  id: 'm',
  notation: 'en',
  practice,
  rows: texts.map((text) => ({ text })),
  verdict: { code: 'clean' },
  exercises: [{ lines: texts.map((text, row) => ({ text, row, mark: { verdict: verdicts[row] } })) }],
});

const opened = { notebook: { id: 'nb', revision: 3 } };

// The keys in one burst, however slow the machine: a pause between two keys
// as long as the wait before a check would check the line midway.
async function typeKeys(keys: string[]): Promise<void> {
  await act(async () => {
    for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true }));
  });
}

describe('write screen, keyboard form', () => {
  it('checks the typed line once after a burst, then keeps it on a new page for the practice', async () => {
    const commands = scriptedCommands({
      mark_lines: { lines: [{ verdict: 'ok' }] },
      create_notebook: { notebook: { id: 'nb' } },
      open_notebook: opened,
      write_page: [(args: Record<string, unknown>) => markingOf((args.payload as { lines: string[] }).lines)],
      list_page_markings: [[]],
    });
    commands.fail('write_page', 'store_failed');
    const practice = { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3' };
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, practice }, commands);
    const { container } = mounted;
    expect(textOf(container)).toContain('I check as you write');
    expect(textOf(container)).toContain('Line 1 · writing');
    expect(textOf(container)).toContain('Write the first line: the problem as it is given.');

    await typeKeys([...'x+7=19']);
    expect(textOf(container)).toContain('You can still correct it here.');
    await settle(MARK_DELAY_MS + 20);
    // The exercise's statement goes with the live check: the first line is judged from it.
    expect(commands.callsOf('mark_lines')).toEqual([{ lines: [{ text: 'x+7=19', joined: false }], notation: 'en', given: 'x + 7 = 19' }]);
    expect(textOf(container)).toContain('It is right.');
    expect(performance.getEntriesByName(LINE_MARKED)).toHaveLength(1);

    // The first attempt fails: the typed line stays with the not-kept text.
    await typeKeys(['Enter']);
    await settle();
    expect(textOf(container)).toContain("I couldn't save the line. Try again.");
    expect(container.querySelector('.cx-typed-text')?.textContent).not.toBe('');

    await typeKeys(['Enter']);
    await settle();
    const [created] = commands.callsOf('create_notebook');
    expect(created.title).toMatch(/^Teclado \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const writes = commands.callsOf('write_page');
    expect(writes).toHaveLength(2);
    expect(writes[1]).toMatchObject({
      notebookId: 'nb',
      expectedRevision: 3,
      payload: { lines: ['x+7=19'], practice: { ...practice, equation: 'x + 7 = 19', given: 'x + 7 = 19' } },
    });
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1, notebookId: 'nb', practice });
    expect(associationsOf('nb')).toEqual({ practice });
    expect(container.querySelectorAll('.cx-kept-line')).toHaveLength(1);
    expect(container.querySelector('.cx-mark-right')).not.toBeNull();
    expect(textOf(container)).toContain('Line 2 · writing');
    expect(textOf(container)).not.toContain("I couldn't save the line.");
    // the place was replaced by the same page: it is not read again
    expect(commands.callsOf('read_page_marking')).toEqual([]);
  });

  it('shows the mark of a key typed on a 10-line page once the wait is over', async () => {
    const texts = Array.from({ length: 10 }, (_, i) => `${i + 1}x = ${2 * (i + 1)}`);
    const commands = scriptedCommands({
      read_page_marking: markingOf(texts),
      mark_lines: (args: Record<string, unknown>) => ({ lines: (args.lines as unknown[]).map(() => ({ verdict: 'ok' })) }),
      list_page_markings: [[]],
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const start = performance.now();
    await typeKeys(['x']);
    while (performance.getEntriesByName(LINE_MARKED).length === 0 && performance.now() - start < 2000) await settle(5);
    const [marked] = performance.getEntriesByName(LINE_MARKED);
    expect(marked.startTime - start).toBeGreaterThanOrEqual(MARK_DELAY_MS);
    // The 450 ms goal is the timing bench's; a test run may share the machine.
    expect(marked.startTime - start).toBeLessThan(1500);
    expect(commands.callsOf('mark_lines')[0].lines).toHaveLength(11);
  });

  it('moves nowhere when the first line is kept after the student left', async () => {
    let answer: () => void = () => {};
    const commands = scriptedCommands({
      create_notebook: { notebook: { id: 'nb' } },
      open_notebook: opened,
      write_page: () => new Promise((resolve) => (answer = () => resolve(markingOf(['x=1'])))),
      list_page_markings: [[]],
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1 }, commands);
    await typeKeys([...'x=1', 'Enter']);
    await settle();
    const { moves } = mounted;
    mounted.unmount();
    mounted = null;
    answer();
    await settle();
    expect(commands.callsOf('write_page')).toHaveLength(1);
    expect(moves).toEqual([]);
  });

  it('leaves keys to a focused field and to shortcuts', async () => {
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'ok' }] } });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1 }, commands);
    const field = document.createElement('input');
    document.body.appendChild(field);
    field.focus();
    await typeKeys(['2']);
    field.remove();
    await act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'v', ctrlKey: true })));
    await settle(MARK_DELAY_MS + 20);
    expect(commands.callsOf('mark_lines')).toEqual([]);
    expect(mounted.container.querySelector('.cx-typed-text')?.textContent).toBe('');
  });

  it('opens a written page, and removing its only line deletes it and starts an empty page', async () => {
    const practice = { slip: 'trig-swapped', exercise: 'sample-trig-swapped-1' };
    const commands = scriptedCommands({
      read_page_marking: markingOf(['cos α = 4/5'], ['wrong'], practice),
      delete_page: null,
      list_page_markings: [[{ notebookId: 'nb', updatedAt: '2026-12-19T10:00:00Z' }, { notebookId: 'other', updatedAt: '2026-12-18T10:00:00Z' }]],
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 2, notebookId: 'nb' }, commands);
    await mounted.pageIndex.refresh();
    await settle();
    const { container } = mounted;
    expect(commands.callsOf('read_page_marking')).toEqual([{ notebookId: 'nb' }]);
    expect(container.querySelector('.cx-mark-wrong')).not.toBeNull();
    // the marking's practice brings the triangle and its key row
    expect(container.querySelector('.cx-triangle')).not.toBeNull();
    expect(container.querySelector('.cx-key-extra')?.textContent).toContain('°');

    await click(buttonNamed(container, 'Take line 1 off the page'));
    await settle();
    expect(commands.callsOf('delete_page')).toEqual([{ notebookId: 'nb' }]);
    expect(mounted.place()).toEqual({ screen: 'write', depth: 2 });
    expect(mounted.pageIndex.pages.map((p) => p.notebookId)).toEqual(['other']);
    expect(container.querySelectorAll('.cx-kept-line')).toHaveLength(0);
    expect(textOf(container)).toContain('Line 1 · writing');
  });

  it('puts a removed line back with undo, and the only line back on a new page the place names', async () => {
    const written = (args: Record<string, unknown>) => markingOf((args.payload as { lines: string[] }).lines);
    const commands = scriptedCommands({
      read_page_marking: markingOf(['x+1=3', 'x=2']),
      open_notebook: opened,
      write_page: [written, written, written, written, written],
      delete_page: null,
      create_notebook: { notebook: { id: 'nb2' } },
      list_page_markings: [[], [], [], [], [], [], []],
    });
    const live = mountAnnouncer();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    const kept = () => [...container.querySelectorAll('.cx-kept-line .cx-line-text')].map((line) => line.textContent);

    // Pressed from the keyboard, the × goes with its line: the focus goes
    // back to the typed line, and the keys typed next (a space among them)
    // go into it, never to "Undo".
    buttonNamed(container, 'Take line 1 off the page').focus();
    await click(buttonNamed(container, 'Take line 1 off the page'));
    await settle();
    expect(kept()).toHaveLength(1);
    expect(textOf(container)).toContain('Line 1 is off the page.');
    expect(live.said()).toBe('Line 1 is off the page. Tab reaches Undo, or press Ctrl+Z, to put it back.');
    const field = container.querySelector('.cx-typed-text');
    expect(document.activeElement).toBe(field);
    await typeKeys([...'x =']);
    await settle();
    expect(field?.textContent).toBe('x =');
    expect(kept()).toHaveLength(1);
    expect(commands.callsOf('write_page')).toHaveLength(1);
    // "Undo" puts the line back, which takes the focus and is said to be back.
    await click(buttonNamed(container, 'Undo'));
    await settle();
    expect(commands.callsOf('write_page').map((call) => (call as { payload: { lines: string[] } }).payload.lines)).toEqual([['x=2'], ['x+1=3', 'x=2']]);
    expect(kept()).toHaveLength(2);
    expect(container.querySelector('.cx-line-removed')).toBeNull();
    expect(document.activeElement).toBe(container.querySelectorAll('.cx-kept-line')[0]);
    // Its name keeps the formula the marks' words alone would leave out.
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Line 1: x+1=3, right');
    expect(live.said()).toBe('Line 1 is back on the page.');
    // Ctrl+Z takes a removal back from the typed line.
    field instanceof HTMLElement && field.focus();
    await click(buttonNamed(container, 'Take line 2 off the page'));
    await settle();
    // Ctrl+Shift+Z is redo, and Ctrl+Y too: neither takes the removal back.
    const writes = commands.callsOf('write_page').length;
    for (const key of [{ key: 'Z', shiftKey: true }, { key: 'z', shiftKey: true }, { key: 'y' }]) {
      await act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { ...key, ctrlKey: true, cancelable: true })));
      await settle();
      expect(kept(), JSON.stringify(key)).toHaveLength(1);
    }
    expect(commands.callsOf('write_page')).toHaveLength(writes);
    await act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, cancelable: true })));
    await settle();
    expect(kept()).toHaveLength(2);
    expect(commands.callsOf('write_page').at(-1)).toMatchObject({ payload: { lines: ['x+1=3', 'x=2'] } });
    expect(document.activeElement).toBe(container.querySelectorAll('.cx-kept-line')[1]);
    expect(live.said()).toBe('Line 2 is back on the page.');

    // the only line: the page goes, and undo writes it again
    await click(buttonNamed(container, 'Take line 2 off the page'));
    await click(buttonNamed(container, 'Take line 1 off the page'));
    await settle();
    expect(commands.callsOf('delete_page')).toEqual([{ notebookId: 'nb' }]);
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1 });
    await click(buttonNamed(container, 'Undo'));
    await settle();
    expect(kept()).toHaveLength(1);
    expect(mounted.place()).toEqual({ screen: 'write', depth: 1, notebookId: 'nb2' });
    live.unmount();
  });

  it('offers the corrected page and deletes the page from the menu', async () => {
    const commands = scriptedCommands({ read_page_marking: markingOf(['P(3,-2)', 'y = 2x + 1']), delete_page: null, list_page_markings: [[]] });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    // the point and the graph the lines name are drawn
    expect(container.querySelectorAll('.cx-lines-drawing .cx-point')).toHaveLength(1);
    expect(container.querySelectorAll('.cx-lines-drawing .cx-graph')).toHaveLength(1);

    await click(buttonNamed(container, 'More options'));
    await click(buttonNamed(container, 'See the corrected page'));
    expect(mounted.moves.at(-1)).toEqual({ to: { screen: 'page', notebookId: 'nb' }, replace: undefined });
  });

  it('names the slip of a wrong line while it is typed, and its kept mark opens the explanation', async () => {
    const given = { verdict: 'given', thread: 0 };
    const wrong = {
      verdict: 'wrong',
      against: 0,
      thread: 0,
      slip: { kind: 'term-not-multiplied', right: '2x+6=10', values: { form: 'bracket', k: '2', left: '3', place: '2(x+3)' } },
    };
    const page = (texts: string[]) => ({
      ...markingOf(texts),
      exercises: [{ lines: texts.map((text, row) => ({ text, row, source: 'typed', mark: row === 0 ? given : wrong })) }],
    });
    const commands = scriptedCommands({
      read_page_marking: page(['2(x+3)=10']),
      mark_lines: { lines: [given, wrong] },
      open_notebook: opened,
      write_page: [(args: Record<string, unknown>) => page((args.payload as { lines: string[] }).lines)],
      list_page_markings: [[]],
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    await typeKeys([...'2x+3=10']);
    await settle(MARK_DELAY_MS + 20);
    expect(container.querySelector('.cx-typed-mark')?.textContent).toContain('a term was not multiplied. It should be');

    await typeKeys(['Enter']);
    await settle();
    const chip = container.querySelector('.cx-kept-line:nth-child(2) .cx-mark-wrong');
    expect(chip?.tagName).toBe('BUTTON');
    expect(chip?.textContent).toBe('Wrong');
    expect(chip?.getAttribute('aria-label')).toBe('Line 2: wrong. Why?');
    await click(chip as HTMLButtonElement);
    expect(mounted.moves.at(-1)?.to).toEqual({ screen: 'explanation', notebookId: 'nb', exercise: 0, line: 1, fromPage: true });
    // The starting point has nothing to open.
    expect(container.querySelector('.cx-kept-line:nth-child(1) .cx-mark')?.tagName).toBe('SPAN');
  });

  it('shows the root the working lost while the answer is typed and once kept, and drops it when the root is written', async () => {
    const product = '(x − 2)(x − 3) = 0';
    const lost = { kind: 'root-lost', line: 0, right: 'x=2 ∨ x=3', symbol: 'x', values: { kept: '2', lost: '3' } };
    // Only a working that ends on x = 2 loses x = 3.
    const losing = (texts: string[]) => texts.at(-1) === 'x = 2';
    const page = (texts: string[]) => {
      const marking = markingOf(texts, texts.map((_, i) => (i === 0 ? 'given' : 'ok')));
      if (!losing(texts)) return marking;
      return { ...marking, exercises: [{ ...marking.exercises[0], verdict: { code: 'root_lost', lost } }] };
    };
    const commands = scriptedCommands({
      read_page_marking: page([product]),
      mark_lines: (args: Record<string, unknown>) => {
        const texts = (args.lines as Array<{ text: string }>).map((line) => line.text);
        return { lines: texts.map((_, i) => ({ verdict: i === 0 ? 'given' : 'ok' })), ...(losing(texts) ? { lost } : {}) };
      },
      open_notebook: opened,
      write_page: (args: Record<string, unknown>) => page((args.payload as { lines: string[] }).lines),
      list_page_markings: [[]],
    });
    const live = mountAnnouncer();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    const note = () => container.querySelector('.cx-exercise-note')?.textContent ?? null;
    expect(note()).toBeNull();

    await typeKeys([...'x = 2']);
    await settle(MARK_DELAY_MS + 20);
    expect(container.querySelector('.cx-typed-mark')?.textContent).toBe('It is right.');
    expect(note()).toBe('x = 3 was lost.');
    // The mark and the note it brings are said together, neither lost.
    await saidOnce(() => live.said() !== '');
    expect(live.said()).toBe('Line 2: It is right. x = 3 was lost.');
    await typeKeys(['Enter']);
    await settle();
    expect(container.querySelector('.cx-kept-line:nth-child(2) .cx-mark-right')).not.toBeNull();
    expect(note()).toBe('x = 3 was lost.');

    await typeKeys([...'x = 3']);
    await settle(MARK_DELAY_MS + 20);
    expect(note()).toBeNull();
    await typeKeys(['Enter']);
    await settle();
    expect(container.querySelectorAll('.cx-kept-line')).toHaveLength(3);
    expect(note()).toBeNull();
    expect(container.querySelector('[role="status"]')).toBeNull();
    live.unmount();
  });

  it('asks before deleting the page from the menu; yes deletes it, says so and leaves for the list', async () => {
    const commands = scriptedCommands({ read_page_marking: markingOf(['x = 1']), delete_page: null, list_page_markings: [[]] });
    const live = mountAnnouncer();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    await click(buttonNamed(mounted.container, 'More options'));
    await click(buttonNamed(mounted.container, 'Delete this page'));
    await settle();
    const dialog = document.querySelector<HTMLElement>('.cx-delete-dialog');
    expect(dialog?.textContent).toContain('Delete this page?');
    expect(dialog?.textContent).toContain('The lines and the marks of this page leave Kelvra. This cannot be undone.');
    expect(commands.callsOf('delete_page')).toEqual([]);

    await click(buttonNamed(dialog!, 'Delete'));
    await settle();
    expect(commands.callsOf('delete_page')).toEqual([{ notebookId: 'nb' }]);
    // Back would land on this screen's place, which names the deleted page.
    expect(mounted.moves).toEqual([{ to: { screen: 'notebook' }, replace: true }]);
    expect(live.said()).toBe('The page is deleted.');
    // Nothing reads the deleted page again.
    expect(commands.callsOf('read_page_marking')).toEqual([{ notebookId: 'nb' }]);
    // The screen's own page knows it is gone: nothing of it is left to write to.
    expect(mounted.container.querySelectorAll('.cx-kept-line')).toHaveLength(0);
    live.unmount();
  });

  it.each([
    ['its Cancel button', (dialog: HTMLElement) => buttonNamed(dialog, 'Cancel').click()],
    [
      'Escape',
      () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })),
    ],
  ])('keeps the page when the question is closed with %s, and gives the focus back to the menu button', async (_, close) => {
    const commands = scriptedCommands({ read_page_marking: markingOf(['x = 1']), delete_page: null });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    await click(buttonNamed(container, 'More options'));
    await click(buttonNamed(container, 'Delete this page'));
    await act(async () => close(document.querySelector<HTMLElement>('.cx-delete-dialog')!));
    await settle(10);
    expect(document.querySelector('.cx-delete-dialog')).toBeNull();
    expect(document.activeElement).toBe(buttonNamed(container, 'More options'));
    expect(commands.callsOf('delete_page')).toEqual([]);
    expect(mounted.moves).toEqual([]);
    expect([...container.querySelectorAll('.cx-kept-line .cx-line-text')].map((line) => line.textContent)).toHaveLength(1);
  });

  it('types into a focused field, which the keys give the focus back to after a line is kept, and tells its marks', async () => {
    const commands = scriptedCommands({
      read_page_marking: markingOf(['x + 1 = 3']),
      mark_lines: { lines: [{ verdict: 'ok' }, { verdict: 'wrong', against: 0 }] },
      open_notebook: opened,
      write_page: [(args: Record<string, unknown>) => markingOf((args.payload as { lines: string[] }).lines, ['ok', 'wrong'])],
      list_page_markings: [[]],
    });
    const live = mountAnnouncer();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    const field = container.querySelector<HTMLElement>('[role="textbox"]')!;
    expect(document.activeElement).toBe(field);
    expect(document.getElementById(field.getAttribute('aria-labelledby')!)?.textContent).toBe('Line 2 · writing');
    expect(document.title).toBe('Keyboard — Kelvra');

    await typeKeys([...'x=3']);
    await saidOnce(() => /^Line 2: /.test(live.said()));
    expect(live.said()).toMatch(/^Line 2: /);
    expect(document.title).toBe('Line 2 wrong — Keyboard — Kelvra');
    // The sign keys are named, not read by their glyph.
    for (const name of ['square root', 'a/b fraction']) expect(container.querySelector(`.cx-keypad [aria-label="${name}"]`)).not.toBeNull();

    // A key of the pad that kept the line hands the focus back to the field.
    const next = buttonNamed(container, 'Next line');
    next.focus();
    await click(next);
    await settle();
    expect(container.querySelectorAll('.cx-kept-line')).toHaveLength(2);
    expect(document.activeElement).toBe(field);
    expect(live.said()).toBe('Line 2 is on the page.');
    live.unmount();
  });
});

// Lets the screen run until `check` holds.
async function saidOnce(check: () => boolean): Promise<void> {
  for (let turn = 0; turn < 500 && !check(); turn += 1) await settle(10);
  expect(check()).toBe(true);
}

// The corrector's live region, mounted beside the screen as the root mounts
// it; `heard` is every text it held, in order.
function mountAnnouncer(): { said: () => string; heard: string[]; unmount: () => void } {
  const holder = document.createElement('div');
  document.body.append(holder);
  const root = createRoot(holder);
  const heard: string[] = [];
  const observer = new MutationObserver(() => heard.push((holder.textContent ?? '').trim()));
  observer.observe(holder, { subtree: true, childList: true, characterData: true });
  act(() => root.render(<Announcer />));
  return {
    said: () => (holder.textContent ?? '').trim(),
    heard,
    unmount: () => {
      observer.disconnect();
      act(() => root.unmount());
      holder.remove();
    },
  };
}

describe('write screen, keyboard form, what the live region says', () => {
  const wrongSecond = () =>
    scriptedCommands({
      read_page_marking: markingOf(['2(x+3)=10']),
      mark_lines: { lines: [{ verdict: 'ok' }, { verdict: 'wrong', against: 0 }] },
      open_notebook: opened,
      write_page: [(args: Record<string, unknown>) => markingOf((args.payload as { lines: string[] }).lines, ['ok', 'wrong'])],
      list_page_markings: [[]],
    });

  it("says a line kept at once with its mark, which it says once", async () => {
    const commands = wrongSecond();
    const live = mountAnnouncer();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    await typeKeys([...'2x+3=10', 'Enter']);
    await saidOnce(() => mounted!.container.querySelectorAll('.cx-kept-line').length === 2 && live.said() !== '');
    expect(live.said()).toMatch(/^Line 2 is on the page\. Line 2: wrong\./);
    // No mark of the kept line comes later, and the line being typed has none.
    await settle(MARK_DELAY_MS * 3);
    expect(live.heard.filter((text) => text.includes('Line 2: wrong'))).toHaveLength(1);
    live.unmount();
  });

  it('says no mark of a line typed on before the student paused on it', async () => {
    const commands = wrongSecond();
    const live = mountAnnouncer();
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands);
    await settle();
    const { container } = mounted;
    await typeKeys([...'2x+3']);
    // The mark is drawn, and a key typed at once takes it away unsaid.
    await saidOnce(() => container.querySelector('.cx-typed-mark') !== null);
    await typeKeys(['=']);
    expect(container.querySelector('.cx-typed-mark')).toBeNull();
    await typeKeys([...'10']);
    await saidOnce(() => container.querySelector('.cx-typed-mark') !== null);
    expect(live.heard.some((text) => text.startsWith('Line 2:'))).toBe(false);
    // Paused on, the whole line's mark is said.
    await saidOnce(() => live.said().startsWith('Line 2:'));
    expect(commands.callsOf('mark_lines').at(-1)).toMatchObject({ lines: [{ text: '2(x+3)=10' }, { text: '2x+3=10' }] });
    live.unmount();
  });
});

// Text the system's input methods send: no key press, only text input to the
// focused typed line.
async function inputText(text: string, inputType = 'insertText'): Promise<void> {
  const field = document.activeElement as HTMLElement;
  await act(async () => void field.dispatchEvent(new InputEvent('beforeinput', { data: text, inputType, cancelable: true, bubbles: true })));
}

describe('write screen, every character typed', () => {
  // Each line as a student types it, in pieces: a piece in brackets comes as
  // text input (a sign no key has), the rest as key presses; the line must
  // reach mark_lines exactly as typed.
  const lines: Array<[string, string]> = [
    ['x [∈] {2, 3}', 'x ∈ {2, 3}'],
    ['x [∉] {2}', 'x ∉ {2}'],
    ['x [∈] (−[∞], 4)', 'x ∈ (−∞, 4)'],
    ['x = 2 [∨] x = 3', 'x = 2 ∨ x = 3'],
    ['−3 < x [∧] x < 3', '−3 < x ∧ x < 3'],
    ['x [∈] (−[∞], −3) [∪] (3, [∞])', 'x ∈ (−∞, −3) ∪ (3, ∞)'],
    ['x [∈] (−3, [∞]) [∩] (−[∞], 3)', 'x ∈ (−3, ∞) ∩ (−∞, 3)'],
    ['S = [∅]', 'S = ∅'],
    ['x [≤] 3 [∨] x [≥] 5 [∨] x [≠] 4', 'x ≤ 3 ∨ x ≥ 5 ∨ x ≠ 4'],
    ['x = [±][√]2', 'x = ±√2'],
    ['2[·]3[×]4[÷]6 = x', '2·3×4÷6 = x'],
    ['x - 1 = 2', 'x − 1 = 2'],
    ['x[²] + x[³] + x[⁴] = 0', 'x² + x³ + x⁴ = 0'],
    // The words for the signs are typed letter by letter and stay words.
    ['x in {2, 3}', 'x in {2, 3}'],
    ['x in (-inf, 4) or x in (5, infinity)', 'x in (−inf, 4) or x in (5, infinity)'],
    ['x = 2 and y = 1', 'x = 2 and y = 1'],
    ['x = sqrt(2)', 'x = sqrt(2)'],
  ];
  it.each(lines)('keeps every character of %s', async (typed, sent) => {
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }] } });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1 }, commands);
    expect(document.activeElement?.getAttribute('role')).toBe('textbox');
    for (const [, keys, text] of typed.matchAll(/([^[]+)|\[([^\]]+)\]/g)) {
      if (keys) await typeKeys([...keys]);
      else await inputText(text);
    }
    await settle(MARK_DELAY_MS + 20);
    // A busy machine can part the typing into more than one check: the last
    // one holds the whole line.
    expect(commands.callsOf('mark_lines').at(-1)).toEqual({ lines: [{ text: sent, joined: false }], notation: 'en' });
  });

  it('takes pasted text and the keys for ∈ and ∞, and the back key takes one character off', async () => {
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }] } });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1 }, commands);
    const { container } = mounted;
    await inputText('x ∈ (−∞, 4]', 'insertFromPaste');
    await typeKeys(['Backspace']);
    await click(buttonNamed(container, 'x y z'));
    await click(buttonNamed(container, '∨'));
    await typeKeys(['x']);
    await click(buttonNamed(container, '∈'));
    await typeKeys([...'(5, ']);
    await click(buttonNamed(container, '∞'));
    await typeKeys([')']);
    await settle(MARK_DELAY_MS + 20);
    expect(commands.callsOf('mark_lines').at(-1)).toEqual({ lines: [{ text: 'x ∈ (−∞, 4 ∨ x ∈ (5, ∞)', joined: false }], notation: 'en' });
    // A composed letter comes once, when its composition ends.
    await typeKeys(['Backspace']);
    await act(async () => {
      const field = document.activeElement as HTMLElement;
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', isComposing: true, cancelable: true }));
      field.append('ã');
      field.dispatchEvent(new CompositionEvent('compositionend', { data: 'ã', bubbles: true }));
      field.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: 'ã', bubbles: true }));
    });
    await typeKeys([')']);
    await settle(MARK_DELAY_MS + 20);
    expect(commands.callsOf('mark_lines').at(-1)?.lines).toEqual([{ text: 'x ∈ (−∞, 4 ∨ x ∈ (5, ∞ã)', joined: false }]);
    // The field shows the line the page draws, never text the browser wrote.
    expect([...container.querySelector('.cx-typed-text')!.childNodes].some((node) => node.nodeType === Node.TEXT_NODE)).toBe(false);
  });
});

describe('write screen, the typed line as shown and as read', () => {
  const drawnOf = (field: HTMLElement) => field.parentElement!.querySelector('[aria-hidden="true"]')!;

  // A screen reader reads all the text inside the field as its value.
  it('gives the field the typed line as its one value, on one line, and draws it typeset outside it', async () => {
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1 }, scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }] } }));
    await typeKeys([...'2(x+3)=10']);
    const field = mounted.container.querySelector<HTMLElement>('[role="textbox"]')!;
    expect([field.textContent, field.getAttribute('aria-multiline')]).toEqual(['2(x+3)=10', 'false']);
    expect(field.querySelector('.katex')).toBeNull();
    expect(drawnOf(field).querySelector('.katex annotation')?.textContent).toBe('2(x + 3) = 10');
  });

  it.each([
    ['x in {2, 3}', 'x \\in \\{2 ,\\; 3\\}'],
    ['x in (-inf, 4)', 'x \\in (-\\infty ,\\; 4)'],
  ])('shows the words of %j as the signs, typed and kept', async (typed, latex) => {
    const commands = scriptedCommands({
      mark_lines: { lines: [{ verdict: 'given' }] },
      create_notebook: { notebook: { id: 'nb' } },
      open_notebook: opened,
      write_page: [(args: Record<string, unknown>) => markingOf((args.payload as { lines: string[] }).lines)],
      list_page_markings: [[]],
    });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1 }, commands);
    const { container } = mounted;
    await typeKeys([...typed]);
    expect(drawnOf(container.querySelector<HTMLElement>('[role="textbox"]')!).querySelector('annotation')?.textContent).toBe(latex);
    await typeKeys(['Enter']);
    await settle();
    expect(container.querySelector('.cx-kept-line .cx-line-text annotation')?.textContent).toBe(latex);
  });
});

describe('write screen, wide sheet', () => {
  it('draws the paper and the margin, types the signs row and chooses a photograph for the practice', async () => {
    const commands = scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }] } });
    const practice = { slip: 'sign-not-turned', exercise: 'sample-sign-not-turned-1' };
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, practice }, commands, { wide: true });
    const { container } = mounted;
    for (const text of ['The paper is yours', "The margin is Kelvra's", 'Each line goes on the page when you move on to the next.', 'to the power of']) {
      expect(textOf(container)).toContain(text);
    }
    await typeKeys(['x']);
    await click(buttonNamed(container.querySelector('.cx-sheet-signs')!, '≤'));
    await typeKeys(['3']);
    await settle(MARK_DELAY_MS + 20);
    expect(commands.callsOf('mark_lines')[0].lines).toEqual([{ text: 'x≤3', joined: false }]);
    expect(container.querySelector('.cx-sheet-margin .cx-typed-mark')?.textContent).toBe(
      'It stays as the starting point for the lines below.',
    );

    const file = new File(['jpeg'], 'page.jpg', { type: 'image/jpeg' });
    await chooseFile(container.querySelector<HTMLInputElement>('.cx-sheet-actions input[type=file]')!, file);
    expect(mounted.taken).toEqual([{ file, source: 'chooser', takenFor: { practice: { ...practice, given: '-2x > 6' } } }]);
    await click(buttonNamed(container, 'Write by hand'));
    expect(mounted.moves.at(-1)).toEqual({ to: { screen: 'write', way: 'hand', practice }, replace: true });
  });
});

describe('write screen, in a desk tab', () => {
  it.each([
    ['narrow', false, '.cx-kept-line'],
    ['wide', true, '.cx-sheet-line'],
  ])('reports the marked lines to the desk and lights the line it names (%s)', async (_, wide, lineSelector) => {
    const told: Array<[string, unknown]> = [];
    const reports = new TabReporter({ tell: (type, data) => void told.push([type, data]), hear: () => () => {} });
    const commands = scriptedCommands({ read_page_marking: markingOf(['2x+1=5', '2x=4', 'x=3'], ['given', 'ok', 'wrong']) });
    mounted = await mountScreen(WriteScreen, { screen: 'write', depth: 1, notebookId: 'nb' }, commands, { wide, tabReports: reports });
    await settle();
    const { container } = mounted;
    const rows = told.filter(([type]) => type === 'rows').at(-1)?.[1] as { rows: Array<{ state: string; text: string; mark: string }> };
    expect(rows.rows.map(({ state, text, mark }) => [state, text, mark])).toEqual([
      ['read', '2x+1=5', 'given'],
      ['read', '2x=4', 'right'],
      ['read', 'x=3', 'wrong'],
    ]);

    const litLines = () => [...container.querySelectorAll(lineSelector)].flatMap((line, i) => (line.classList.contains('lv-lit') ? [i] : []));
    await act(async () => reports.hear('lit', { line: 2 }));
    expect(litLines()).toEqual([2]);
    await act(async () => reports.hear('lit', { line: null }));
    expect(litLines()).toEqual([]);
    await act(async () => reports.hear('lit', { line: 1 }));
    await click(buttonNamed(container, 'Stop lighting this line'));
    expect([litLines(), told.filter(([type]) => type === 'unlit').length]).toEqual([[], 1]);
  });
});
