import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { bookState, forgetBookStatesForTests } from '../reader/book-state';
import { CommandFailure, scriptedCommands, type ScriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, chooseFile, click, mountScreen, settle, typeInto, type MountedScreen } from '../testing/mount-screen';
import { answerPhotographedPage, extractions, pageMarking, photographOn, untilPhotoStage } from '../testing/photographed-page';
import { forgetBookWorkForTests } from './book-work';
import { Sheet } from './Sheet';
import type { SheetTarget } from './sheet-model';

const target: SheetTarget = { livro: 'b28', chave: 'viii.9.1', titulo: 'Exercise 1', inicio: '3x+5=11', verifica: true };

// The marker of these tests: a line is right when it holds for x = 2, a
// check line when its sides come out equal.
const holds: Record<string, boolean> = { '3x+5=11': true, '3x=6': true, 'x=2': true, '3·2+5=11': true, '3x=16': false, 'x=-3/2': true, 'x=2.0': true };

function backEnd(): ScriptedCommands {
  return scriptedCommands({
    mark_lines: (args: Record<string, unknown>) => ({
      lines: (args.lines as { text: string }[]).map((line, at) =>
        at === 0 ? { verdict: 'given' } : line.text.startsWith('3·') ? { verdict: 'ok', chain: [{ line: at }], solves: true } : { verdict: holds[line.text] ? 'ok' : 'wrong', chain: [] },
      ),
    }),
    book_work: (args: Record<string, unknown>) => {
      if (args.op === 'next') return { next: args.line === '3x+5=11' ? { text: '3x=6', latex: '3x=6', moved: true } : null };
      if (args.op === 'annotate') return { moves: [{ does: 'none' }, { does: 'subtract', by: '5', by_latex: '5', axioms: [2] }] };
      if (args.op === 'broken') return { broken: { left: { does: 'subtract', by: '5', by_latex: '5' }, right: { does: 'add', by: '5', by_latex: '5' }, axiom: 2 } };
      return {};
    },
  });
}

let screen: MountedScreen | null = null;
let opened: SheetTarget[] = [];

beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
  forgetBookWorkForTests();
  opened = [];
});

afterEach(() => {
  screen?.unmount();
  screen = null;
  vi.useRealTimers();
});

const mount = async (commands: ScriptedCommands, on: SheetTarget = target) => {
  screen = await mountScreen(() => <Sheet target={on} onOpen={(next) => opened.push(next)} />, { screen: 'home', depth: 0 }, commands);
  await settle();
  return screen.container;
};

const input = (container: HTMLElement) => container.querySelector<HTMLInputElement>('[data-sheet-input]')!;
const write = async (container: HTMLElement, line: string) => {
  await typeInto(input(container), line);
  await click(buttonNamed(container, 'Add the line'));
  await settle();
};
const verdicts = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>('[data-sheet-line]')].map((line) => line.dataset.verdict);

