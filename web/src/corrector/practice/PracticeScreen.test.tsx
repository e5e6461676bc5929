import { afterEach, describe, expect, it, vi } from 'vitest';
import { PracticeScreen } from './PracticeScreen';
import { scriptedCommands } from '../testing/scripted-commands';
import { slipWords } from '../../texts/slips';
import { buttonNamed, chooseFile, click, mountScreen, settle, textOf, type MountedScreen } from '../testing/mount-screen';

// The catalogue holds no line to draw yet: one is added for a slip it has
// no exercises for.
vi.mock('../content/practice-sample', async (importOriginal) => {
  const real = await importOriginal<typeof import('../content/practice-sample')>();
  const ask = { en: 'Draw the line y = 2x - 1 on the axes.', pt: 'Desenha a reta y = 2x - 1 no referencial.' };
  const lines = [1, 2, 3].map((n) => ({ id: `line-${n}`, slip: 'slope-sign', form: 'line' as const, ask, line: 'y = 2x - 1', answer: 'y = 2x - 1' }));
  const practiceSample = [...real.practiceSample, ...lines];
  return { ...real, practiceSample, sampleExercisesOf: (slip: string) => practiceSample.filter((e) => e.slip === slip) };
});

let mounted: MountedScreen | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

describe('practice screen', () => {
  it('waits for the pages, then proposes the exercise after the latest one practised', async () => {
    let list: (pages: unknown) => void = () => {};
    const commands = scriptedCommands({ list_page_markings: () => new Promise((resolve) => (list = resolve)) });
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 1, slip: 'moved-keeps-sign', from: 'list' }, commands);
    const { container } = mounted;
    expect(container.querySelector('[role=status]')).not.toBeNull();

    list([{ notebookId: 'a', updatedAt: '2026-12-18T10:00:00Z', practice: { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-2' } }]);
    await settle();
    const text = textOf(container);
    expect(container.querySelector('.cx-eyebrow')?.textContent).toBe(`Practice · ${slipWords.en['moved-keeps-sign'].title}`);
    expect(text).toContain('Exercise 3 of 3');
    expect(text).toContain('Sample exercise');
    expect(text).toContain('I think of a number, add 7 to it and get 19.');
    expect(text).toContain('Chosen to practice what went wrong on your pages of the last 14 days.');
    expect([...container.querySelectorAll('.cx-practice-dot')].map((dot) => dot.classList.contains('cx-done'))).toEqual([false, true, false]);

    await click(buttonNamed(container, 'Remember the rule'));
    expect(container.querySelector('.cx-practice-rule-text')?.textContent).not.toBe('');

    const file = new File(['jpeg'], 'working.jpg', { type: 'image/jpeg' });
    await chooseFile(container.querySelectorAll<HTMLInputElement>('input[type=file]')[1], file);
    const practice = { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3', equation: 'x + 7 = 19', given: 'x + 7 = 19' };
    expect(mounted.taken).toEqual([{ file, source: 'chooser', takenFor: { practice } }]);

    await click(buttonNamed(container, 'Write with the keyboard'));
    expect(mounted.moves).toEqual([
      { to: { screen: 'write', practice: { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-3' } }, replace: true },
    ]);
  });

  it.each([false, true])('goes back from practice opened from an explanation (wide: %s)', async (wide) => {
    const commands = scriptedCommands({ list_page_markings: [[]] });
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 2, slip: 'moved-keeps-sign', from: 'page' }, commands, { wide });
    await settle();
    await click(buttonNamed(mounted.container, 'Back'));
    expect(mounted.moves).toEqual([{ to: 'back' }]);
  });

  it('writes the exercise by hand in place of the practice', async () => {
    const commands = scriptedCommands({ list_page_markings: [[]] });
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 1, slip: 'moved-keeps-sign', from: 'list' }, commands);
    await settle();
    await click(buttonNamed(mounted.container, 'Write by hand'));
    expect(mounted.moves).toEqual([
      { to: { screen: 'write', way: 'hand', practice: { slip: 'moved-keeps-sign', exercise: 'sample-moved-keeps-sign-1' } }, replace: true },
    ]);
  });

  it('draws a triangle exercise and names the page it comes from', async () => {
    const commands = scriptedCommands({ list_page_markings: [[]] });
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 1, slip: 'trig-swapped', from: 'page' }, commands);
    await settle();
    const { container } = mounted;
    expect(textOf(container)).toContain('Exercise 1 of 3');
    expect(container.querySelector('.cx-triangle')?.textContent).toContain('α');
    expect(textOf(container)).toContain('Chosen to practice what went wrong on your page.');
  });

  it.each([
    ['a point to mark', 'coordinates-swapped', 'Mark on the axes', 'sample-coordinates-swapped-1'],
    ['a line to draw', 'slope-sign', 'Draw on the axes', 'line-1'],
  ])('answers %s by hand on the axes, or with the keyboard', async (_, slip, main, exercise) => {
    const commands = scriptedCommands({ list_page_markings: [[]] });
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 1, slip, from: 'page' }, commands, { desktop: true });
    await settle();
    const { container } = mounted;
    const actions = [...container.querySelectorAll('.cx-practice-actions button')].map((b) => b.textContent);
    expect(actions).toEqual([main, 'Write with the keyboard']);
    expect(container.querySelector('input[type=file]')).toBeNull();
    await click(buttonNamed(container, main));
    expect(mounted.moves).toEqual([{ to: { screen: 'write', way: 'hand', practice: { slip, exercise } }, replace: true }]);
  });

  it('answers working with a photograph first', async () => {
    const commands = scriptedCommands({ list_page_markings: [[]] });
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 1, slip: 'sign-not-turned', from: 'page' }, commands, { desktop: true });
    await settle();
    const actions = [...mounted.container.querySelectorAll('.cx-practice-actions button')].map((b) => b.textContent);
    expect(actions).toEqual(['Choose a photograph', 'Write by hand', 'Write with the keyboard']);
  });

  it.each([
    ['a slip a topic teaches', 'sign-not-turned', { screen: 'theme', theme: 'inequacoes-o-sentido', lesson: 'trocar-o-sentido' }],
    ['a slip no topic teaches', 'trig-swapped', null],
  ])('offers to learn the rule of %s', async (_, slip, opens) => {
    mounted = await mountScreen(PracticeScreen, { screen: 'practice', depth: 1, slip, from: 'page' }, scriptedCommands({ list_page_markings: [[]] }));
    await settle();
    const learn = mounted.container.querySelector<HTMLElement>('[data-learn-rule]');
    if (opens === null) {
      expect(learn).toBeNull();
      return;
    }
    expect(learn?.textContent).toBe('Learn this rule');
    await click(learn!);
    expect(mounted.moves).toEqual([{ to: opens }]);
  });
});
