import { describe, expect, it } from 'vitest';
import { LESSON_CUT, LESSON_TEXT_MAX_CHARACTERS, pageContext, questionContext, sentLessonText } from './context';

const lesson = (texto: string) => ({ id: 'l1', titulo: 'Equações', texto });
const about = (numero: string | null) => ({ tipo: 'exercicio', numero, linha: null, feito: null });

describe('the context a question is sent with', () => {
  it('cuts a question of 700 characters to 600, after trimming', () => {
    const context = questionContext({ licao: lesson(''), sobre: about(null) }, `  ${'a'.repeat(700)}  `);
    expect(context.pergunta).toBe('a'.repeat(600));
    expect([...questionContext({ licao: lesson(''), sobre: about(null) }, '😀'.repeat(700)).pergunta]).toHaveLength(600);
  });

  it('sends a lesson of 60,000 characters as its first section, the cut and the exercise’s section', () => {
    const first = `Intro\n\n${'x'.repeat(19_000)}`;
    const middle = `## Outra\n\n${'y'.repeat(20_000)}\n\nExercício 1.1 fica aqui.`;
    const held = `## Treino\n\nExercício 1.2\n\n${'z'.repeat(20_000)}`;
    const text = [first, middle, held].join('\n\n');
    expect(text.length).toBeGreaterThan(LESSON_TEXT_MAX_CHARACTERS);
    const context = questionContext({ licao: lesson(text), sobre: about('1.2') }, 'Porquê?');
    expect(context.licao.texto).toBe([first, LESSON_CUT, held].join('\n\n'));
    // No exercise to look for: the first section alone, and the cut.
    expect(sentLessonText(text, null)).toBe([first, LESSON_CUT].join('\n\n'));
    // A lesson within the bound goes whole.
    expect(sentLessonText('## A\n\nExercício 1.2', '1.2')).toBe('## A\n\nExercício 1.2');
  });

  it('asks about a page with an empty path, the lesson "page" and at most the last four exchanges', () => {
    const conversa = [1, 2, 3, 4, 5].map((n) => ({ pergunta: `p${n}`, resposta: `r${n}`, quando: n }));
    const context = questionContext(pageContext(3, [{ linha: 3, marca: 'errada', diz: '' }], conversa), ' E aqui? ');
    expect(context).toEqual({
      caminho: { curso: '', caminho: '', livro: '', antes: [] },
      licao: { id: 'page', titulo: '', texto: '' },
      sobre: { tipo: 'pagina', numero: null, linha: 3, feito: null },
      trabalho: [{ linha: 3, marca: 'errada', diz: '' }],
      ajudas: { pistas: 0, de: 0, passos_dados: 0, resolucao_aberta: false, resolvido: false },
      conversa: [2, 3, 4, 5].map((n) => ({ pergunta: `p${n}`, resposta: `r${n}` })),
      pergunta: 'E aqui?',
    });
  });
});
