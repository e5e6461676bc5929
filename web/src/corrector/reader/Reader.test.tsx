import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import type { BookRecord, ChapterRecord } from '../library/model';
import { scriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, settle, type MountedScreen } from '../testing/mount-screen';
import { bookState, forgetBookStatesForTests } from './book-state';
import { setLibraryForTests } from './neighbours';
import { TabReporter } from '../live/tab-reports';
import { KEYS } from '../../storage/disk';
import Reader from './Reader';

const book: BookRecord = {
  id: 'b28',
  titulo: 'Elementary Algebra',
  original: '',
  autores: ['A. Author'],
  traducao: '',
  licenca: null,
  atribuicao: null,
  credito: null,
  vivo: 'viii',
  capitulos: [
    { ficheiro: '08', id: 'viii', numero: 'VIII', titulo: 'Fractions', artigos: ['1', '2'], titulos: [], vivo: true, voz: false, margem: true },
  ],
};

const chapter: ChapterRecord = {
  livro: 'b28',
  ficheiro: '08',
  id: 'viii',
  titulo: 'Fractions',
  blocos: [
    { id: 'viii.0', tipo: 'title', texto: 'Capítulo VIII. Fractions' },
    { id: 'viii.1.1', tipo: 'heading', texto: '1.' },
    { id: 'viii.1.2', tipo: 'para', texto: 'A fraction is a quotient of two numbers.' },
    { id: 'viii.1.3', tipo: 'para', texto: 'Its terms are the numerator and the denominator.' },
    { id: 'viii.2.1', tipo: 'example', texto: 'Reduce six eighths.' },
    { id: 'viii.2.2', tipo: 'formula', texto: '\\frac{6}{8} = \\frac{3 \\cdot 2}{4 \\cdot 2}' },
    { id: 'viii.2.3', tipo: 'para', texto: 'Divide both terms by two.' },
    { id: 'viii.2.4', tipo: 'formula', texto: '= \\frac{3}{4}' },
    { id: 'viii.2.5', tipo: 'para', texto: 'After the example.' },
  ],
  margem: {
    'viii.1.2': { modos: { 'mais-curta': 'A fraction divides.' } },
    'viii.1.3': { modos: { 'mais-curta': 'Top and bottom.' } },
    'viii.2.1': { tenta: { de: 'viii.2.2', ate: 'viii.2.4' } },
  },
  exemplos: [
    {
      bloco: 'viii.2.1',
      ate: 'viii.2.4',
      linhas: [
        { bloco: 'viii.2.2', motor: '6/8', dada: true },
        { bloco: 'viii.2.4', motor: '3/4' },
      ],
    },
  ],
  referencias: [],
};

let screen: MountedScreen | null = null;

beforeEach(() => {
  localStorage.clear();
  forgetBookStatesForTests();
  setLibraryForTests('en', { livros: [book], capitulos: { 'b28/08': async () => chapter }, aprendido: {} });
});

afterEach(() => {
  screen?.unmount();
  screen = null;
});

const open = async () => {
  screen = await mountScreen(Reader, { screen: 'leitor', depth: 1, livro: 'b28', capitulo: '08' }, scriptedCommands());
  await settle();
  return screen.container;
};

const block = (container: HTMLElement, id: string) => container.querySelector<HTMLElement>(`[data-block="${id}"]`);

