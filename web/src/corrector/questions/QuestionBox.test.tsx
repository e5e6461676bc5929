import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { QuestionBox, type QuestionBoxProps, type Recogniser } from './QuestionBox';
import type { AskOutcome } from './lesson-ask';
import { pressWhileItWorks } from '../testing/mount-screen';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement | null = null;

afterEach(() => {
  act(() => root?.unmount());
  container?.remove();
  delete (globalThis as { SpeechRecognition?: unknown }).SpeechRecognition;
});

async function mount(props: QuestionBoxProps) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<QuestionBox {...props} />));
  return container;
}

const field = (box: HTMLElement) => box.querySelector<HTMLTextAreaElement>('[data-question-field]')!;
async function type(box: HTMLElement, text: string) {
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field(box), text);
  await act(async () => field(box).dispatchEvent(new Event('input', { bubbles: true })));
}
const ask = (box: HTMLElement) => act(async () => box.querySelector<HTMLButtonElement>('[data-question-ask]')!.click());

describe('the question box', () => {
  it('sends at most 600 characters, shows the answer typeset and empties the field', async () => {
    const sent: string[] = [];
    const box = await mount({ ask: async (question) => (sent.push(question), { ok: true, resposta: 'It is $x = 2$.', pedido: 7 }) });
    expect(field(box).maxLength).toBe(600);
    await type(box, `  ${'a'.repeat(650)}  `);
    await ask(box);
    expect([...sent[0]]).toHaveLength(600);
    expect(box.querySelector('[data-question-answer] .katex')).not.toBeNull();
    expect(field(box).value).toBe('');
  });

  it('keeps the focus on "Ask" while the answer comes, takes no second press, then hands it to the emptied field', async () => {
    const sent: string[] = [];
    let reply: (outcome: AskOutcome) => void = () => {};
    const box = await mount({ ask: (question) => (sent.push(question), new Promise<AskOutcome>((resolve) => (reply = resolve))) });
    await type(box, 'Why?');
    await pressWhileItWorks(box.querySelector<HTMLButtonElement>('[data-question-ask]')!);
    expect(sent).toEqual(['Why?']);
    await act(async () => reply({ ok: true, resposta: 'Because.', pedido: 1 }));
    expect(field(box).value).toBe('');
    expect(document.activeElement).toBe(field(box));
  });

  it('keeps a refused question written and says why', async () => {
    const cases: [string, string][] = [
      ['offline', 'No connection. The question stays written; send it when you are online.'],
      ['size', 'The question can be up to 600 characters long.'],
      ['service', "Kelvra couldn't answer right now. Try again in a moment."],
    ];
    for (const [refused, said] of cases) {
      const outcome: AskOutcome = { ok: false, refused };
      const box = await mount({ ask: async () => outcome });
      await type(box, 'Why?');
      await ask(box);
      expect(box.querySelector('[role="alert"]')?.textContent).toBe(said);
      expect(field(box).value).toBe('Why?');
      act(() => root?.unmount());
      box.remove();
    }
    root = null;
    container = null;
  });

  it('offers the microphone only where the platform names SpeechRecognition', async () => {
    let box = await mount({ ask: async () => ({ ok: false, refused: 'offline' }) });
    expect(box.querySelector('[data-question-speak]')).toBeNull();
    act(() => root?.unmount());
    box.remove();

    class Heard implements Recogniser {
      lang = '';
      interimResults = true;
      onresult: Recogniser['onresult'] = null;
      onend: Recogniser['onend'] = null;
      start() {
        this.onresult?.({ results: [[{ transcript: 'what is a fraction' }]] });
        this.onend?.();
      }
      stop() {}
    }
    (globalThis as { SpeechRecognition?: unknown }).SpeechRecognition = Heard;
    box = await mount({ ask: async () => ({ ok: false, refused: 'offline' }) });
    await act(async () => box.querySelector<HTMLButtonElement>('[data-question-speak]')!.click());
    expect(field(box).value).toBe('what is a fraction');
  });
});
