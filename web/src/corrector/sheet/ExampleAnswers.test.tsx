import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { bookState, forgetBookStatesForTests, updateBookState, useBookState, type BookAnswer } from '../reader/book-state';
import { scriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { forgetBookWorkForTests } from './book-work';
import { ExampleAnswer } from './ExampleAnswers';
import { seedOf } from './ExampleMaterial';
import type { WorkedExample } from '../library/model';

const example: WorkedExample = { bloco: 'v.1', ate: 'v.3', linhas: [{ bloco: 'v.2', motor: '3x+5=20' }, { bloco: 'v.3', motor: 'x=5' }] };

let screen: MountedScreen | null = null;
beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
  forgetBookWorkForTests();
});
afterEach(() => {
  screen?.unmount();
  screen = null;
});

async function mountWhatIf(numbers: unknown[], vary: (args: Record<string, unknown>) => unknown) {
  const answer: BookAnswer = { id: 'e1', em: 1, aberta: true, capitulo: '08', bloco: 'v.1', tipo: 'e-se', pergunta: 'What if…?', resumo: '', dados: { exemplo: 'v.1', linha: 0 } };
  updateBookState('b28', (state) => ({ ...state, respostas: [answer] }));
  const commands = scriptedCommands({ book_work: (args: Record<string, unknown>) => (args.op === 'numbers' ? { numbers } : vary(args)) });
  function Shown() {
    const state = useBookState('b28');
    return <ExampleAnswer bookId="b28" answer={state.respostas[0]} example={example} />;
  }
  screen = await mountScreen(Shown, { screen: 'home', depth: 0 }, commands);
  await settle();
  return { container: screen.container, commands };
}

const redraw = async () => settle(10);

describe('what if', () => {
  it('bounds one less at 1 and one more at 99', async () => {
    for (const [value, less, more] of [
      [1, true, false],
      [99, false, true],
    ] as const) {
      const { container } = await mountWhatIf([{ at: 0, value, side: 'left', of_x: true }], () => ({ worked: { lines: [] } }));
      expect(buttonNamed(container, 'One less').disabled).toBe(less);
      expect(buttonNamed(container, 'One more').disabled).toBe(more);
      screen?.unmount();
      screen = null;
      forgetBookWorkForTests();
    }
  });

  it('changes a number, shows the new working or the refusal, and stores the choice', async () => {
    const { container, commands } = await mountWhatIf(
      [
        // As the engine writes them: texts, a decimal among them that is not offered.
        { at: 0, value: '3', side: 'left', of_x: true },
        { at: 2, value: '5', side: 'left', of_x: false },
        { at: 4, value: '1.5', side: 'right', of_x: false },
      ],
      (args) => (args.value === 0 ? { refused: 'no-single-solution' } : { worked: { lines: [{ text: '3x+6=20', latex: '3x+6=20' }] } }),
    );
    expect(container.textContent).toContain('The number on the left side');
    await click(buttonNamed(container, 'One more'));
    await redraw();
    expect(bookState('b28').respostas[0].dados).toMatchObject({ posicao: 2, valor: 6 });
    expect(commands.callsOf('book_work')).toContainEqual({ op: 'vary', lines: ['3x+5=20', 'x=5'], at: 2, value: 6 });
    expect(container.textContent).toContain('What if 5 were 6?');
    expect(container.textContent).toContain('The equation becomes');
    await click(buttonNamed(container, "Back to the authors' 5"));
    await redraw();
    expect(container.textContent).not.toContain('What if');
  });
});

it('moves the seed of more examples by 1, 8, then 7 each', () => {
  expect([0, 1, 2, 3].map(seedOf)).toEqual([1, 8, 15, 22]);
});