describe('reader', () => {
  it('rewrites a sentence on request and carries the reach chosen to the sentences after it', async () => {
    const container = await open();
    expect(block(container, 'viii.1.2')!.textContent).toContain('1. A fraction is a quotient');
    await click(block(container, 'viii.1.2')!.querySelector('p')!);
    expect(document.body.textContent).toContain('What do you want from this sentence?');
    await click(buttonNamed(document.body, 'Shorter'));
    const rewritten = block(container, 'viii.1.2')!;
    expect(rewritten.textContent).toContain('For you · Shorter');
    expect(rewritten.textContent).toContain('A fraction divides.');
    // The next sentence offers the mode too, but "Only here" leaves it alone.
    expect(block(container, 'viii.1.3')!.textContent).toContain('Its terms are');

    await click(buttonNamed(rewritten, 'The authors\''));
    expect(rewritten.textContent).toContain('The authors wroteA fraction is a quotient');

    await click(buttonNamed(rewritten, 'Only here ▾'));
    expect(document.body.textContent).toContain('You asked for this sentence shorter. Tell the book how far.');
    await click(document.body.querySelector<HTMLElement>('[data-reach="adiante"]')!);
    await click(buttonNamed(document.body, 'Done'));
    expect(bookState('b28').alcance).toBe('adiante');
    expect(bookState('b28').pedidos[0].alcance).toBe('adiante');
    expect(block(container, 'viii.1.3')!.textContent).toContain('Top and bottom.');
  });

  it('opens a try-it-first range step by step and keeps it open once all is shown', async () => {
    const container = await open();
    expect(block(container, 'viii.2.2')).toBeNull();
    expect(container.querySelector('[data-try="viii.2.1"]')!.textContent).toContain('Try it yourself first');
    await click(buttonNamed(container, 'Open a step'));
    expect(block(container, 'viii.2.2')).not.toBeNull();
    expect(block(container, 'viii.2.3')).toBeNull();
    expect(bookState('b28').descobertos).toEqual([]);
    await click(buttonNamed(container, 'Open a step'));
    expect(bookState('b28').descobertos).toEqual(['viii.2.1']);
    expect(container.querySelector('[data-try]')).toBeNull();
    expect(block(container, 'viii.2.4')).not.toBeNull();
    // The example's tools follow its last line.
    expect(container.querySelector('[data-example-tools="viii.2.1"]')!.textContent).toContain('Ask this example');
  });

  it('stores the place once the current block has stood still', async () => {
    const container = await open();
    expect(container.querySelector('[data-reader="b28/08"]')).not.toBeNull();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 900)));
    expect(bookState('b28').lugar?.bloco).toBe('viii.0');
  });
});

describe('reader in a desk tab', () => {
  it('starts as text only and marks the block the desk points at, if its id holds', async () => {
    const told: string[] = [];
    const reports = new TabReporter({ tell: (type) => void told.push(type), hear: () => () => undefined });
    screen = await mountScreen(Reader, { screen: 'leitor', depth: 0, livro: 'b28', capitulo: '08' }, scriptedCommands(), {
      deskTab: 't1',
      tabReports: reports,
    } as never);
    await settle();
    const container = screen.container;
    expect(container.textContent).toContain('Bring everything back');
    expect(container.textContent).toContain('How this book is shown');
    await act(async () => reports.hear('block', { block: 'viii.1.3"]' }));
    expect(container.querySelector('[data-here]')).toBeNull();
    await act(async () => reports.hear('block', { block: 'viii.1.3' }));
    expect(container.querySelector('[data-here="viii.1.3"]')!.textContent).toContain('Kelvra is here');
    // Nothing of the layout is stored from a tab; the desk hears where it stands.
    expect(localStorage.getItem(KEYS.bookPanels)).toBeNull();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 900)));
    expect(told).toContain('scrolled');
  });
});

describe('a long chapter', () => {
  it('is drawn first around the block it opens at, then whole', async () => {
    const blocos: ChapterRecord['blocos'] = [];
    for (let a = 1; a <= 30; a += 1) {
      blocos.push({ id: `viii.${a}.0`, tipo: 'heading', texto: `Part ${a}` });
      blocos.push({ id: `viii.${a}.1`, tipo: 'para', texto: `Paragraph ${a}.` });
    }
    const long: ChapterRecord = { ...chapter, blocos, margem: {}, exemplos: [] };
    setLibraryForTests('en', { livros: [book], capitulos: { 'b28/08': async () => long }, aprendido: {} });
    screen = await mountScreen(Reader, { screen: 'leitor', depth: 1, livro: 'b28', capitulo: '08', bloco: 'viii.25.1' }, scriptedCommands());
    await settle();
    const { container } = screen;
    expect(block(container, 'viii.25.1')).not.toBeNull();
    expect(block(container, 'viii.1.1')).toBeNull();
    // The rest is drawn outwards a few sections at a time; a loaded machine
    // may take longer than the usual third of a second.
    for (let tick = 0; tick < 250 && (block(container, 'viii.1.1') === null || container.querySelector('.rd-section-waiting') !== null); tick += 1) {
      await act(async () => new Promise((resolve) => setTimeout(resolve, 40)));
    }
    expect(block(container, 'viii.1.1')).not.toBeNull();
    expect(container.querySelector('.rd-section-waiting')).toBeNull();
  });
});

