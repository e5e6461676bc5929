// End-to-end walk through the tutor companion, against the real program
// served on loopback, Debian's headless chromium and a chat service played
// by a loopback fake that this walk starts:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/tutor.e2e.mjs
//
// The program must be built with the test provider origin (the `make test`
// tree is). A kept item is asked about and the answer streams in with its
// formula typeset; a second answer is stopped and keeps its text; a third,
// cut off by the model's length limit, is continued; the conversation
// survives a reload.
import { ChatFake } from './chat_fake.mjs';
import { expectTex, openLatestNotebook, reviewStatements, runWalk, step, until } from './harness.mjs';

const TUTOR_KEY = 'sk-e2e-tutor-DISTINCT-6118';

const chat = new ChatFake();
const origin = await chat.listen();

function companion(page) {
  return page.locator('#companion-panel');
}

async function ask(page, question) {
  const panel = companion(page);
  await panel.getByRole('textbox', { name: 'Ask your companion' }).fill(question);
  await panel.getByRole('button', { name: 'Send question' }).click();
}

function tutorMessages(page) {
  return companion(page).locator('li.companion-message-tutor[data-message-id]');
}

async function expectEnding(what, page, index, text) {
  await until(what, async () => {
    const endings = await tutorMessages(page).locator('.companion-ending').allTextContents();
    const found = (await tutorMessages(page).nth(index).locator('.companion-ending').textContent().catch(() => null)) ?? '';
    return found.includes(text) || `found ${JSON.stringify(endings)}`;
  });
}

runWalk('tutor', 'kelvra-tutor-', 'notebook', async ({ page, folders, restart }) => {
  folders.environment.KELVRA_TEST_PROVIDER_ORIGIN = origin;
  folders.environment.DEEPSEEK_API_KEY_KELVRA = TUTOR_KEY;
  const address = await restart();
  try {
    await page.goto(address);
    await page.getByRole('button', { name: 'Start thinking' }).click();
    await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

    step('p(x) is kept and asked about; the answer streams in with its formula typeset');
    const source = await reviewStatements(page, 'p(x) = x^2 - 4');
    await source.getByRole('button', { name: 'Use mathematics' }).click();
    const stage = page.locator('.scalar-workspace');
    await expectTex('p in the stage', stage.locator('.item-header'), 'p(x) = x^{2} - 4');
    await companion(page).getByText('Companion configured').waitFor();
    chat.script(['The roots ', 'are $x = \\pm 2$.'], { pauseMs: 1500 });
    await stage.getByRole('button', { name: 'Ask about this item' }).click();
    await ask(page, 'Where are the roots of p?');
    await until('the first piece while the answer streams', async () => {
      const live = (await companion(page).locator('.companion-live').textContent().catch(() => null)) ?? '';
      return live.includes('The roots') || `live ${JSON.stringify(live)}`;
    });
    await expectTex('the typeset answer', tutorMessages(page).first(), 'x = \\pm 2');
    await until('the chat service to have seen p', async () => chat.bodies.length === 1 && chat.bodies[0].includes('x^2 - 4'));
    if (chat.bodies.some((body) => body.includes(TUTOR_KEY))) throw new Error('The key was sent in a request body.');

    step('a stopped answer keeps its text');
    chat.script(['Let us think slowly'], { stall: true });
    await ask(page, 'Explain it step by step.');
    await until('the stalled answer to arrive', async () => {
      const live = (await companion(page).locator('.companion-live').textContent().catch(() => null)) ?? '';
      return live.includes('think slowly') || `live ${JSON.stringify(live)}`;
    });
    await companion(page).getByRole('button', { name: 'Stop response' }).click();
    await expectEnding('the canceled ending', page, 1, 'Canceled · received text retained');
    await until('no continue on the canceled answer', async () =>
      (await tutorMessages(page).nth(1).getByRole('button', { name: 'Continue response' }).count()) === 0);

    step('an answer cut by its length is continued');
    chat.script(['First half, '], { finish: 'length' });
    await ask(page, 'And the vertex?');
    await expectEnding('the incomplete ending', page, 2, 'Incomplete · received text retained');
    chat.script(['second half.']);
    await tutorMessages(page).nth(2).getByRole('button', { name: 'Continue response' }).click();
    await until('the continuation', async () => {
      const texts = await tutorMessages(page).allTextContents();
      return texts.some((text) => text.includes('second half.')) || `found ${JSON.stringify(texts)}`;
    });
    await until('the continuation to carry the cut text', async () => chat.bodies.length === 4 && chat.bodies[3].includes('First half, '));

    step('the conversation survives a reload');
    await page.reload();
    await openLatestNotebook(page);
    await expectTex('the typeset answer after a reload', tutorMessages(page).first(), 'x = \\pm 2');
    await expectEnding('the canceled ending after a reload', page, 1, 'Canceled · received text retained');
    await until('the continued answer after a reload', async () => {
      const texts = await tutorMessages(page).allTextContents();
      return texts.some((text) => text.includes('second half.')) || `found ${JSON.stringify(texts)}`;
    });
  } finally {
    chat.close();
  }
});