describe('the sheet', () => {
  it('marks typed lines, explains a right step and drops a wrong line when asked', async () => {
    const container = await mount(backEnd());
    await write(container, '3x=16');
    expect(verdicts(container)).toEqual(['first', 'wrong']);
    expect(container.querySelector('[data-sheet-says]')?.textContent).toContain('Wrong.');
    expect(bookState('b28').feitos['viii.9.1']).toBe('a-resolver');
    await click(buttonNamed(container, 'Write line 2 again'));
    await settle();
    expect(bookState('b28').folhas['viii.9.1']).toEqual(['3x+5=11']);

    await write(container, '3x=6');
    expect(verdicts(container)).toEqual(['first', 'ok']);
    await click(buttonNamed(container, 'Why this step?'));
    expect(container.textContent).toContain('Why take the same from both sides?');
  });

  it('asks for the check after x = 2 and prefills it', async () => {
    const container = await mount(backEnd());
    await write(container, 'x=2');
    expect(container.querySelector('[data-sheet-says]')?.textContent).toContain('The check is missing');
    await click(buttonNamed(container, 'Do the check'));
    expect(input(container).value).toBe('3·2+5=');
    await write(container, '3·2+5=11');
    expect(container.querySelector('[data-sheet]')?.getAttribute('data-solved')).toBe('yes');
    expect(bookState('b28').feitos['viii.9.1']).toBe('certo');
  });

  it('is solved by x=-3/2 marked right', async () => {
    const container = await mount(backEnd(), { ...target, chave: 'feito:2x+3=0', inicio: '2x+3=0', verifica: false });
    await write(container, 'x=-3/2');
    expect(container.querySelector('[data-sheet]')?.getAttribute('data-solved')).toBe('yes');
  });

  it.each([
    ['resting on an unchecked line', { restsOn: 0 }, 'It follows from line 1, which Kelvra could not check.'],
    ['with no other solution looked for', { unsought: true, against: 0 }, 'Kelvra did not look for other solutions.'],
  ])('shows no answer %s as right, nor the sheet as solved', async (_case, open, says) => {
    const commands = backEnd();
    commands.answer('mark_lines', { lines: [{ verdict: 'given' }, { verdict: 'ok', chain: [], ...open }] });
    const container = await mount(commands);
    await write(container, 'x=2');
    expect(verdicts(container)).toEqual(['first', 'open']);
    expect(container.querySelector('[data-sheet-line="2"] .sh-mark')?.textContent).toBe('? Not checked');
    expect(container.querySelector('[data-sheet-note="2"]')?.textContent).toContain(says);
    expect(container.querySelector('[data-sheet-says]')?.textContent).toContain(says);
    expect(container.querySelector('[data-sheet]')?.getAttribute('data-solved')).toBe('no');
    expect(bookState('b28').feitos['viii.9.1']).toBe('a-resolver');
  });

  it('offers a hint after 25 s without a new line, and not once declined', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const container = await mount(backEnd());
    expect(container.querySelector('[data-sheet-offer]')).toBeNull();
    await act(async () => vi.advanceTimersByTime(25_000));
    expect(container.querySelector('[data-sheet-offer]')?.textContent).toContain("Want a hint? I won't give you the answer.");
    await click(buttonNamed(container, 'Give me a hint'));
    expect(container.querySelector('[data-sheet-hint]')?.textContent).toContain('Hint 1 of 2');
    expect(container.querySelector('[data-sheet-offer]')).toBeNull();
  });

  it('opens another one like it on the made first line', async () => {
    const commands = backEnd();
    const container = await mount(commands);
    commands.answer('book_work', (args: Record<string, unknown>) =>
      args.op === 'like' ? { worked: { lines: [{ text: '2x+7=13', latex: '2x+7=13' }, { text: 'x=3', latex: 'x=3' }] } } : { next: null },
    );
    await click(container.querySelector<HTMLElement>('[data-sheet-like]')!);
    await settle();
    expect(opened).toEqual([{ livro: 'b28', chave: 'feito:2x+7=13', titulo: 'Another one like this', inicio: '2x+7=13', verifica: true }]);
  });

  it('reads a line written by hand once the pen has rested, with the line above', async () => {
    const commands = backEnd();
    commands.answer('read_hand', { finished: true, text: '3x=6', latex: '3x=6', confidence: 0.9, lines: null });
    const container = await mount(commands);
    await click(container.querySelector<HTMLElement>('[data-sheet-way="hand"]')!);
    const surface = container.querySelector('svg.cx-hand-surface')!;
    const pointer = (type: string, x: number, y: number) => {
      const event = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, cancelable: true, button: 0, buttons: 1 });
      Object.defineProperty(event, 'pointerId', { value: 1 });
      Object.defineProperty(event, 'pointerType', { value: 'mouse' });
      return event;
    };
    await act(async () => {
      surface.dispatchEvent(pointer('pointerdown', 10, 10));
      surface.dispatchEvent(pointer('pointermove', 40, 30));
      surface.dispatchEvent(pointer('pointerup', 40, 30));
    });
    expect(commands.callsOf('read_hand')).toHaveLength(0);
    await settle(1_300);
    expect(commands.callsOf('read_hand')[0]).toMatchObject({ above: '3x+5=11' });
    await settle();
    expect(bookState('b28').folhas['viii.9.1']).toEqual(['3x+5=11', '3x=6']);
    expect(verdicts(container)).toEqual(['first', 'ok']);
  });
});