describe('the sheet beside the page', () => {
  const withExercises: ChapterRecord = {
    ...chapter,
    blocos: [
      ...chapter.blocos,
      { id: 'viii.3.0', tipo: 'exercises', texto: 'Exercises' },
      { id: 'viii.3.1', tipo: 'para', texto: 'Solve, and verify each solution.' },
      { id: 'viii.3.2', tipo: 'exercise', texto: '$3x+5=11$', motor: '3x+5=11', numero: '1' },
      { id: 'viii.3.3', tipo: 'exercise', texto: '$x+9=14$', motor: 'x+9=14', numero: '2' },
    ],
  };
  const marker = () =>
    scriptedCommands({
      mark_lines: (args: Record<string, unknown>) => ({ lines: (args.lines as unknown[]).map((_, at) => ({ verdict: at === 0 ? 'given' : 'ok', chain: [] })) }),
      book_work: { next: null, moves: [] },
    });

  const mountWith = async (wide: boolean) => {
    setLibraryForTests('en', { livros: [book], capitulos: { 'b28/08': async () => withExercises }, aprendido: {} });
    screen = await mountScreen(Reader, { screen: 'leitor', depth: 1, livro: 'b28', capitulo: '08' }, marker(), { wide });
    await settle();
    return screen.container;
  };

  it('opens in its panel in the wide layout; the toggle tells what opens it', async () => {
    const container = await mountWith(true);
    await click(buttonNamed(container, 'Sheet'));
    expect(container.textContent).toContain('Open an exercise or an example to solve it on your sheet.');
    await click(container.querySelector<HTMLElement>('[data-solve="viii.3.2"]')!);
    await settle();
    const panel = container.querySelector('[data-sheet-panel]')!;
    expect(panel.textContent).toContain('Your sheet · Exercise 1');
    expect(container.textContent).not.toContain('Open an exercise or an example');
    expect(panel.querySelector('[data-sheet="viii.3.2"]')).not.toBeNull();
  });

  it('stands under its exercise in the narrow layout, and solving marks the exercise', async () => {
    const container = await mountWith(false);
    await click(container.querySelector<HTMLElement>('[data-solve="viii.3.3"]')!);
    await settle();
    const exercise = block(container, 'viii.3.3')!;
    expect(exercise.querySelector('[data-sheet="viii.3.3"]')).not.toBeNull();
    const input = exercise.querySelector<HTMLInputElement>('[data-sheet-input]')!;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'x=5');
    await act(async () => input.dispatchEvent(new Event('input', { bubbles: true })));
    await click(buttonNamed(exercise, 'Add the line'));
    await settle();
    expect(bookState('b28').feitos['viii.3.3']).toBe('certo');
    expect(block(container, 'viii.3.3')!.querySelector('.rd-exercise-state.rd-right')).not.toBeNull();
    expect(block(container, 'viii.3.3')!.querySelector('[data-solve]')).toBeNull();
  });

  it('opens an example sheet from the request sheet', async () => {
    const container = await mountWith(false);
    await click(block(container, 'viii.2.1')!.querySelector('p') ?? block(container, 'viii.2.1')!);
    await click(buttonNamed(document.body, 'Solve beside the page'));
    await settle();
    expect(container.querySelector('[data-sheet="exemplo:viii.2.1"]')?.textContent).toContain('Your sheet · Example of article 2');
  });
});

describe('a question to a sentence', () => {
  it('is sent from the request sheet with the sentence quoted, typeset when answered and kept', async () => {
    const commands = scriptedCommands({ account_lesson_ask: { ok: true, resposta: 'Because $6 = 3 \\cdot 2$.', request: 9 } });
    screen = await mountScreen(Reader, { screen: 'leitor', depth: 1, livro: 'b28', capitulo: '08' }, commands);
    await settle();
    await click(block(screen.container, 'viii.1.2')!.querySelector('p')!);
    const field = document.body.querySelector<HTMLTextAreaElement>('[data-question-field]')!;
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, 'Why a quotient?');
    await act(async () => field.dispatchEvent(new Event('input', { bubbles: true })));
    await click(document.body.querySelector<HTMLElement>('[data-question-ask]')!);
    await settle();
    const [sent] = commands.callsOf('account_lesson_ask') as { contexto: { pergunta: string; licao: { id: string } }; lugar: string }[];
    expect(sent.lugar).toBe('livro:b28/08#viii.1.2');
    expect(sent.contexto.pergunta).toBe('«A fraction is a quotient of two numbers.» Why a quotient?');
    expect(sent.contexto.licao.id).toBe('b28/08');
    expect(document.body.querySelector('[data-question-answer] .katex')).not.toBeNull();
    expect(bookState('b28').respostas[0]).toMatchObject({ tipo: 'frase', pergunta: 'Why a quotient?', dados: { resposta: 'Because $6 = 3 \\cdot 2$.', pedido: 9 } });
  });
});

