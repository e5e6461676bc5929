import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';
import { buttonNamed, click, pressWhileItWorks, settle } from '../testing/mount-screen';
import { pageContext, questionContext } from './context';
import { QuestionPanel, type Answered } from './QuestionPanel';
import type { Recording, RecorderEvents } from './recorder';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container?.remove();
});

// A microphone the test speaks into: `say` hands the recorder an utterance.
function microphone() {
  let events: RecorderEvents | null = null;
  const record = async (given: RecorderEvents): Promise<Recording> => {
    events = given;
    return { finish: () => false, cancel: () => {}, packets: null as never };
  };
  return { record, say: (bytes: number[]) => act(async () => events!.onUtterance(new Blob([new Uint8Array(bytes)]), 'audio/webm')) };
}

async function panel(script: Record<string, Reply | Reply[]>, recordable = false) {
  const commands = scriptedCommands(script);
  const answered: Answered[] = [];
  const mic = microphone();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(
      <QuestionPanel
        invoke={commands.invoke}
        lugar="pagina:n1"
        asked={[{ pergunta: 'Antes?', resposta: 'Sim.' }]}
        context={(question) => questionContext(pageContext(2, [], []), question)}
        onAnswered={(a) => answered.push(a)}
        speech={{ recordable, record: mic.record }}
      />,
    ),
  );
  return { commands, answered, mic };
}

const field = () => container.querySelector('textarea')!;
async function write(text: string) {
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field(), text);
  await act(async () => field().dispatchEvent(new Event('input', { bubbles: true })));
}
const alertText = () => container.querySelector('[role=alert]')?.textContent ?? null;

describe('the question panel', () => {
  it('sends the trimmed question with its context and place, then shows the answer typeset and clears the field', async () => {
    const { commands, answered } = await panel({ account_lesson_ask: { ok: true, resposta: 'Porque $x = 2$.', request: 7 } });
    expect(buttonNamed(container, 'Ask').disabled).toBe(true);
    await write('  Porquê?  ');
    await click(buttonNamed(container, 'Ask'));
    const [sent] = commands.callsOf('account_lesson_ask');
    expect(sent.lugar).toBe('pagina:n1');
    expect(sent.contexto).toMatchObject({ pergunta: 'Porquê?', sobre: { tipo: 'pagina', linha: 2 } });
    expect(answered).toEqual([{ pergunta: 'Porquê?', resposta: 'Porque $x = 2$.', pedido: 7 }]);
    expect(field().value).toBe('');
    const asked = [...container.querySelectorAll('.cx-qp-asked')];
    expect(asked.map((item) => item.querySelector('.cx-qp-you-asked')!.textContent)).toEqual(['You asked: Porquê?', 'You asked: Antes?']);
    expect(asked[0].querySelector('.katex')).not.toBeNull();
  });

  it('keeps the focus on "Ask" while the answer comes, takes no second press, then hands it to the emptied field', async () => {
    let reply: (answer: unknown) => void = () => {};
    const { commands } = await panel({ account_lesson_ask: () => new Promise((resolve) => (reply = resolve)) });
    await write('Porquê?');
    await pressWhileItWorks(buttonNamed(container, 'Ask'));
    expect(commands.callsOf('account_lesson_ask')).toHaveLength(1);
    await act(async () => reply({ ok: true, resposta: 'Porque sim.' }));
    await settle();
    expect(field().value).toBe('');
    expect(document.activeElement).toBe(field());
  });

  it('keeps a 700-character question to 600 in the field and in what is sent', async () => {
    const { commands } = await panel({ account_lesson_ask: { ok: true, resposta: 'r' } });
    expect(field().maxLength).toBe(600);
    await write('x'.repeat(700));
    await click(buttonNamed(container, 'Ask'));
    expect((commands.callsOf('account_lesson_ask')[0].contexto as { pergunta: string }).pergunta).toHaveLength(600);
  });

  it.each<[string, Reply, string]>([
    ['closed', { ok: false, refused: 'closed' }, 'Questions in your own words are not open right now. The ones above answer at once.'],
    ['size', { ok: false, refused: 'size' }, 'The question can be up to 600 characters long.'],
    ['unchecked', { ok: false, refused: 'unchecked' }, "This answer had a wrong calculation, and I won't show it to you. Ask the question another way, or open the worked solution."],
    ['refused', { ok: false, refused: 'refused' }, "I can't answer that here. Ask about the lesson or the exercise."],
    ['anything else', { ok: false, refused: 'service' }, "Kelvra couldn't answer right now. Try again in a moment."],
  ])('words a refusal "%s" and keeps the question written', async (_name, reply, text) => {
    await panel({ account_lesson_ask: reply });
    await write('E agora?');
    await click(buttonNamed(container, 'Ask'));
    expect([alertText(), field().value]).toEqual([text, 'E agora?']);
  });

  it('reads a failed call as offline', async () => {
    const { commands } = await panel({});
    commands.fail('account_lesson_ask', 'offline');
    await write('E agora?');
    await click(buttonNamed(container, 'Ask'));
    expect(alertText()).toBe('No connection. The question stays written; send it when you are online.');
  });

  it('puts what was heard in the field, or says nothing was heard, or that there is no microphone', async () => {
    const { commands, mic } = await panel({ account_heard: [{ ok: true, said: ' quanto é x? ' }, { ok: true, said: '' }] }, true);
    await click(buttonNamed(container, 'Speak your question'));
    expect(container.textContent).toContain('Listening… Speak, then pause.');
    await mic.say([1, 2, 3]);
    await settle();
    expect(commands.callsOf('account_heard')).toEqual([{ audio: 'AQID', kind: 'audio/webm' }]);
    expect(field().value).toBe('quanto é x?');
    expect(container.textContent).toContain('Heard. Correct anything, then ask.');
    await click(buttonNamed(container, 'Speak your question'));
    await mic.say([1]);
    await settle();
    expect([field().value, container.querySelector('.cx-qp-speak [role=status]')?.textContent]).toEqual([
      'quanto é x?',
      'Nothing was heard. Try again, or type it.',
    ]);

    act(() => root!.unmount());
    await panel({}, false);
    expect(container.textContent).toContain("The microphone isn't available here. Type the question instead.");
  });
});