describe("the sheet's photograph", () => {
  // A photographed page as the back end keeps, reads and marks it.
  const READ = [{ text: '3x+5=11' }, { text: '3x=6' }, { text: 'x=2,0' }, { text: 'A=(1;2)', kind: 'drawn' }];
  const photographed = (script: Partial<Record<string, unknown>> = {}) => answerPhotographedPage(backEnd(), READ, script);

  it("puts the lines read in place of the sheet's, in the notation shown, and marks them", async () => {
    const commands = photographed();
    const container = await mount(commands);
    await write(container, '3x=16');
    await photographOn(container);
    await untilPhotoStage(container, 'reading');
    expect(container.textContent).toContain('Reading the photograph. It may take a few seconds.');
    await untilPhotoStage(container, 'ready');
    expect(commands.callsOf('extract_pages')).toHaveLength(1);
    expect(bookState('b28').folhas['viii.9.1']).toEqual(['3x+5=11', '3x=6', 'x=2.0']);
    await settle();
    expect(verdicts(container)).toEqual(['first', 'ok', 'ok']);
    expect(commands.callsOf('mark_lines').at(-1)).toMatchObject({ lines: [{ text: '3x+5=11' }, { text: '3x=6' }, { text: 'x=2.0' }] });
  });

  it('keeps the focus on the photograph button while the photograph is read, and opens no second chooser meanwhile', async () => {
    const container = await mount(photographed());
    await click(container.querySelector<HTMLElement>('[data-sheet-way="photograph"]')!);
    const take = container.querySelector<HTMLButtonElement>('[data-sheet-photo] button')!;
    const input = container.querySelector<HTMLInputElement>('[data-sheet-photo] input[type=file]')!;
    let choosers = 0;
    input.addEventListener('click', (event) => {
      choosers += 1;
      event.preventDefault();
    });
    take.focus();
    await click(take);
    expect(choosers).toBe(1);
    await chooseFile(input, new File([new Uint8Array([1, 2, 3])], 'working.jpg', { type: 'image/jpeg' }));
    await untilPhotoStage(container, 'reading');
    expect(take.getAttribute('aria-disabled')).toBe('true');
    expect(take.disabled).toBe(false);
    expect(document.activeElement).toBe(take);
    await click(take);
    expect(choosers).toBe(1);
    await untilPhotoStage(container, 'ready');
    expect(take.getAttribute('aria-disabled')).toBeNull();
    expect(document.activeElement).toBe(take);
  });

  it("keeps the book's first line first when the page starts another way, so the first line read is judged from it", async () => {
    const commands = answerPhotographedPage(backEnd(), [{ text: '3x=16' }, { text: 'x=2' }]);
    const container = await mount(commands);
    await photographOn(container);
    await untilPhotoStage(container, 'ready');
    await settle();
    expect(bookState('b28').folhas['viii.9.1']).toEqual(['3x+5=11', '3x=16', 'x=2']);
    expect(verdicts(container)).toEqual(['first', 'wrong', 'ok']);
  });

  it.each<[string, Partial<Record<string, unknown>>, string]>([
    ['the photograph is refused', { begin_page_import: new CommandFailure('image_invalid') }, "I couldn't save the photograph."],
    ['reading is stopped', { list_page_extractions: [extractions(null), extractions('failed', { code: 'reading_paused' })] }, 'Reading photographs is stopped for now.'],
    ['nothing is read', { mark_page: pageMarking([]) }, "The reader couldn't read this photograph."],
  ])('keeps the lines and says why when %s', async (_case, script, said) => {
    const container = await mount(photographed(script));
    await write(container, '3x=16');
    await photographOn(container);
    await untilPhotoStage(container, 'failed');
    expect(container.querySelector('[data-sheet-photo] [role="alert"]')?.textContent).toContain(said);
    expect(bookState('b28').folhas['viii.9.1']).toEqual(['3x+5=11', '3x=16']);
    expect(verdicts(container)).toEqual(['first', 'wrong']);
  });
});
