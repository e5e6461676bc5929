import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { buttonNamed, click, mountScreen, settle, textOf, typeInto, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands } from '../testing/scripted-commands';
import { answerPhotographedPage, photographOn } from '../testing/photographed-page';
import { LessonScreen } from './LessonScreen';
import { setLessonLibraryForTests } from './library';
import type { LessonLibrary } from './model';
import { forgetLessonProgressForTests, lessonItemProgress } from './progress';
import { readPathState } from '../learn/path-state';

const KEY = 'algebra/pelos-problemas/01-a-balanca';
const library: LessonLibrary = {
  verbetes: [],
  caminhos: [
    {
      curso: 'algebra',
      caminho: 'pelos-problemas',
      livro: 'Kelvra',
      obra: '',
      capitulos: [{ titulo: 'Balances', licoes: ['01-a-balanca', '02-depois'] }],
      licoes: {
        '01-a-balanca': {
          id: '01-a-balanca',
          titulo: 'The balance',
          blocos: [
            { tipo: 'paragrafo', partes: [{ t: 'A level scale.' }] },
            {
              tipo: 'problema',
              numero: '1',
              aposta: true,
              enunciado: [{ tipo: 'paragrafo', partes: [{ t: 'How much does a bag weigh?' }] }],
              resposta: '4',
              resolucao: [{ latex: '2x + 3 = 11', porque: [{ t: 'What the scale says.' }] }],
            },
            {
              tipo: 'exercicio',
              numero: '1',
              enunciado: [{ tipo: 'paragrafo', partes: [{ t: 'Solve it.' }] }],
              resposta: 'x = 4',
              resolucao: [
                { latex: '2x + 3 = 11', porque: [{ t: 'Given.' }] },
                { latex: '2x = 8', porque: [{ t: 'Take 3.' }] },
                { latex: 'x = 4', porque: [{ t: 'Halve.' }] },
              ],
              pistas: [[{ t: 'Take something away.' }], [{ t: 'Halve it.' }]],
              parecido: 'equacao-do-primeiro-grau',
            },
          ],
        },
        '02-depois': { id: '02-depois', titulo: 'After the balance', blocos: [] },
      },
    },
  ],
};

