import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { mountWithShell, shellForTests, type Mounted } from '../testing/shell-for-tests';
import { HomeScreen } from './HomeScreen';

const DAY = 86_400_000;
const ago = (days: number) => new Date(Date.now() - days * DAY).toISOString();

// Slips whose rule the tests take as taught by no topic.
const untaught = vi.hoisted(() => new Set<string>());
vi.mock('../learn/topics', async (importOriginal) => {
  const real = await importOriginal<typeof import('../learn/topics')>();
  return { ...real, ruleTeaching: (slip: string) => (untaught.has(slip) ? null : real.ruleTeaching(slip)) };
});

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  untaught.clear();
  localStorage.clear();
});

const click = (element: Element | null | undefined) => act(() => (element as HTMLElement).click());
const buttonNamed = (container: HTMLElement, text: string) =>
  [...container.querySelectorAll('button')].find((button) => button.textContent === text);

// Newest first once listed: a clean page, then two pages with mistakes. The
// slip seen most often has too few exercises to be offered; of the two seen
// on two pages, the later one leads.
const recent = [
  { notebookId: 'clean', updatedAt: ago(0.5), verdict: { code: 'clean', exercise: 0, line: null }, firstLine: 'x=1', strip: ['right'], slips: ['moved-keeps-sign', 'coordinates-swapped'] },
  { notebookId: 'last-fault', updatedAt: ago(1), verdict: { code: 'fault_last', exercise: 0, line: 1, wrong: 1 }, firstLine: '2x+1=5', strip: ['given', 'wrong'], slips: ['sign-not-turned', 'moved-keeps-sign', 'coordinates-swapped'] },
  { notebookId: 'older-fault', updatedAt: ago(3), verdict: { code: 'faults', exercise: 0, line: 0, wrong: 2 }, firstLine: 'x-3<1', strip: ['wrong', 'wrong'], slips: ['sign-not-turned', 'coordinates-swapped'] },
  { notebookId: 'long-ago', updatedAt: ago(30), verdict: { code: 'faults', exercise: 0, line: 0, wrong: 2 }, firstLine: 'y=2', slips: ['term-not-multiplied', 'term-not-multiplied'] },
];

describe('HomeScreen, narrow', () => {
  it('offers the newest page with mistakes and the slip to practise', async () => {
    const shell = shellForTests(recent);
    mounted = await mountWithShell(shell, <HomeScreen />);
    const { container } = mounted;
    const left = container.querySelector('.cx-left-card')!;
    expect(left.querySelector('.cx-state')?.textContent).toBe('Mistake on line 2');
    expect(left.querySelector('.katex')).not.toBeNull();
    expect([...left.querySelectorAll('.cx-seg')].map((s) => s.className)).toEqual(['cx-seg cx-seg-given', 'cx-seg cx-seg-wrong']);
    const practice = container.querySelector('.cx-practice-card')!;
    expect(practice.textContent).toBe('Moving a term to the other sideIt went wrong on 2 pages in the last 14 days.');
    expect(container.querySelector('.cx-lead')).toBeNull();

    await click(buttonNamed(container, 'See why'));
    await click(practice);
    expect(shell.moves).toEqual([
      { to: { screen: 'page', notebookId: 'last-fault' }, replace: false },
      { to: { screen: 'practice', slip: 'moved-keeps-sign', from: 'list' }, replace: false },
    ]);
  });

  it.each([
    ['learning help off', { learningHelp: false }, 'See the page', false],
    ['learning help on', { learningHelp: true }, 'See why', true],
  ])('with %s', async (_name, overrides, action, practises) => {
    mounted = await mountWithShell(shellForTests(recent, overrides), <HomeScreen />);
    expect(buttonNamed(mounted.container, action)).toBeDefined();
    expect(mounted.container.querySelector('.cx-practice-card') !== null).toBe(practises);
  });

  // Clean practice pages of the first exercises of the slip's set, after it went wrong.
  const practisedCleanly = (count: number) =>
    Array.from({ length: count }, (_, i) => ({
      notebookId: `practised-${i + 1}`,
      updatedAt: ago(0.1),
      verdict: { code: 'clean', exercise: 0, line: null },
      practice: { slip: 'moved-keeps-sign', exercise: `sample-moved-keeps-sign-${i + 1}` },
    }));

  it.each([
    ['keeps offering a set with one clean exercise of three', 1, 'Moving a term to the other side'],
    ['keeps offering a set with two clean exercises of three', 2, 'Moving a term to the other side'],
    ['drops the set once all its exercises are done cleanly', 3, 'Turning the inequality'],
  ])('%s', async (_name, count, first) => {
    const shell = shellForTests([...recent, ...practisedCleanly(count)]);
    mounted = await mountWithShell(shell, <HomeScreen />);
    const card = mounted.container.querySelector('.cx-practice-card');
    expect(card?.querySelector('.cx-card-title')?.textContent).toBe(first);
    // the set goes on from Today
    await click(card);
    expect(shell.moves.at(-1)?.to).toMatchObject({ screen: 'practice', from: 'list' });
  });

  it.each([
    ['desktop', { desktop: true, phone: false }, 'Choose a photograph', null],
    ['phone', { desktop: false, phone: true }, 'Photograph your notebook', 'environment'],
  ])('takes a page from the main button on a %s', async (_name, overrides, label, capture) => {
    const shell = shellForTests([], { ...overrides, debug: true, openedInSeconds: 1.24 });
    mounted = await mountWithShell(shell, <HomeScreen />);
    const { container } = mounted;
    expect(container.querySelector('.cx-lead')).not.toBeNull();
    expect(container.querySelector('.cx-debug')?.textContent).toBe('Opened in 1.2 s');
    expect(buttonNamed(container, label)).toBeDefined();
    const input = container.querySelector<HTMLInputElement>('input[type=file]')!;
    expect(input.getAttribute('capture')).toBe(capture);
    const file = new File(['x'], 'page.jpg', { type: 'image/jpeg' });
    Object.defineProperty(input, 'files', { value: [file] });
    await act(() => input.dispatchEvent(new Event('change', { bubbles: true })));
    expect(shell.taken).toEqual([{ file, source: 'camera' }]);
    await click(buttonNamed(container, 'Keyboard'));
    expect(shell.moves).toEqual([{ to: { screen: 'write' }, replace: false }]);
    await click(buttonNamed(container, 'By hand'));
    expect(shell.moves[1]).toEqual({ to: { screen: 'write', way: 'hand' }, replace: false });
  });
});

