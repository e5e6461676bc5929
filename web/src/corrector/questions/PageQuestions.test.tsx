import { afterEach, describe, expect, it } from 'vitest';
import { ln, marking } from '../marking/fixtures';
import { buttonNamed, click, settle } from '../testing/mount-screen';
import { mountWithShell, shellForTests, type Mounted } from '../testing/shell-for-tests';
import { act } from 'react';
import { PageQuestions, pageQuestions, pageWork } from './PageQuestions';

let mounted: Mounted | null = null;

afterEach(() => {
  mounted?.unmount();
  mounted = null;
  localStorage.clear();
});

const PAGE = marking([
  { lines: [ln('2x + 3 = 7', 'given'), ln('2x = 10', 'wrong', { against: 0 })] },
  { label: '2.', lines: [ln('x = 1', 'ok')] },
]);

async function write(text: string) {
  const field = document.querySelector('textarea')!;
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
  await act(async () => field.dispatchEvent(new Event('input', { bubbles: true })));
}

describe('questions about a page', () => {
  it('sends the work of the line’s exercise, or of the whole page, with the marks the service names', () => {
    expect(pageWork(PAGE, null).map(({ linha, marca }) => [linha, marca])).toEqual([
      [1, 'dada'],
      [2, 'errada'],
      [3, 'certa'],
    ]);
    expect(pageWork(PAGE, { exercise: 1 }).map(({ linha }) => linha)).toEqual([3]);
  });

  it('keeps each answer with the page, the last twenty, and sends the earlier ones as the conversation', async () => {
    const earlier = Array.from({ length: 20 }, (_, n) => ({ linha: null, pergunta: `p${n}`, resposta: `r${n}`, quando: n, pedido: n }));
    localStorage.setItem('kelvra-page-questions-n1', JSON.stringify(earlier));
    const shell = shellForTests();
    shell.commands.answer('account_lesson_ask', { ok: true, resposta: 'Porque $2x = 4$.', request: 9 });
    mounted = await mountWithShell(shell, <PageQuestions notebookId="n1" marking={PAGE} line={{ exercise: 0, number: 2 }} open onOpenChange={() => {}} />);
    expect(document.querySelector('[role=dialog]')?.textContent).toContain('A question about line 2');
    expect(document.querySelectorAll('.cx-qp-asked')).toHaveLength(20);
    await write('Porquê 10?');
    await click(buttonNamed(document.body, 'Ask'));
    await settle();
    const [sent] = shell.commands.callsOf('account_lesson_ask');
    expect(sent.lugar).toBe('pagina:n1');
    expect(sent.contexto).toMatchObject({
      licao: { id: 'page', titulo: '', texto: '' },
      sobre: { tipo: 'pagina', numero: null, linha: 2, feito: null },
      conversa: earlier.slice(-4).map(({ pergunta, resposta }) => ({ pergunta, resposta })),
    });
    const kept = pageQuestions('n1');
    expect(kept).toHaveLength(20);
    expect(kept.at(-1)).toMatchObject({ linha: 2, pergunta: 'Porquê 10?', resposta: 'Porque $2x = 4$.', pedido: 9 });
    expect(kept[0].pergunta).toBe('p1');
  });
});