let mounted: MountedScreen | null = null;
beforeEach(() => {
  localStorage.clear();
  forgetLessonProgressForTests();
  setLessonLibraryForTests(library);
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

const card = (kind: 'problema' | 'exercicio') => mounted!.container.querySelector<HTMLElement>(`.cx-lesson-${kind}`)!;
const field = (within: HTMLElement, label: string) => within.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
const open = async (commands = scriptedCommands()) => {
  mounted = await mountScreen(LessonScreen, { screen: 'licao', depth: 1, licao: KEY }, commands);
  await settle();
  return commands;
};

describe('the lesson screen', () => {
  it('makes its course the last visited and the lesson its path\'s place', async () => {
    await open();
    const state = readPathState();
    expect(state.last).toBe('algebra');
    expect(state.places.algebra?.['pelos-problemas']).toEqual({ theme: '', lesson: '01-a-balanca' });
  });

  it('shows the course and number, and a bet, then takes "4,0" for 4', async () => {
    await open();
    expect(mounted!.container.querySelector('.cx-eyebrow')?.textContent).toBe('Algebra · Lesson 1');
    const problem = card('problema');
    await typeInto(field(problem, 'Before calculating, place a bet: what do you think it comes to?'), ' 5 ');
    await click(buttonNamed(problem, 'Bet'));
    expect(textOf(problem)).toContain('You bet 5.');

    await typeInto(field(problem, 'Your answer'), '3');
    await click(buttonNamed(problem, 'Check'));
    expect(textOf(problem)).toContain('Not yet. Try again, or see the worked solution.');
    await typeInto(field(problem, 'Your answer'), '4,0');
    await click(buttonNamed(problem, 'Check'));
    expect(problem.querySelector('.cx-lesson-right')?.textContent).toBe('Right: it is 4. You bet 5.');
    expect(lessonItemProgress(KEY, 'problemas', '1')).toMatchObject({ estado: 'resolvido', aposta: '5', respostas: ['3', '4,0'], deslizes: ['3'] });
  });

  it('judges the sheet as lines are written, keeps hints within their count, and records the solved exercise', async () => {
    const commands = scriptedCommands({
      mark_lines: [
        { lines: [{ verdict: 'given' }, { verdict: 'wrong', slip: { kind: 'moved-keeps-sign' } }] },
        { lines: [{ verdict: 'given' }, { verdict: 'ok' }] },
        { lines: [{ verdict: 'given' }, { verdict: 'ok' }, { verdict: 'ok' }] },
      ],
    });
    await open(commands);
    const exercise = card('exercicio');
    for (let asked = 0; asked < 3; asked += 1) {
      const hint = [...exercise.querySelectorAll<HTMLButtonElement>('.cx-lesson-help button')].find((b) => b.textContent?.startsWith('A hint'))!;
      if (!hint.disabled) await click(hint);
    }
    expect(exercise.querySelector('.cx-lesson-hint-head')?.textContent).toBe('Hint 2 of 2');
    expect(lessonItemProgress(KEY, 'exercicios', '1').pistas).toBe(2);

    const write = async (line: string) => {
      await typeInto(field(exercise, 'Write a line'), line);
      await click(buttonNamed(exercise, 'Add the line'));
      await settle();
    };
    await write('2x = 14');
    expect([...exercise.querySelectorAll('.cx-lesson-lines li')].map((li) => li.getAttribute('data-verdict'))).toEqual(['given', 'wrong']);
    // Each line typeset, as every line is.
    expect([...exercise.querySelectorAll('.cx-lesson-line-text')].map((text) => text.querySelector('.katex annotation')?.textContent)).toEqual(['2x + 3 = 11', '2x = 14']);
    await click(buttonNamed(exercise, 'Write line 2 again'));
    await settle();
    await write('2x = 8');
    await write('x = 4');
    expect(commands.callsOf('mark_lines').at(-1)?.lines).toEqual([
      { text: '2x + 3 = 11', joined: false },
      { text: '2x = 8', joined: true },
      { text: 'x = 4', joined: true },
    ]);
    expect(textOf(exercise)).toContain('Solved.');
    expect(textOf(exercise)).toContain('In your record: 2 lines of yours, 1 slip, 2 hints.');
    expect(lessonItemProgress(KEY, 'exercicios', '1')).toMatchObject({ estado: 'resolvido', linhas: ['2x = 8', 'x = 4'], deslizes: ['2x = 14'] });
  });

  it('puts the lines of a photographed page in place of the written ones, less a first line equal to the given one', async () => {
    const commands = answerPhotographedPage(scriptedCommands({ mark_lines: { lines: [{ verdict: 'given' }, { verdict: 'ok' }, { verdict: 'ok' }] } }), [
      { text: '2x+3=11' },
      { text: '2x=8' },
      { text: 'x=4' },
    ]);
    await open(commands);
    const exercise = card('exercicio');
    await typeInto(field(exercise, 'Write a line'), '2x = 14');
    await click(buttonNamed(exercise, 'Add the line'));
    await photographOn(exercise);
    // Solved by the lines read, the card puts its ways away.
    for (let round = 0; round < 100 && exercise.querySelector('[data-sheet-photo]') !== null; round += 1) await settle(20);
    expect(lessonItemProgress(KEY, 'exercicios', '1')).toMatchObject({ linhas: ['2x=8', 'x=4'], estado: 'resolvido' });
    expect([...exercise.querySelectorAll('.cx-lesson-lines li')].map((li) => li.getAttribute('data-verdict'))).toEqual(['given', 'right', 'right']);
  });

  it('gives the next step, then offers a variant of the solved exercise with its way back', async () => {
    const ok = (args: Record<string, unknown>) => ({ lines: (args.lines as unknown[]).map((_, at) => ({ verdict: at === 0 ? 'given' : 'ok' })) });
    await open(scriptedCommands({ mark_lines: ok }));
    const exercise = card('exercicio');
    await click(buttonNamed(exercise, 'The next step'));
    await settle();
    const kelvraLine = exercise.querySelector('.cx-lesson-kelvra-line')!;
    expect([kelvraLine.querySelector('.cx-lesson-line-text annotation'), kelvraLine.querySelector('.cx-lesson-mark'), kelvraLine.querySelector('.cx-lesson-given-by')].map((part) => part?.textContent)).toEqual([
      '2x = 8',
      '✓',
      'Given by Kelvra',
    ]);
    await typeInto(field(exercise, 'Write a line'), 'x = 4');
    await click(buttonNamed(exercise, 'Add the line'));
    await settle();
    expect(textOf(exercise)).toContain('In your record: 1 line of yours, 1 step given.');

    await click(buttonNamed(exercise, 'Another one like it'));
    await settle();
    expect(exercise.querySelector('.cx-eyebrow')?.textContent).toBe('Exercise 1 · Another one like it');
    expect(textOf(exercise)).toContain('Solve the equation ');
    expect(lessonItemProgress(KEY, 'exercicios', '1').variantes).toMatchObject({ feitos: { parecido: 1, dificil: 0 }, atual: { nivel: 'parecido', n: 0 } });
    await click(buttonNamed(exercise, '‹ Exercise 1'));
    expect(exercise.querySelector('.cx-eyebrow')?.textContent).toBe('Exercise 1');
  });

  it('asks about an item with the lesson as context, keeps the answer, and goes on to the next lesson in place', async () => {
    const commands = await open(scriptedCommands({ account_lesson_ask: { ok: true, resposta: 'Weigh both pans.', request: 12 } }));
    const problem = card('problema');
    await click(buttonNamed(problem, 'Question'));
    const text = problem.querySelector<HTMLTextAreaElement>('textarea')!;
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(text, ' Why 4? ');
    await act(async () => text.dispatchEvent(new Event('input', { bubbles: true })));
    await click(buttonNamed(problem, 'Ask'));
    await settle();
    const [sent] = commands.callsOf('account_lesson_ask') as Array<{ lugar: string; contexto: Record<string, any> }>;
    expect(sent.lugar).toBe(`licao:${KEY}#1`);
    expect(sent.contexto.sobre).toEqual({ tipo: 'problema', numero: '1', linha: null, feito: 'aberto' });
    expect(sent.contexto.caminho).toEqual({ curso: 'Algebra', caminho: 'Through problems', livro: 'Kelvra', antes: [] });
    expect(sent.contexto.licao.texto).toContain('Problem 1\nHow much does a bag weigh?\nAnswer: 4');
    expect(sent.contexto.pergunta).toBe('Why 4?');
    expect(lessonItemProgress(KEY, 'problemas', '1').perguntas).toMatchObject([{ pergunta: 'Why 4?', resposta: 'Weigh both pans.', pedido: 12 }]);

    await click(buttonNamed(mounted!.container, 'Next lesson: After the balance'));
    expect(mounted!.moves.at(-1)).toEqual({ to: { screen: 'licao', licao: 'algebra/pelos-problemas/02-depois' }, replace: true });
  });

  it('shows an empty screen for an unknown key', async () => {
    mounted = await mountScreen(LessonScreen, { screen: 'licao', depth: 1, licao: 'algebra/pelos-problemas/09-nada' }, scriptedCommands());
    await settle();
    expect(textOf(mounted.container)).toBe('');
  });
});

describe('the sample lessons', () => {
  it('draws every lesson of both editions with its title and its cards', async () => {
    const editions = [(await import('../../content/lessons/pt/index')).default, (await import('../../content/lessons/en/index')).default];
    for (const edition of editions) {
      setLessonLibraryForTests(edition);
      for (const path of edition.caminhos) {
        for (const lesson of Object.values(path.licoes)) {
          const key = `${path.curso}/${path.caminho}/${lesson.id}`;
          mounted = await mountScreen(LessonScreen, { screen: 'licao', depth: 1, licao: key }, scriptedCommands());
          await settle();
          expect(mounted.container.querySelector('.cx-lesson-title')?.textContent, key).toBe(lesson.titulo);
          const items = lesson.blocos.filter((block) => block.tipo === 'problema' || block.tipo === 'exercicio').length;
          expect(mounted.container.querySelectorAll('.cx-lesson-item'), key).toHaveLength(items);
          mounted.unmount();
          mounted = null;
        }
      }
    }
  });
});

describe('the lesson\'s tools', () => {
  const panel = () => document.querySelector<HTMLElement>('[data-tools-panel]');
  const withStatement = (statement: string): LessonLibrary => {
    const path = library.caminhos[0];
    const lesson = path.licoes['01-a-balanca'];
    const problem = { ...lesson.blocos[1], enunciado: [{ tipo: 'paragrafo', partes: [{ t: statement }] }] };
    return {
      ...library,
      caminhos: [{ ...path, licoes: { ...path.licoes, '01-a-balanca': { ...lesson, blocos: [lesson.blocos[0], problem] } } }],
    };
  };

  it('opens the calculator from the top bar, beside the lesson', async () => {
    mounted = await mountScreen(LessonScreen, { screen: 'licao', depth: 1, licao: KEY }, scriptedCommands(), { wide: true });
    await settle();
    const lesson = mounted.container.querySelector<HTMLElement>('[data-lesson]')!;
    const toggle = buttonNamed(mounted.container, 'Tools');
    await click(toggle);
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    expect(panel()!.dataset.toolsPanel).toBe('calcular');
    // The lesson makes room for the panel at its width.
    expect(lesson.style.marginRight).toBe('420px');
    await click(toggle);
    expect(panel()).toBeNull();
    expect(lesson.style.marginRight).toBe('');
  });

  it('offers them in the help only when the statement asks for a calculator', async () => {
    await open();
    expect(card('problema').querySelector('[data-help-tools]')).toBeNull();
    mounted!.unmount();
    setLessonLibraryForTests(withStatement('Give $\\sin 20^\\circ$ to two places.'));
    await open();
    const item = card('problema').querySelector<HTMLElement>('[data-help-tools]')!;
    expect(item.parentElement!.textContent).toBe('ToolsCalculate, Table and Count, alongside. The line on the sheet is yours to write.');
    await click(item);
    expect(panel()!.dataset.toolsPanel).toBe('calcular');
  });
});