describe('tools', () => {
  const graph = { tipo: 'grafico' as const, funcoes: ['3x+5', '20'], janela: { xmin: -2, xmax: 8 } };
  const withPresets: ChapterRecord = {
    ...chapter,
    blocos: [
      { id: 'viii.0', tipo: 'title', texto: 'Capítulo VIII. Fractions' },
      { id: 'viii.1.1', tipo: 'para', texto: 'Work it out.', abre: { tipo: 'calcular', expressao: '21-8' } },
      // Two steps of one aside preset the same graph: it is offered once.
      { id: 'viii.1.2', tipo: 'para', texto: 'Draw both lines.', aparte: 'como-fazer', ferramenta: 'calculadora', abre: graph },
      { id: 'viii.1.3', tipo: 'para', texto: 'Find where they meet.', aparte: 'como-fazer', ferramenta: 'calculadora', abre: { ...graph } },
      { id: 'viii.1.4', tipo: 'para', texto: 'The data.', abre: { tipo: 'dados', x: [1, 2, 3], f: [2, 1, 1] } },
    ],
    margem: {},
    exemplos: [],
  };

  const mountWith = async (wide: boolean) => {
    setLibraryForTests('en', { livros: [book], capitulos: { 'b28/08': async () => withPresets }, aprendido: {} });
    screen = await mountScreen(Reader, { screen: 'leitor', depth: 1, livro: 'b28', capitulo: '08' }, scriptedCommands(), { wide });
    await settle();
    return screen.container;
  };
  const presetsUnder = (container: HTMLElement) =>
    [...container.querySelectorAll('[data-preset]')].map((button) => button.textContent);
  const panel = () => document.querySelector<HTMLElement>('[data-tools-panel]');

  it('offers under a block its presets and those of the aside after it, each once', async () => {
    const container = await mountWith(true);
    expect(presetsUnder(container)).toEqual(['Calculate: 21-8', 'Draw the graph: y = 3x+5, y = 20', 'See the data']);
    await click(buttonNamed(container, 'Calculate: 21-8'));
    await settle();
    expect(panel()!.dataset.toolsPanel).toBe('calcular');
    expect(panel()!.querySelector('[role="status"]')!.textContent).toBe('Exactly: 13');
    await click(buttonNamed(container, 'See the data'));
    expect(panel()!.dataset.toolsPanel).toBe('dados');
    expect(panel()!.querySelector('[data-values] tbody')!.textContent).toBe('122131');
    // Text only hides the presets.
    await click(buttonNamed(container, 'Text only'));
    expect(presetsUnder(container)).toEqual([]);
  });

  it.each([
    [true, 'tl-beside'],
    [false, 'tl-cover'],
  ])('opens the calculator from the bar\'s toggle (wide %s), beside or over the page', async (wide, placed) => {
    const container = await mountWith(wide);
    const toggle = buttonNamed(container, 'Tools');
    expect(toggle.getAttribute('aria-pressed')).toBe('false');
    await click(toggle);
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    expect(panel()!.dataset.toolsPanel).toBe('calcular');
    expect(panel()!.classList.contains(placed)).toBe(true);
    expect(panel()!.querySelector('input')!.value).toBe('');
    if (wide) await click(toggle);
    else await click(buttonNamed(container, '← Back to the page'));
    expect(panel()).toBeNull();
    if (!wide) return;
    // In the wide layout the toggle also leaves text-only mode.
    await click(buttonNamed(container, 'Text only'));
    expect(container.querySelector('.rd-clean')).not.toBeNull();
    await click(toggle);
    expect(container.querySelector('.rd-clean')).toBeNull();
    expect(panel()).not.toBeNull();
  });
});