describe('HomeScreen, learning', () => {
  it("offers the first slip whose rule a topic teaches, with a link to learn it", async () => {
    untaught.add('moved-keeps-sign');
    const shell = shellForTests(recent);
    mounted = await mountWithShell(shell, <HomeScreen />);
    const { container } = mounted;
    expect(container.querySelector('.cx-practice-card .cx-card-title')?.textContent).toBe('Turning the inequality');
    await click(container.querySelector('[data-learn-rule]'));
    expect(shell.moves).toEqual([{ to: { screen: 'theme', theme: 'inequacoes-o-sentido', lesson: 'trocar-o-sentido' }, replace: false }]);
  });

  it('offers no slip when no topic teaches the rule of any', async () => {
    for (const slip of ['moved-keeps-sign', 'sign-not-turned']) untaught.add(slip);
    mounted = await mountWithShell(shellForTests(recent), <HomeScreen />);
    expect(mounted.container.querySelector('.cx-practice-card')).toBeNull();
    expect(mounted.container.querySelector('[data-learn-rule]')).toBeNull();
  });

  // Clean practice pages for every exercise of the slips given.
  const cleanPractice = (slips: string[]) =>
    slips.flatMap((slip) =>
      [1, 2, 3].map((n) => ({ notebookId: `${slip}-${n}`, updatedAt: ago(1), verdict: { code: 'clean', exercise: 0, line: null }, practice: { slip, exercise: `sample-${slip}-${n}` } })),
    );

  it.each([
    ['nothing is done', [], 'equacoes-mudar-de-membro'],
    ['the first topic is done', ['moved-keeps-sign', 'term-not-multiplied'], 'inequacoes-o-sentido'],
    ['every topic is done', ['moved-keeps-sign', 'term-not-multiplied', 'sign-not-turned'], null],
  ])('shows the next topic when %s', async (_name, done, topic) => {
    const shell = shellForTests(cleanPractice(done));
    mounted = await mountWithShell(shell, <HomeScreen />);
    const card = mounted.container.querySelector<HTMLElement>('[data-now-topic]');
    expect(card?.dataset.nowTopic ?? null).toBe(topic);
    if (card === null) return;
    await click(card.querySelector('h2 button'));
    expect(shell.moves).toEqual([{ to: { screen: 'theme', theme: topic }, replace: false }]);
  });
});

describe('HomeScreen, wide', () => {
  const faults = Array.from({ length: 5 }, (_, i) => ({
    notebookId: `fault-${i}`,
    updatedAt: ago(i + 1),
    verdict: { code: 'fault_carried', exercise: 0, line: i },
    firstLine: `x=${i}`,
    slips: ['moved-keeps-sign'],
  }));

  it('shows the newest page large, two more as rows and a link to all of them', async () => {
    const shell = shellForTests(faults, { wide: true });
    mounted = await mountWithShell(shell, <HomeScreen />);
    const { container } = mounted;
    expect(container.querySelector('.cx-card-large .cx-state')?.textContent).toBe('Mistake on line 1');
    expect([...container.querySelectorAll('.cx-row')].map((row) => row.getAttribute('data-notebook'))).toEqual(['fault-1', 'fault-2']);
    await click(buttonNamed(container, 'See all 5 pages with mistakes'));
    await click(buttonNamed(container, '3 exercises'));
    await click(container.querySelector('.cx-row'));
    expect(shell.moves).toEqual([
      { to: { screen: 'notebook', filter: 'faults' }, replace: false },
      { to: { screen: 'practice', slip: 'moved-keeps-sign', from: 'list' }, replace: false },
      { to: { screen: 'page', notebookId: 'fault-1' }, replace: false },
    ]);
  });

  it('takes the first dropped image', async () => {
    const shell = shellForTests([], { wide: true });
    mounted = await mountWithShell(shell, <HomeScreen />);
    const zone = mounted.container.querySelector('.cx-drop')!;
    const note = new File(['n'], 'note.txt', { type: 'text/plain' });
    const photo = new File(['p'], 'page.png', { type: 'image/png' });
    const drag = (type: string, files: File[] = []) => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: { types: ['Files'], files } });
      return act(() => zone.dispatchEvent(event));
    };
    expect(zone.querySelector('h2')?.textContent).toBe('Drag the photograph of your work here');
    await drag('dragenter');
    expect(zone.querySelector('h2')?.textContent).toBe('Drop the photograph here');
    await drag('drop', [note, photo]);
    expect(zone.querySelector('h2')?.textContent).toBe('Drag the photograph of your work here');
    expect(shell.taken).toEqual([{ file: photo, source: 'drop' }]);
  });
});
